// The screen as the X server holds it, and the real pointer, for tests that look at what the
// user sees while the setup runs.
#pragma once
#include <vector>

struct point {
  int x, y;
};

// A picture of the screen's top-left SCREEN_W x SCREEN_H pixels, 24-bit colours row by row.
using screen_picture = std::vector<unsigned long>;

// A connection of the test's own to the X server named by DISPLAY.
class x_screen {
 public:
  x_screen();
  ~x_screen();
  x_screen(const x_screen &) = delete;
  x_screen &operator=(const x_screen &) = delete;
  bool open(void) const { return display != nullptr; }
  // The screen now; empty when it could not be read.
  screen_picture grab(void);
  // Waits, up to bound_ms, until the screen differs from unlike (when given) and then stays as
  // it is for 200 ms; returns that picture, or an empty one when the bound passed.
  screen_picture settled(int bound_ms, const screen_picture *unlike);

 private:
  void *display;
};

// Moves the real pointer with xdotool and waits, bounded, until the library has seen it arrive.
bool move_pointer(point p);
