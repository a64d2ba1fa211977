// The setup's look: backdrop and banner, the scrolling help line, dialog text preparation and
// the notice overlay.
#pragma once
#include <allegro.h>

// Help line: pointer to the text requested and its scrolling state (pointers are compared, never
// copied).
extern const char *help_text;
extern const char *help_shown;
extern int help_index;
extern int help_offset;
extern int help_fade;
extern char help_chars[256];
extern volatile int help_ticks;

int help_line_proc(int msg, DIALOG *d, int c);
void help_tick(void);
void help_clear(void);
void help_push_char(int c);
// Palette index of a help line character whose cell starts at x, at brightness fade (0 to 256).
int help_colour(int x, int fade);

// Converts an ASCII text to the current text encoding, copying only when needed (never freed).
const char *to_current_encoding(const char *ascii);
void prepare_dialog_texts(DIALOG *dialog);

// The banner line and the backdrop: background stretched over the target, banner on top.
const char *banner_text(void);
void draw_backdrop(BITMAP *target);

extern BITMAP *notice_saved;
extern BITMAP *notice_work;
void show_notice(const char *line1, const char *line2);
void hide_notice(void);
