/* The setup's compiled-in datafile, prepared by a static constructor before main runs. */
#pragma once
#include <allegro.h>

#define SETUP_BACKGROUND 0  /* BMP, 320x200, 8 bpp */
#define SETUP_FONT 1        /* FONT, colour, 16 pixels high */
#define SETUP_PALETTE 2     /* PAL */
#define SETUP_TEST_MIDI 3   /* MIDI */
#define SETUP_TEST_SAMPLE 4 /* SAMP */

#ifdef __cplusplus
extern "C" {
#endif
extern DATAFILE setup_data[];
#ifdef __cplusplus
}
#endif
