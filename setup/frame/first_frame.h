// The window's first picture: nothing is painted before the palette has been set.
#pragma once

// Called just before the graphics mode is set: the window that the mode maps paints nothing yet.
void hold_window_painting(void);
// Called once the palette is set: the window paints the screen from now on.
void release_window_painting(void);
