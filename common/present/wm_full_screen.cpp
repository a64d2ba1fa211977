// Full screen asked of the window manager through the desktop's own window-state protocol.
#include "wm_full_screen.h"

#include <X11/Xatom.h>

#include <vector>

namespace {

// The 32-bit values of a property of one type (a window id or an atom each), empty when the
// window has none or of another form.
std::vector<unsigned long> property_values(Display *display, Window window, const char *name,
                                           Atom type) {
  std::vector<unsigned long> values;
  const Atom property = XInternAtom(display, name, True);
  if (property == None) return values;
  Atom got_type;
  int format;
  unsigned long count, after;
  unsigned char *data = nullptr;
  // A window that is gone fails the call with BadWindow; the caller's error handler sees it.
  if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &got_type, &format,
                         &count, &after, &data) == Success &&
      data && got_type == type && format == 32) {
    const unsigned long *items = reinterpret_cast<const unsigned long *>(data);
    values.assign(items, items + count);
  }
  if (data) XFree(data);
  return values;
}

bool holds(const std::vector<unsigned long> &values, Atom atom) {
  for (unsigned long v : values)
    if (v == atom) return true;
  return false;
}

// The check window of a live manager: an error while it is read (it is gone) counts as none.
int ignore_error(Display *, XErrorEvent *) {
  return 0;
}

Window live_check_window(Display *display) {
  const Window root = DefaultRootWindow(display);
  const std::vector<unsigned long> named =
      property_values(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  if (named.size() != 1 || named[0] == None) return None;
  XSync(display, False);
  int (*before)(Display *, XErrorEvent *) = XSetErrorHandler(ignore_error);
  const std::vector<unsigned long> own =
      property_values(display, named[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  XSync(display, False);
  XSetErrorHandler(before);
  return own.size() == 1 && own[0] == named[0] ? named[0] : None;
}

}  // namespace

bool wm_grants_full_screen(Display *display) {
  if (live_check_window(display) == None) return false;
  const std::vector<unsigned long> supported =
      property_values(display, DefaultRootWindow(display), "_NET_SUPPORTED", XA_ATOM);
  return holds(supported, XInternAtom(display, "_NET_WM_STATE", False)) &&
         holds(supported, XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
}

void ask_full_screen_at_map(Display *display, Window window, bool full) {
  const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  // The other states the window has are kept.
  std::vector<unsigned long> values;
  for (unsigned long v : property_values(display, window, "_NET_WM_STATE", XA_ATOM))
    if (v != fullscreen) values.push_back(v);
  if (full) values.push_back(fullscreen);
  XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char *>(values.data()),
                  static_cast<int>(values.size()));
}

void ask_full_screen(Display *display, Window window, bool full) {
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = full ? 1 : 0;  // _NET_WM_STATE_ADD, _NET_WM_STATE_REMOVE
  event.xclient.data.l[1] =
      static_cast<long>(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
  event.xclient.data.l[2] = 0;
  event.xclient.data.l[3] = 1;  // a normal application asks
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

bool window_full_screen(Display *display, Window window) {
  return holds(property_values(display, window, "_NET_WM_STATE", XA_ATOM),
               XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
}
