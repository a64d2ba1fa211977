// Playing a demo back through the game loop: in real time for watching, or as fast as the
// machine allows for timing.
#pragma once

#include "demo_format.h"
#include "game_loop.h"

enum { DEMO_WATCH = 1, DEMO_TIME = 2 };

// Takes over the loop's hooks given; the demo gives every step's input. The generator must already
// be seeded with the demo's seed. DEMO_WATCH paces steps by the ticks and shows the title and the
// game-over screen for a moment; DEMO_TIME runs one step in each frame and presents every frame
// at once. The real keyboard's Esc ends the playback.
void start_demo_playback(const demo *d, int mode, loop_hooks *hooks);

struct demo_result {
  long long steps;
  long long frames;
  double seconds;         // from the first frame to the end of the loop
  bool stopped;           // ended early by Esc
  long long passed_over;  // steps recorded after their game was over, which no game could run
  long long pauses_passed_over;  // pause lines undone by the next with no step between them
};
// Ends the clock; call when run_game_loop has returned.
demo_result finish_demo_playback(void);
