// Close requests of the desktop (a window's close button, Alt+F4) for both programs.
#pragma once

// Asks the library to pass on the window manager's close requests; call after install_allegro.
void watch_close_requests(void);
// True once a close request has come; it stays true.
bool close_requested(void);
// Counts a close request that the program sees itself (Alt+F4 on a full screen no window
// manager handles).
void request_close(void);
