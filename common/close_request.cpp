// Close requests of the desktop (a window's close button, Alt+F4, a logout's SIGTERM, a terminal's
// SIGINT) and the X server's loss, for both programs.
#include "close_request.h"

#include <allegro.h>
#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

// The X header after the library's: its macros (None, Bool, Status) would break the one above.
#include <X11/Xlib.h>

namespace {

// Set from the library's input thread or a signal handler, read by the main loop. A lock-free
// atomic is safe to store to from a signal handler.
std::atomic<bool> close_seen{false};
static_assert(std::atomic<bool>::is_always_lock_free, "stored to from a signal handler");

// The signal that asked the program to end, 0 while none has.
volatile sig_atomic_t end_signal = 0;

// Writes the program's name and text on stderr with write(2) alone, which a signal handler and a
// thread holding any lock may call.
void tell(const char *text) {
  const char *name = program_invocation_short_name;
  const bool told = write(STDERR_FILENO, name, std::strlen(name)) >= 0 &&
                    write(STDERR_FILENO, text, std::strlen(text)) >= 0;
  (void)told;  // nothing is left to tell a failed write to
}

// The program ends by its own way out, as on a close request. That way takes the library's and
// the program's locks; should any of them never come free, the alarm ends the process without
// them. A second signal ends it at once.
void on_end_signal(int number) {
  if (end_signal != 0) _exit(128 + number);
  end_signal = number;
  close_seen.store(true);
  alarm(END_GRACE_SECONDS);
}

void on_grace_over(int) {
  tell(": still running after the signal to end; ending now\n");
  _exit(128 + end_signal);
}

// Xlib calls this in the thread whose request found the connection gone, which may hold the
// library's lock, and ends the process when it returns. Its default, exit(), runs the exit hooks,
// which take that lock again and wait for the library's input thread, itself waiting for the lock:
// the program would hang for good. Nothing of the display is left to tidy, so the process ends here
// without the hooks.
int on_display_lost(Display *) {
  tell(": the X server went away; ending\n");
  _exit(1);
}

void on_close_button(void) {
  close_seen.store(true);
}

}  // namespace

void watch_close_requests(void) {
  set_close_button_callback(on_close_button);
  // The library's own handlers of these two shut it down from inside the handler, taking locks
  // the interrupted code may hold.
  struct sigaction end = {};
  end.sa_handler = on_end_signal;
  end.sa_flags = SA_RESTART;
  sigemptyset(&end.sa_mask);
  sigaddset(&end.sa_mask, SIGTERM);
  sigaddset(&end.sa_mask, SIGINT);
  sigaction(SIGTERM, &end, nullptr);
  sigaction(SIGINT, &end, nullptr);
  struct sigaction grace = {};
  grace.sa_handler = on_grace_over;
  sigemptyset(&grace.sa_mask);
  sigaction(SIGALRM, &grace, nullptr);
  XSetIOErrorHandler(on_display_lost);
}

bool close_requested(void) {
  return close_seen.load();
}

void request_close(void) {
  close_seen.store(true);
}

int final_status(int status) {
  return end_signal != 0 ? 128 + end_signal : status;
}
