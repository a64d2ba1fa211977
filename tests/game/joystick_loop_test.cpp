// The game loop played with the emulated joystick, read by the library's own driver: the catcher
// lane by lane, the dead zone, the first button starting a game on the title and game-over screens
// and the second pausing play. Runs with the device shim preloaded, on a private X server.
#include <allegro.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "game_loop.h"
#include "joystick_feed.h"
#include "joystick_play.h"
#include "play_rules.h"
#include "startup.h"
#include "support/file_bytes.h"
#include "support/game_fixture.h"
#include "support/scratch_folder.h"

namespace {

// The game on the screen, as the program holds it.
game_session session;

const int FULL = 32767;
const int SMALL = 6000;  // inside the dead zone
const int MARKER_BUTTON = 3;

scratch_folder *folder;
std::string fifo;
int marker_down;

joystick_input axis(int number, int value) {
  return {0, number, value};
}
joystick_input button(int number, int down) {
  return {1, number, down};
}

class JoystickLoop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new scratch_folder("joystick-loop");
    ASSERT_FALSE(folder->path().empty());
    fifo = folder->file("js0");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    setenv("VELL_JOYSTICK_DEVICES", (fifo + ":2:4").c_str(), 1);
    start_game_on_screen();
    remove_int(tick_handler);  // the tests hand out the ticks themselves
    const std::string cfg = folder->file("allegro.cfg");
    ASSERT_EQ(write_bytes(cfg, "[joystick]\njoytype = LNXA\n"), 0);
    set_config_file(cfg.c_str());
    start_joystick_play();
    ASSERT_EQ(num_joysticks, 1);
  }
  static void TearDownTestSuite() {
    remove_joystick();
    free_game_data();
    delete folder;
  }
  void SetUp() override {
    position_mouse(400, 300);  // the middle lane, where a first lane step starts from
    frame({axis(0, 0), axis(1, 0), button(0, 0), button(1, 0)});
  }

  // One frame of the player's: the inputs fed, then frames without ticks until the driver has
  // read them all (the marker button, which the game does not use, toggled after them shows it),
  // then one frame in which one step runs.
  static void frame(std::vector<joystick_input> inputs) {
    marker_down = !marker_down;
    inputs.push_back(button(MARKER_BUTTON, marker_down));
    ASSERT_EQ(feed_joystick(fifo.c_str(), inputs.data(), static_cast<int>(inputs.size()), 5,
                            FEED_AND_RETURN),
              0);
    for (int i = 0; (joy[0].button[MARKER_BUTTON].b != 0) != (marker_down != 0); ++i) {
      ASSERT_LT(i, 1000) << "the driver never reported the fed inputs";
      logic_ticks = 0;
      run_loop_iteration(&session);
      rest(10);
    }
    logic_ticks = 1;
    run_loop_iteration(&session);
  }
  // A push of the stick's x axis to value and back.
  static void push(int value) {
    frame({axis(0, value)});
    frame({axis(0, 0)});
  }
  static void press(int number) {
    frame({button(number, 1)});
    frame({button(number, 0)});
  }
};

TEST_F(JoystickLoop, FirstButtonStartsAGameFromTheTitleAndFromGameOver) {
  for (int screen : {STATE_TITLE, STATE_GAME_OVER}) {
    SCOPED_TRACE(screen == STATE_TITLE ? "title" : "game over");
    game_state = screen;
    frame({});
    EXPECT_EQ(game_state, screen) << "left the screen without a press";
    frame({button(0, 1)});
    EXPECT_EQ(game_state, STATE_PLAY);
    EXPECT_EQ(session.play.tries, 5);
    frame({button(0, 0)});
  }
  // In play the first button neither pauses nor starts the game again.
  for (int i = 0; i < 3; ++i) frame({});
  const std::string before = play_state_text(session.play);
  press(0);
  EXPECT_EQ(game_state, STATE_PLAY);
  EXPECT_FALSE(shows_paused_line());
  EXPECT_NE(play_state_text(session.play), before) << "play stood still";
}

// From the middle lane: every push one lane on, never past the outer lanes; a small push or the
// vertical axis moves nothing.
TEST_F(JoystickLoop, EachPushMovesTheCatcherOneLane) {
  start_new_game(&session);
  frame({});
  ASSERT_EQ(session.play.catcher_lane, 2);
  const struct {
    const char *name;
    int axis_number, value;
    int lane;
  } pushes[] = {
      {"right",             0, FULL,   3},
      {"right at the edge", 0, FULL,   3},
      {"small left",        0, -SMALL, 3},
      {"left",              0, -FULL,  2},
      {"down",              1, FULL,   2},
      {"left",              0, -FULL,  1},
      {"left at the edge",  0, -FULL,  1},
      {"small right",       0, SMALL,  1},
      {"right",             0, FULL,   2},
  };
  for (const auto &p : pushes) {
    SCOPED_TRACE(p.name);
    frame({axis(p.axis_number, p.value)});
    EXPECT_EQ(session.play.catcher_lane, p.lane);
    // Held over more frames it moves no further; let go, it stays.
    frame({axis(p.axis_number, p.value > 0 ? p.value - 1 : p.value + 1)});
    frame({axis(p.axis_number, 0)});
    EXPECT_EQ(session.play.catcher_lane, p.lane);
  }
}

TEST_F(JoystickLoop, SecondButtonPausesAndResumesPlay) {
  start_new_game(&session);
  for (int i = 0; i < 3; ++i) frame({});
  frame({button(1, 1)});
  EXPECT_TRUE(shows_paused_line());
  const std::string paused = play_state_text(session.play);
  frame({});
  frame({button(1, 0)});
  push(FULL);  // no lane step while paused
  EXPECT_EQ(play_state_text(session.play), paused) << "play went on while paused";
  EXPECT_TRUE(shows_paused_line());
  EXPECT_EQ(game_state, STATE_PLAY);

  press(1);
  EXPECT_FALSE(shows_paused_line());
  EXPECT_NE(play_state_text(session.play), paused) << "play did not resume";
}

}  // namespace
