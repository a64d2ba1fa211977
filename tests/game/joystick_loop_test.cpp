// The game loop played with the emulated joystick, read by the library's own driver: the catcher
// lane by lane, the dead zone, the first button starting a game on the title and game-over screens
// and the second pausing play. Runs with the device shim preloaded, on a private X server.
#include <allegro.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "bitmap_font.h"
#include "game_loop.h"
#include "game_settings.h"
#include "intro.h"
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
    setenv("VELL_JOYSTICK_DEVICES", (fifo + ":2:8").c_str(), 1);
    // The pad's buttons come from the game's settings file, in a folder of the test's own.
    setenv("XDG_CONFIG_HOME", folder->path().c_str(), 1);
    load_game_settings();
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

// The defaults: the seventh button ends a game in play; the second goes from the game-over screen
// to the title, and on the title asks first and quits on a second press. Another button or a push
// between the two drops the question.
TEST_F(JoystickLoop, PadEndsTheGameGoesBackAndQuitsOnASecondPress) {
  start_new_game(&session);
  frame({});
  press(6);
  EXPECT_EQ(game_state, STATE_GAME_OVER) << "the seventh button did not end the game";
  press(1);
  EXPECT_EQ(game_state, STATE_TITLE) << "the second button did not go back to the title";

  const std::string asked = "Press pad button 2 again to quit.";
  EXPECT_TRUE(shows_centred_line("Pad: button 1 plays, button 2 twice quits.", 410));
  EXPECT_TRUE(shows_centred_line("Move: mouse, @Left'/@Right', @A'/@D' or pad", 450));
  press(1);
  EXPECT_EQ(game_state, STATE_TITLE) << "one press quit without asking";
  EXPECT_TRUE(shows_centred_line(asked.c_str(), 410));
  push(FULL);
  EXPECT_FALSE(shows_centred_line(asked.c_str(), 410)) << "a push kept the question";
  press(1);
  EXPECT_EQ(game_state, STATE_TITLE) << "a press after the dropped question quit";
  press(0);
  EXPECT_EQ(game_state, STATE_PLAY);
  press(6);
  press(1);
  ASSERT_EQ(game_state, STATE_TITLE);
  EXPECT_FALSE(shows_centred_line(asked.c_str(), 410)) << "the question outlived the title";
  press(1);
  frame({button(1, 1)});
  EXPECT_EQ(game_state, STATE_QUIT) << "the second press did not quit";
  frame({button(1, 0)});
}

// On the title's table of best games the back button hides the table, and asks nothing.
TEST_F(JoystickLoop, BackButtonHidesTheBestGames) {
  game_state = STATE_TITLE;
  frame({});
  key[KEY_T] = 1;
  frame({});
  key[KEY_T] = 0;
  frame({});
  ASSERT_TRUE(shows_centred_line("Press @T' or @ESC' to go back.", 410));
  press(1);
  EXPECT_EQ(game_state, STATE_TITLE);
  EXPECT_TRUE(shows_centred_line("Pad: button 1 plays, button 2 twice quits.", 410))
      << "the table is still shown, or the quit was asked";
}

// The paused picture names the pad's button beside P.
TEST_F(JoystickLoop, PausedPictureNamesThePadsButton) {
  start_new_game(&session);
  frame({});
  press(1);
  EXPECT_TRUE(shows_centred_line("Press @P' or pad button 2 to resume.",
                                 300 - game_font.cell_h / 2 + game_font.cell_h + 10));
  press(1);
  EXPECT_FALSE(shows_paused_line());
}

// Buttons named in the settings file take the defaults' place, for every action.
TEST_F(JoystickLoop, ButtonsComeFromTheSettingsFile) {
  mkdir(folder->file("vell").c_str(), 0700);
  ASSERT_EQ(write_bytes(folder->file("vell/game.cfg"),
                        "pad_start = 3\npad_pause = 5\npad_end = 8\npad_back = 6\n"),
            0);
  load_game_settings();
  game_state = STATE_TITLE;
  press(0);
  EXPECT_EQ(game_state, STATE_TITLE) << "the first button still starts";
  EXPECT_TRUE(shows_centred_line("Pad: button 3 plays, button 6 twice quits.", 410));
  press(2);
  ASSERT_EQ(game_state, STATE_PLAY);
  press(1);
  EXPECT_FALSE(shows_paused_line()) << "the second button still pauses";
  press(4);
  EXPECT_TRUE(shows_paused_line());
  press(4);
  press(6);
  EXPECT_EQ(game_state, STATE_PLAY) << "the seventh button still ends the game";
  press(7);
  EXPECT_EQ(game_state, STATE_GAME_OVER);
  press(1);
  EXPECT_EQ(game_state, STATE_GAME_OVER) << "the second button still goes back";
  press(5);
  EXPECT_EQ(game_state, STATE_TITLE);
  press(5);
  press(5);
  EXPECT_EQ(game_state, STATE_QUIT);
  std::remove(folder->file("vell/game.cfg").c_str());
  load_game_settings();
}

// Any button ends an intro screen, as a key does.
TEST_F(JoystickLoop, AnyButtonEndsAnIntroScreen) {
  for (int number : {0, 4, 7}) {
    SCOPED_TRACE(number);
    std::atomic<bool> ended{false};
    std::thread pad([&] {
      // Once the screen has begun (it hooks the keyboard then), the button goes down.
      for (int i = 0; i < 5000 && !keyboard_lowlevel_callback; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      const joystick_input down = button(number, 1);
      feed_joystick(fifo.c_str(), &down, 1, 5, FEED_AND_RETURN);
      for (int i = 0; i < 10000 && !ended; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      const joystick_input up = button(number, 0);
      feed_joystick(fifo.c_str(), &up, 1, 5, FEED_AND_RETURN);
    });
    const auto start = std::chrono::steady_clock::now();
    show_logo_screen();
    const auto took = std::chrono::steady_clock::now() - start;
    ended = true;
    pad.join();
    // The screen shows for 5 s without input; the button ended it well before.
    EXPECT_LT(took, std::chrono::milliseconds(4000));
  }
}

}  // namespace
