// The screen as the X server holds it, and the real pointer (see x_screen.h).
#include "x_screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <allegro.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <thread>

using std::chrono::milliseconds;
using std::chrono::steady_clock;

x_screen::x_screen() : display(XOpenDisplay(nullptr)) {}

x_screen::~x_screen() {
  // XOpenDisplay gives null when no server can be reached, and XCloseDisplay must not be called
  // with that.
  if (display) XCloseDisplay(static_cast<Display *>(display));
}

screen_picture x_screen::grab(void) {
  screen_picture pixels;
  Display *d = static_cast<Display *>(display);
  // The root window's image includes the visible windows on top of it, so this is the picture the
  // user sees.
  XImage *image = XGetImage(d, DefaultRootWindow(d), 0, 0, SCREEN_W, SCREEN_H, AllPlanes, ZPixmap);
  if (!image) return pixels;
  pixels.reserve(SCREEN_W * SCREEN_H);
  // The mask keeps the 24 colour bits, so whatever a 32-bit pixel carries above them cannot make
  // two equal pictures differ.
  for (int y = 0; y < SCREEN_H; y++)
    for (int x = 0; x < SCREEN_W; x++) pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
  XDestroyImage(image);
  return pixels;
}

screen_picture x_screen::settled(int bound_ms, const screen_picture *unlike) {
  const auto end = steady_clock::now() + milliseconds(bound_ms);
  screen_picture last = grab();
  auto since = steady_clock::now();
  while (steady_clock::now() < end) {
    std::this_thread::sleep_for(milliseconds(20));
    screen_picture now = grab();
    // A picture equal to unlike restarts the 200 ms as a change does, so a screen that never
    // leaves unlike runs into the bound and gives the empty picture.
    if (now != last || (unlike && now == *unlike)) {
      last = now;
      since = steady_clock::now();
    } else if (steady_clock::now() - since >= milliseconds(200)) {
      return now;
    }
  }
  return {};
}

bool move_pointer(point p) {
  const std::string command =
      "xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y);
  if (system(command.c_str()) != 0) return false;
  // Up to 500 waits of 10 ms, about 5 seconds.
  for (int i = 0; i < 500; i++) {
    if (mouse_x == p.x && mouse_y == p.y) return true;
    std::this_thread::sleep_for(milliseconds(10));
  }
  return false;
}
