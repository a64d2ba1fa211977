// Where the catcher is sent: lane by lane by key from every lane, and back to the mouse.
#include "catcher_aim.h"

#include <gtest/gtest.h>

namespace {

// The middle of each lane, the x a step follows when the keys chose it.
const int LANE_MIDDLE[4] = {0, 157, 409, 652};
// A mouse x inside each lane.
const int MOUSE_IN_LANE[4] = {0, 100, 400, 700};

// The lane an x sends the catcher to.
int lane_at(int x) {
  return x <= 314 ? 1 : x <= 504 ? 2 : 3;
}

// Every lane to every lane by presses, each press one lane on, stopping at the outer lanes; the
// first press starts from the lane the mouse was in.
TEST(CatcherAim, EachLaneFromEachLane) {
  const struct {
    int from;
    int steps[3];
    int to;
  } cases[] = {
      {1, {-1, 0, 0},   1},
      {1, {+1, 0, 0},   2},
      {1, {+1, +1, 0},  3},
      {1, {+1, +1, +1}, 3},
      {2, {-1, 0, 0},   1},
      {2, {-1, -1, 0},  1},
      {2, {+1, 0, 0},   3},
      {2, {+1, -1, 0},  2},
      {3, {-1, 0, 0},   2},
      {3, {-1, -1, 0},  1},
      {3, {+1, 0, 0},   3},
      {3, {-1, +1, 0},  3},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "from lane " << c.from << ", steps " << c.steps[0] << " "
                                    << c.steps[1] << " " << c.steps[2]);
    const int mouse = MOUSE_IN_LANE[c.from];
    catcher_aim aim{0, 0, mouse};
    aim_catcher(&aim, 0, mouse, c.from);
    ASSERT_EQ(aimed_x(aim, mouse), mouse) << "the mouse leads until a key is pressed";
    for (int step : c.steps) aim_catcher(&aim, step, mouse, c.from);
    EXPECT_EQ(aimed_x(aim, mouse), LANE_MIDDLE[c.to]);
    EXPECT_EQ(lane_at(aimed_x(aim, mouse)), c.to);
  }
}

// The device used last leads: a move of the mouse takes the catcher back, a press takes it again
// from where the mouse had sent it.
TEST(CatcherAim, TheMouseTakesOverWhenItMoves) {
  catcher_aim aim{0, 0, 400};
  aim_catcher(&aim, +1, 400, 2);
  EXPECT_EQ(aimed_x(aim, 400), LANE_MIDDLE[3]);
  aim_catcher(&aim, 0, 400, 3);  // the mouse stands still: the keys keep the lead
  EXPECT_EQ(aimed_x(aim, 400), LANE_MIDDLE[3]);
  aim_catcher(&aim, 0, 120, 3);
  EXPECT_EQ(aimed_x(aim, 120), 120);
  EXPECT_EQ(aimed_x(aim, 130), 130) << "by mouse, each step follows the mouse as it is";
  aim_catcher(&aim, +1, 130, 3);  // from the mouse's lane 1, not the catcher's lane 3
  EXPECT_EQ(aimed_x(aim, 130), LANE_MIDDLE[2]);
}

// A mouse outside every lane leaves the catcher's lane as the start; before the first step, with
// the catcher in no lane yet, the middle lane is.
TEST(CatcherAim, StartsFromTheCatcherOrTheMiddleWhenTheMouseIsInNoLane) {
  const struct {
    int mouse, catcher_lane, step, to;
  } cases[] = {
      {-5,  3, -1, 2},
      {801, 1, +1, 2},
      {-5,  0, +1, 3},
      {801, 0, -1, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "mouse " << c.mouse << ", catcher in " << c.catcher_lane);
    catcher_aim aim{0, 0, c.mouse};
    aim_catcher(&aim, c.step, c.mouse, c.catcher_lane);
    EXPECT_EQ(aimed_x(aim, c.mouse), LANE_MIDDLE[c.to]);
  }
}

}  // namespace
