// The scrolling help line at the bottom of every setup screen.
#pragma once
#include <allegro.h>

// Pointer to the text requested and its scrolling state (pointers are compared, never copied).
extern const char *help_text;
extern const char *help_shown;
extern int help_index;
extern int help_fade;
extern char help_chars[256];
extern volatile int help_ticks;

int help_line_proc(int msg, DIALOG *d, int c);
void help_tick(void);
// True when the line shows nothing and nothing is to come: its text shown to the end and scrolled
// out, at full brightness, and no other text asked for.
bool help_line_at_rest(void);
// While on, the line's ticks are neither counted nor wake the loop (they would move nothing).
void rest_help_line(bool on);
void help_clear(void);
// Palette index of a help line character whose cell starts at x, at brightness fade (0 to 256).
int help_colour(int x, int fade);
