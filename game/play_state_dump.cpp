// The play state as text, so that two runs or two builds can be compared line by line.
#include "play_state_dump.h"

void print_play_state(FILE *out, const play_state &state) {
  std::fprintf(out, "level %d\ntries %d\ncrossed %d\ncatcher %d lane %d\n", state.level,
               state.tries, state.crossed_count, state.catcher_x, state.catcher_lane);
  for (int slot = 0; slot < BOUNCER_COUNT; ++slot) {
    const bouncer &b = state.bouncers[slot];
    if (!b.active) continue;
    std::fprintf(out,
                 "object %d x %.9g y %.9g vx %.9g vy %.9g angle %.9g draw %d %d frame %d lane %d\n",
                 slot, static_cast<double>(b.x), static_cast<double>(b.y),
                 static_cast<double>(b.vx), static_cast<double>(b.vy), static_cast<double>(b.angle),
                 b.draw_x, b.draw_y, b.frame, b.lane);
  }
}
