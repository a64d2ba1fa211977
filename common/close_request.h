// Close requests of the desktop (a window's close button, Alt+F4, a logout's SIGTERM, a terminal's
// SIGINT) and the X server's loss, for both programs.
#pragma once

// Seconds a program has after SIGTERM or SIGINT to end by its own way out before it is ended
// without it.
enum { END_GRACE_SECONDS = 3 };

// Asks the library to pass on the window manager's close requests, takes SIGTERM and SIGINT as
// close requests too, and ends the program at once, with status 1, when its X server goes away;
// call after install_allegro.
void watch_close_requests(void);
// True once a close request has come; it stays true.
bool close_requested(void);
// Counts a close request that the program sees itself (Alt+F4 on a full screen no window
// manager handles).
void request_close(void);
// The exit status of a program that would end with status: 128 plus the signal's number when
// SIGTERM or SIGINT asked it to end, as for a program the signal ended.
int final_status(int status);
