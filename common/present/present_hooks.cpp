// The frame's driver and its hooks, the library globals the present replaces, and the X server's
// answers the present needs; nothing else of the present reads the library's internals.
#include "present_hooks.h"

#include <allegro.h>
// clang-format off
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <allegro/internal/aintern.h>
#include <xalleg.h>
// clang-format on

#include <chrono>

#include "close_request.h"
#include "present_record.h"
#include "wm_full_screen.h"

namespace {

using clock_type = std::chrono::steady_clock;

// The library's retrace wait on the real driver, bounded when the driver has none.
void real_vsync(void) {
  GFX_DRIVER *real = present.screen.real_driver;
  if (real && real->vsync) {
    real->vsync();
    return;
  }
  const int start = retrace_count;
  const auto end = clock_type::now() + std::chrono::milliseconds(40);
  while (retrace_count == start && clock_type::now() < end) rest(1);
}

// The driver hooks of the frame's screen. A retrace wait is a point where the program's frame is
// whole: it is shown after the wait, as a screen shows what it holds at the retrace.
void frame_vsync(void) {
  real_vsync();
  present.calls.show();
}

// A palette set with the retrace belongs to the picture drawn after it: the frame on the screen
// now is shown with the palette it was drawn for, then the new one is kept for the next present.
void frame_set_palette(const RGB *p, int from, int to, int retracesync) {
  if (retracesync) {
    real_vsync();
    present.calls.show();
  }
  for (int i = from; i <= to && i < PAL_SIZE; ++i) present.picture.palette[i] = p[i];
}

int frame_set_mouse_sprite(BITMAP *sprite, int xfocus, int yfocus) {
  present.pointer.sprite = sprite;
  present.pointer.focus_x = xfocus;
  present.pointer.focus_y = yfocus;
  return 0;
}

int frame_show_mouse(BITMAP *, int, int) {
  present.pointer.shown = true;
  return 0;
}

void frame_hide_mouse(void) {
  present.pointer.shown = false;
}

void frame_move_mouse(int, int) {}

// The library takes its screen down by itself when the program ends, on a signal too: it is
// given its own screen and driver back first. Nothing here waits or locks, since the signal may
// have stopped the main thread anywhere.
void frame_exit(BITMAP *) {
  GFX_DRIVER *real = present.screen.real_driver;
  gfx_driver = real;
  screen = present.screen.real;
  present.screen.real_driver = nullptr;
  if (real && real->exit) real->exit(present.screen.real);
}

// Alt+Enter, F11, Ctrl+Plus and Ctrl+Minus are taken before the program sees them; Alt+F4 that
// reaches the program (no window manager took it) is a close request, from every screen. Called
// on the library's input thread: it only counts what was asked. The modifiers are read from the
// key table, which the library sets at each press before it calls here: key_shifts follows only
// later, so Alt and Return struck together came with no Alt in it.
int filter_key(int k) {
  const int scancode = k >> 8;
  const bool alt = key[KEY_ALT] || key[KEY_ALTGR];
  const bool ctrl = key[KEY_LCONTROL] || key[KEY_RCONTROL];
  if (alt && scancode == KEY_F4) {
    request_close();
    return 0;
  }
  if (scancode == KEY_F11 || (alt && (scancode == KEY_ENTER || scancode == KEY_ENTER_PAD))) {
    present.asked.toggles.fetch_add(1);
    return 0;
  }
  if (ctrl && (scancode == KEY_EQUALS || scancode == KEY_PLUS_PAD)) {
    present.asked.steps.fetch_add(1);
    return 0;
  }
  if (ctrl && (scancode == KEY_MINUS || scancode == KEY_MINUS_PAD)) {
    present.asked.steps.fetch_sub(1);
    return 0;
  }
  return present.program_key_filter ? present.program_key_filter(k) : k;
}

// The dialog player reads the pointer at the start of every pass of every loop, before the pass
// draws, where the frame the last pass drew is whole: it is shown there, and a switch asked for
// runs there.
int gui_pointer_x(void) {
  present.calls.pass();
  return present.calls.mouse_x();
}

int gui_pointer_y(void) {
  return present.calls.mouse_y();
}

}  // namespace

void enter_frame(void) {
  const present_setup &setup = present.setup;
  present_screen &s = present.screen;
  s.real = screen;
  s.real_driver = gfx_driver;
  s.frame_driver = *gfx_driver;
  s.frame_driver.w = setup.frame_w;
  s.frame_driver.h = setup.frame_h;
  s.frame_driver.vsync = frame_vsync;
  s.frame_driver.set_palette = frame_set_palette;
  s.frame_driver.set_mouse_sprite = frame_set_mouse_sprite;
  s.frame_driver.show_mouse = frame_show_mouse;
  s.frame_driver.hide_mouse = frame_hide_mouse;
  s.frame_driver.move_mouse = frame_move_mouse;
  s.frame_driver.exit = frame_exit;
  gfx_driver = &s.frame_driver;
  gfx_capabilities |= GFX_HW_CURSOR;
  screen = present.picture.frame;
  set_color_depth(setup.frame_depth);
  present.pointer.mouse_range_for = nullptr;
}

void leave_frame(void) {
  if (!present.screen.real_driver) return;
  if (_mouse_screen) show_mouse(nullptr);
  gfx_driver = present.screen.real_driver;
  screen = present.screen.real;
}

void hook_input(void) {
  if (keyboard_driver && keyboard_callback != filter_key) {
    present.program_key_filter = keyboard_callback;
    keyboard_callback = filter_key;
  }
}

void unhook_input(void) {
  if (keyboard_callback == filter_key) keyboard_callback = present.program_key_filter;
}

void hook_gui_pointer(void) {
  gui_mouse_x = gui_pointer_x;
  gui_mouse_y = gui_pointer_y;
}

bool pointer_on_screen(void) {
  return _mouse_screen != nullptr;
}

// The library answers a position_mouse (its own after every mode set, and ours) by warping the X
// pointer there some input passes later. The pointer is where the X server has it already, and on
// Xwayland a warp under the hidden cursor makes it move its pointer by relative motion, away from
// the desktop's: the warp is called off.
void keep_pointer_unwarped(void) {
  if (!_xwin.display) return;
  XLOCK();
  _xwin.mouse_warped = 0;
  XUNLOCK();
}

namespace {

// A range set on the frame's size, by the library or the program, is the real screen's again at
// the next poll.
void frame_mouse_set_range(int x1, int y1, int x2, int y2) {
  present_pointer &p = present.pointer;
  if (p.real_mouse_driver->set_range) p.real_mouse_driver->set_range(x1, y1, x2, y2);
  if (!p.ranging) p.mouse_range_for = nullptr;
}

}  // namespace

// The library sets the range from the screen's size whenever the mouse is installed, which is
// the frame's once the present runs, so it is set again once the mouse is there. A mouse
// installed again (the Mouse page) has the library's driver in place of the present's copy.
void keep_real_mouse_range(void) {
  BITMAP *real = present.screen.real;
  present_pointer &p = present.pointer;
  if (!_mouse_installed || !real || !mouse_driver) return;
  if (mouse_driver != &p.mouse_driver) {
    p.real_mouse_driver = mouse_driver;
    p.mouse_driver = *mouse_driver;
    p.mouse_driver.set_range = frame_mouse_set_range;
    mouse_driver = &p.mouse_driver;
    p.mouse_range_for = nullptr;
  }
  if (p.mouse_range_for == real) return;
  p.ranging = true;
  set_mouse_range(0, 0, real->w - 1, real->h - 1);
  p.ranging = false;
  p.mouse_range_for = real;
  // The library held the pointer inside the frame's size until now: it is put back where the
  // X server has it.
  if (!_xwin.display) return;
  Window root, child;
  int root_x, root_y, x, y;
  unsigned buttons;
  XLOCK();
  const Bool got =
      XQueryPointer(_xwin.display, _xwin.window, &root, &child, &root_x, &root_y, &x, &y, &buttons);
  XUNLOCK();
  if (got && x >= 0 && y >= 0 && x < real->w && y < real->h) {
    XLOCK();
    position_mouse(x, y);
    keep_pointer_unwarped();
    XUNLOCK();
  }
}

void work_area(int *w, int *h) {
  get_desktop_resolution(w, h);
  if (!_xwin.display) return;
  XLOCK();
  const Atom workarea = XInternAtom(_xwin.display, "_NET_WORKAREA", True);
  if (workarea != None) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(_xwin.display, DefaultRootWindow(_xwin.display), workarea, 0, 4, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data && format == 32 && count >= 4) {
      const long *area = reinterpret_cast<const long *>(data);
      if (area[2] > 0 && area[3] > 0)
        *w = static_cast<int>(area[2]), *h = static_cast<int>(area[3]);
    }
    if (data) XFree(data);
  }
  XUNLOCK();
}

void let_window_resize(int w, int h) {
  if (!_xwin.display || _xwin.wm_window == None) return;
  XLOCK();
  XSizeHints *hints = XAllocSizeHints();
  if (hints) {
    hints->flags = PMinSize;
    hints->min_width = w;
    hints->min_height = h;
    XSetWMNormalHints(_xwin.display, _xwin.wm_window, hints);
    XFree(hints);
  }
  XFlush(_xwin.display);
  XUNLOCK();
}

bool managed_window_size(int *w, int *h) {
  if (!_xwin.display || _xwin.wm_window == None) return false;
  XWindowAttributes attributes;
  XLOCK();
  const Status got = XGetWindowAttributes(_xwin.display, _xwin.wm_window, &attributes);
  XUNLOCK();
  if (!got) return false;
  *w = attributes.width, *h = attributes.height;
  return true;
}

bool wm_offers_full_screen(void) {
  if (!_xwin.display) return false;
  XLOCK();
  const bool offered = wm_grants_full_screen(_xwin.display);
  XUNLOCK();
  return offered;
}

void ask_wm_full_screen(bool full) {
  if (!_xwin.display || _xwin.wm_window == None) return;
  XLOCK();
  XWindowAttributes attributes;
  if (XGetWindowAttributes(_xwin.display, _xwin.wm_window, &attributes) &&
      attributes.map_state == IsUnmapped)
    ask_full_screen_at_map(_xwin.display, _xwin.wm_window, full);
  else
    ask_full_screen(_xwin.display, _xwin.wm_window, full);
  XFlush(_xwin.display);
  XUNLOCK();
}
