// Sound autodetection and the sound test page.
#pragma once
#include <allegro.h>

extern char test_line_digital[256];
extern char test_line_midi[256];
extern DIALOG sound_test_dialog[];

// 0 when sound is installed from the working configuration; all bits set after the alert.
int install_sound_or_explain(const char *first_line);
// Splits an error text into the two alert lines (each at most 255 bytes plus terminator).
void split_error_text(const char *text, char *line1, char *line2);
int autodetect_command(void);
int test_command(void);
