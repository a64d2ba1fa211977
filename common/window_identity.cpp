// What a desktop knows the programs' windows by: class, title and icon.
#include "window_identity.h"

#include <X11/Xatom.h>
#include <allegro.h>
#include <xalleg.h>

#include <cstdio>

namespace {

char class_name[64];

// The class and the icon on one window; the library's own calls name only its managed window.
void mark_window(Window window, const window_icon &icon) {
  if (window == None) return;
  XClassHint hint = {class_name, class_name};
  XSetClassHint(_xwin.display, window, &hint);
  const Atom net_wm_icon = XInternAtom(_xwin.display, "_NET_WM_ICON", False);
  XChangeProperty(_xwin.display, window, net_wm_icon, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char *>(icon.values),
                  static_cast<int>(icon.count));
}

}  // namespace

void name_window_class(const char *name) {
  std::snprintf(class_name, sizeof class_name, "%s", name);
  xwin_set_window_name(class_name, class_name);
}

void show_window_identity(const char *title, const window_icon &icon) {
  set_window_title(title);
  if (!_xwin.display) return;
  XLOCK();
  mark_window(_xwin.wm_window, icon);
  mark_window(_xwin.fs_window, icon);
  XFlush(_xwin.display);
  XUNLOCK();
}
