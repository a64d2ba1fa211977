// Where the player's catcher is sent: the mouse's x, or the middle of a lane chosen by key.
#include "catcher_aim.h"

#include "lanes.h"

namespace {

// The lane holding x, or 0 when x lies in none.
int lane_of(int x) {
  for (const lane_span &span : LANES)
    if (x >= span.low && x <= span.high) return span.lane;
  return 0;
}

bool real_lane(int lane) {
  return lane >= 1 && lane <= LANE_COUNT;
}

}  // namespace

void aim_catcher(catcher_aim *aim, int lane_step, int mouse_now, int catcher_lane) {
  if (mouse_now != aim->mouse_x_was) aim->by_lane = 0;
  aim->mouse_x_was = mouse_now;
  if (lane_step == 0) return;
  int from = aim->by_lane ? aim->lane : lane_of(mouse_now);
  if (!real_lane(from)) from = real_lane(catcher_lane) ? catcher_lane : (LANE_COUNT + 1) / 2;
  const int to = from + lane_step;
  aim->lane = to < 1 ? 1 : to > LANE_COUNT ? LANE_COUNT : to;
  aim->by_lane = -1;
}

int aimed_x(const catcher_aim &aim, int mouse_now) {
  if (!aim.by_lane) return mouse_now;
  const lane_span &span = LANES[aim.lane - 1];
  return (span.low + span.high) / 2;
}
