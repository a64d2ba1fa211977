// The real screen's mode: window or full screen, the window's size in the work area, the
// switches between them and the choice saved after each.
#pragma once

// Sets the screen of the choice, falling back from a refused full screen to a window and back;
// with announce, one line on stderr tells what was set. 0, or -1 with the library's error.
int set_choice_mode(bool announce);
// Window and full screen swapped (Alt+Enter, F11).
void toggle_mode(void);
// The window one size larger (step > 0) or smaller among the sizes that fit the work area
// (Ctrl+Plus, Ctrl+Minus); the program is told the size it has then.
void step_window(int step);
// A window the window manager resized, once its size has held for one poll, gets a mode of that
// size.
void follow_window_size(void);
