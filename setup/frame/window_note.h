// The window's new size after Ctrl+Plus or Ctrl+Minus, shown for a moment in the help line's row.
#pragma once

// Shows "Window WxH" from now on for a moment (the present's window_stepped callback).
void show_window_note(int w, int h);
// The note while it lasts, else an empty text.
const char *window_note_text(void);
