// joystick_feed: moves the emulated joystick from a script.
//   joystick_feed [--wait SECONDS | --held] FIFO (axis N VALUE | button N 0|1)...
// Waits (default 30 s) for the program to hold the device, then writes every change at once and
// waits as long again until the program has read them, so that the next call comes to it apart.
// With --held nothing is sent: the changes are what the device reports held at its next open.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "joystick_feed.h"

namespace {

int usage(void) {
  std::fprintf(
      stderr,
      "usage: joystick_feed [--wait SECONDS | --held] FIFO (axis N VALUE | button N 0|1)...\n");
  return 2;
}

// A whole decimal number within the bounds, else false.
bool read_number(const char *text, long low, long high, int *value) {
  char *end;
  const long n = std::strtol(text, &end, 10);
  if (end == text || *end || n < low || n > high) return false;
  *value = static_cast<int>(n);
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  int arg = 1;
  int wait_seconds = 30;
  bool held_only = false;
  if (arg + 1 < argc && std::strcmp(argv[arg], "--wait") == 0) {
    if (!read_number(argv[arg + 1], 0, 3600, &wait_seconds)) return usage();
    arg += 2;
  } else if (arg < argc && std::strcmp(argv[arg], "--held") == 0) {
    held_only = true;
    ++arg;
  }
  if (arg >= argc) return usage();
  const char *fifo = argv[arg++];
  static joystick_input inputs[256];
  int count = 0;
  while (arg < argc) {
    if (arg + 2 >= argc || count == 256) return usage();
    joystick_input &in = inputs[count++];
    if (std::strcmp(argv[arg], "axis") == 0) {
      in.is_button = 0;
      if (!read_number(argv[arg + 2], -32767, 32767, &in.value)) return usage();
    } else if (std::strcmp(argv[arg], "button") == 0) {
      in.is_button = 1;
      if (!read_number(argv[arg + 2], 0, 1, &in.value)) return usage();
    } else {
      return usage();
    }
    if (!read_number(argv[arg + 1], 0, 254, &in.number)) return usage();
    arg += 3;
  }
  if (!count) return usage();
  if (held_only) return hold_joystick(fifo, inputs, count) == 0 ? 0 : 1;
  return feed_joystick(fifo, inputs, count, wait_seconds, FEED_UNTIL_READ) == 0 ? 0 : 1;
}
