// Close requests of the desktop (a window's close button, Alt+F4) for both programs.
#include "close_request.h"

#include <allegro.h>

#include <atomic>

namespace {

// Set from the library's input thread, read by the main loop.
std::atomic<bool> close_seen{false};

void on_close_button(void) {
  close_seen.store(true);
}

}  // namespace

void watch_close_requests(void) {
  set_close_button_callback(on_close_button);
}

bool close_requested(void) {
  return close_seen.load();
}

void request_close(void) {
  close_seen.store(true);
}
