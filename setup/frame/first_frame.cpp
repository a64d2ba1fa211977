// The window's first picture: nothing is painted before the palette has been set.
#include "frame/first_frame.h"

#include <allegro.h>
#include <xalleg.h>

// Setting the mode maps the window and paints the 8-bit screen through a colour table that the
// palette has not filled yet, so the window shows one arbitrary colour for a frame before the
// black palette arrives. The library's redraw of the window is held back until then.
static void (*library_redrawer)(int x, int y, int w, int h) = nullptr;
static volatile int painting_held = 0;

static void redraw_unless_held(int x, int y, int w, int h) {
  if (!painting_held && library_redrawer) library_redrawer(x, y, w, h);
}

void hold_window_painting(void) {
  if (!_xwin_window_redrawer || _xwin_window_redrawer == redraw_unless_held) return;
  library_redrawer = _xwin_window_redrawer;
  painting_held = 1;
  _xwin_window_redrawer = redraw_unless_held;
}

void release_window_painting(void) {
  painting_held = 0;
  if (library_redrawer) _xwin_window_redrawer = library_redrawer;
  library_redrawer = nullptr;
}
