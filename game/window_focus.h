// Whether the game's window has the input focus, as the library reports its switches.
#pragma once

// Has the library report focus changes and keep running in the background; after the screen
// mode is set.
void watch_window_focus(void);
// False from the moment the window loses the focus until it has it again.
bool window_has_focus(void);
