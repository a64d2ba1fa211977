// Whether the game's window has the input focus, as the library reports its switches.
#include "window_focus.h"

#include <allegro.h>

#include <atomic>

namespace {

// Set from the library's input thread; the last switch reported wins (a start can report an
// out and an in at once).
std::atomic<bool> focused{true};

void on_switch_in(void) {
  focused.store(true);
}

void on_switch_out(void) {
  focused.store(false);
}

}  // namespace

void watch_window_focus(void) {
  // In the background the game keeps running, so that the music plays on while play waits.
  set_display_switch_mode(SWITCH_BACKGROUND);
  set_display_switch_callback(SWITCH_IN, on_switch_in);
  set_display_switch_callback(SWITCH_OUT, on_switch_out);
}

bool window_has_focus(void) {
  return focused.load();
}
