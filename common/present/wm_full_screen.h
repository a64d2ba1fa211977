// Full screen asked of the window manager (EWMH): whether one runs that grants it, the request
// on a window before it is mapped and on one already shown, and what it granted.
#pragma once

#include <X11/Xlib.h>

// True when a window manager runs on the display's screen that says it can make a window full
// screen: the root's _NET_SUPPORTING_WM_CHECK names a window that names itself (a check window
// left by a manager that is gone does not), and _NET_SUPPORTED lists _NET_WM_STATE and
// _NET_WM_STATE_FULLSCREEN.
bool wm_grants_full_screen(Display *display);
// Asks for full screen (or not) on a window that is not mapped: its _NET_WM_STATE, which the
// window manager reads when the window is mapped.
void ask_full_screen_at_map(Display *display, Window window, bool full);
// Asks the window manager to add (or remove) the full-screen state of a mapped window.
void ask_full_screen(Display *display, Window window, bool full);
// True when the window's _NET_WM_STATE holds _NET_WM_STATE_FULLSCREEN: the window manager has
// made it full screen (or, before the map, it is asked to).
bool window_full_screen(Display *display, Window window);
