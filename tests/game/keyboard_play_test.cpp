// Keyboard play through the game loop on a real screen: Left/Right and A/D move the catcher a lane
// per press, the mouse takes over again when it moves, and a paused game takes no presses.
#include <gtest/gtest.h>

#include "game_loop.h"
#include "startup.h"
#include "support/game_fixture.h"
#include "support/game_screen_test.h"

namespace {

// The game on the screen, as the program holds it.
game_session session;

// The catcher's left edge in each lane.
const int CATCHER_IN_LANE[4] = {0, 170, 360, 540};
const int KEYS[] = {KEY_LEFT, KEY_RIGHT, KEY_A, KEY_D, KEY_P};

class KeyboardPlay : public game_screen_test {
 protected:
  void SetUp() override {
    game_screen_test::SetUp();
    start_new_game(&session);
    // A move of the mouse, which gives it the lead whatever the test before left.
    move_mouse(420);
    frame(0, 0);
    move_mouse(400);
    frame(0, 1);
    ASSERT_EQ(session.play.catcher_x, CATCHER_IN_LANE[2]);
  }
  void TearDown() override { release_keys(); }

  static void release_keys(void) {
    for (int k : KEYS) key[k] = 0;
  }
  // One frame with `held` down and every other key up, and this many ticks come in.
  static void frame(int held, int ticks) {
    release_keys();
    if (held) key[held] = 1;
    logic_ticks = ticks;
    run_loop_iteration(&session);
  }
  // A press: one frame down, then one up; a step runs in the frame of the press.
  static void press(int k) {
    frame(k, 1);
    frame(0, 0);
  }
  // The pointer to x; polls, bounded, until the library has seen it.
  static void move_mouse(int x) {
    position_mouse(x, 300);
    for (int i = 0; i < 500 && mouse_x != x; ++i) {
      rest(2);
      poll_mouse();
    }
    ASSERT_EQ(mouse_x, x);
  }
};

TEST_F(KeyboardPlay, EachPressMovesOneLane) {
  const struct {
    int key;
    int lane;
  } presses[] = {
      {KEY_RIGHT, 3},
      {KEY_RIGHT, 3}, // no lane beyond the last
      {KEY_LEFT,  2},
      {KEY_LEFT,  1},
      {KEY_LEFT,  1},
      {KEY_D,     2},
      {KEY_D,     3},
      {KEY_A,     2},
  };
  for (const auto &p : presses) {
    press(p.key);
    EXPECT_EQ(session.play.catcher_x, CATCHER_IN_LANE[p.lane]) << "key " << p.key;
    EXPECT_EQ(session.play.catcher_lane, p.lane) << "key " << p.key;
  }
}

// A key held over many frames and steps is one press.
TEST_F(KeyboardPlay, AHeldKeyMovesOnce) {
  for (int n = 0; n < 10; ++n) frame(KEY_LEFT, 2);
  EXPECT_EQ(session.play.catcher_lane, 1);
  frame(0, 1);
  EXPECT_EQ(session.play.catcher_lane, 1);
}

// Presses in frames that run no step add up: the next step finds the catcher two lanes on.
TEST_F(KeyboardPlay, PressesBetweenStepsAddUp) {
  press(KEY_LEFT);
  ASSERT_EQ(session.play.catcher_lane, 1);
  frame(KEY_RIGHT, 0);
  frame(0, 0);
  frame(KEY_D, 0);
  frame(0, 0);
  EXPECT_EQ(session.play.catcher_lane, 1) << "the catcher moved without a step";
  frame(0, 1);
  EXPECT_EQ(session.play.catcher_lane, 3);
}

// After the keys, a move of the mouse takes the catcher back to the mouse; the keys take it again
// from the mouse's lane.
TEST_F(KeyboardPlay, TheMouseTakesOverAgain) {
  press(KEY_RIGHT);
  ASSERT_EQ(session.play.catcher_lane, 3);
  frame(0, 3);
  EXPECT_EQ(session.play.catcher_lane, 3) << "the mouse standing still took the catcher back";
  move_mouse(100);
  frame(0, 1);
  EXPECT_EQ(session.play.catcher_x, CATCHER_IN_LANE[1]);
  move_mouse(450);
  frame(0, 1);
  EXPECT_EQ(session.play.catcher_x, CATCHER_IN_LANE[2]);
  press(KEY_LEFT);
  EXPECT_EQ(session.play.catcher_x, CATCHER_IN_LANE[1]);
}

// While the game is paused a press moves nothing, then or after the resume.
TEST_F(KeyboardPlay, APausedGameTakesNoPresses) {
  frame(KEY_P, 0);
  frame(0, 0);
  press(KEY_LEFT);
  press(KEY_LEFT);
  frame(KEY_P, 1);
  frame(0, 1);
  EXPECT_EQ(session.play.catcher_lane, 2);
}

}  // namespace
