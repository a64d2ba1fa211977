// The present's only way into the library's internals and its X window: the frame's driver and
// its hooks, the library globals the present replaces, and what it reads of the X server.
#pragma once

// `screen` and the driver become the frame's, `gfx_capabilities` says the pointer is drawn by the
// driver; the library keeps drawing where it always did. leave_frame gives the library its own
// back, the pointer hidden first.
void enter_frame(void);
void leave_frame(void);
// The key filter in front of the program's keyboard_callback (once the keyboard is there), and
// the dialog player's pointer reads, routed through present.calls.
void hook_input(void);
void unhook_input(void);
void hook_gui_pointer(void);
// Whether the library shows its pointer on a screen now.
bool pointer_on_screen(void);

// The library's mouse reports the whole real screen; the frame's range is applied when mapped.
void keep_real_mouse_range(void);
// Calls off the warp the library makes after a position_mouse.
void keep_pointer_unwarped(void);

// The desktop's work area: the root window's _NET_WORKAREA, else the whole desktop.
void work_area(int *w, int *h);
// The window manager may resize the window, down to w x h.
void let_window_resize(int w, int h);
// The size the window manager gave the window; false when there is none.
bool managed_window_size(int *w, int *h);
// Whether a window manager runs that makes a window full screen when asked.
bool wm_offers_full_screen(void);
// Asks it for full screen (or not) on the managed window: as the window's state before the
// window is mapped, as a request once it is shown.
void ask_wm_full_screen(bool full);
