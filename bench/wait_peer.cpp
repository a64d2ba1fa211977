// The floor of a still screen: a program that opens the window a program opens, by the same
// present and with the same timers, shows one frame and then only waits, in the library's retrace
// wait or asleep. Run under an X server: wait_peer game|setup [retrace|sleep] [SECONDS]
// (retrace and 30 s by default).
#include <allegro.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "present/present.h"

namespace {

volatile int ticks;
void tick(void) {
  ticks = ticks + 1;
}
END_OF_FUNCTION(tick)

}  // namespace

int main(int argc, char **argv) {
  const bool setup = argc > 1 && std::strcmp(argv[1], "setup") == 0;
  const bool game = argc > 1 && std::strcmp(argv[1], "game") == 0;
  const bool asleep = argc > 2 && std::strcmp(argv[2], "sleep") == 0;
  const int seconds = argc > 3 ? std::atoi(argv[3]) : 30;
  if ((!setup && !game) || seconds < 1) {
    std::fprintf(stderr, "usage: wait_peer game|setup [retrace|sleep] [SECONDS]\n");
    return 2;
  }
  if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0) {
    std::fprintf(stderr, "wait_peer: the library cannot start (is DISPLAY set?)\n");
    return 1;
  }
  install_keyboard();
  install_mouse();
  install_timer();
  present_setup s = {};
  s.program = "wait_peer";
  s.frame_w = setup ? 320 : 800;
  s.frame_h = setup ? 200 : 600;
  s.frame_depth = setup ? 8 : 16;
  s.fallback_depth = setup ? 0 : 15;
  s.minimum_w = s.frame_w / 2;
  s.minimum_h = s.frame_h / 2;
  if (present_start(s) != 0) return 1;
  // The programs' own clocks: the game's steps, the setup's help line.
  install_int_ex(tick, BPS_TO_TIMER(setup ? 160 : 33));
  for (int y = 0; y < s.frame_h; ++y) hline(screen, 0, y, s.frame_w - 1, 1 + y % 200);
  present_force();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (asleep)
      std::this_thread::sleep_for(std::chrono::seconds(1));
    else
      vsync();
  }
  return 0;
}
