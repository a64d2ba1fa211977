// "Test": installs sound from the working configuration and plays the test tune and sound.
#pragma once
#include <allegro.h>

extern char test_line_digital[256];
extern char test_line_midi[256];
extern DIALOG sound_test_dialog[];

int test_command(void);
