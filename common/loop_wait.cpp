// The loop's sleep between ticks and input: a futex word counted up by every wake.
#include "loop_wait.h"

#include <allegro.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <ctime>

namespace {

std::atomic<int> wakes{0};
int seen;  // the wakes the loop has taken; only the loop's thread reads or writes it

long futex(int op, int value, const timespec *timeout) {
  return syscall(SYS_futex, reinterpret_cast<int *>(&wakes), op | FUTEX_PRIVATE_FLAG, value,
                 timeout, nullptr, 0);
}

void key_wake(int) {
  wake_loop();
}
END_OF_STATIC_FUNCTION(key_wake)

void mouse_wake(int) {
  wake_loop();
}
END_OF_STATIC_FUNCTION(mouse_wake)

}  // namespace

void wake_loop(void) {
  wakes.fetch_add(1);
  futex(FUTEX_WAKE, 1, nullptr);
}

void wait_for_wake(int timeout_ms) {
  timespec left = {timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
  timespec now, end;
  clock_gettime(CLOCK_MONOTONIC, &now);
  end = {now.tv_sec + left.tv_sec, now.tv_nsec + left.tv_nsec};
  if (end.tv_nsec >= 1000000000L) end.tv_sec += 1, end.tv_nsec -= 1000000000L;
  for (;;) {
    const int value = wakes.load();
    if (value != seen) {
      seen = value;
      return;
    }
    // Sleeps while the word still holds value: a wake between the load and here returns at once.
    futex(FUTEX_WAIT, value, &left);
    clock_gettime(CLOCK_MONOTONIC, &now);
    long long ns = (end.tv_sec - now.tv_sec) * 1000000000LL + (end.tv_nsec - now.tv_nsec);
    if (ns <= 0) {
      seen = wakes.load();
      return;
    }
    left = {static_cast<time_t>(ns / 1000000000LL), static_cast<long>(ns % 1000000000LL)};
  }
}

void wake_on_input(bool on) {
  LOCK_FUNCTION(key_wake);
  LOCK_FUNCTION(mouse_wake);
  keyboard_lowlevel_callback = on ? key_wake : nullptr;
  mouse_callback = on ? mouse_wake : nullptr;
}
