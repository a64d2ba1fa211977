// A short note on the picture (the volume after a key changed it, the window's new size): drawn at
// the top right of every screen for a moment, then gone.
#pragma once

#include <allegro.h>

// The note's place: right-aligned NOTE_RIGHT, its top at NOTE_Y: below the counters, the best
// result and the last game's line, right of the game-over lines.
enum { NOTE_RIGHT = 790, NOTE_Y = 90 };

// Shows text (copied) from now on for a moment.
void show_screen_note(const char *text);
// Ctrl+Plus and Ctrl+Minus: the window's new size, "Window 1200x900".
void note_window_size(int w, int h);
// The note while it lasts, drawn over dest in the game's font; nothing once it has gone.
void draw_screen_note(BITMAP *dest);
// The note shown now, or an empty text.
const char *screen_note_text(void);
