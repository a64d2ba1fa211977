// The pointer mapped back onto the frame on a large real X screen, moved by real input: at the
// screen's and the picture's corners it counts as the picture's nearest edge, and at each lane's
// centre of the scaled picture the game's catcher goes to that lane; the setup's mouse range holds.
// Run on Xvfb, and with the full-screen cases on a Wayland desktop's Xwayland.
#include <gtest/gtest.h>
// clang-format off
#include <allegro.h>
// clang-format on

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "present/display_choice.h"
#include "lanes.h"
#include "play_rules.h"
#include "present/present.h"

namespace {

present_setup frame_setup(int w, int h, int depth) {
  present_setup s = {};
  s.program = "mouse_test";
  s.frame_w = w;
  s.frame_h = h;
  s.frame_depth = depth;
  s.minimum_w = w / 2;
  s.minimum_h = h / 2;
  return s;
}

// Moves the real pointer and waits (bounded) until the frame position reads (fx, fy). The move is
// made again every 100 ms, by way of the pixel beside the target, so that it is a motion even
// when the pointer is already there: a jump of XTest's pointer onto a screen edge is at times left
// short or undone by the X server (measured with the library alone, no present), and a compositor
// tells a window it has just mapped where the pointer is only at the next motion. On a Wayland
// desktop the pointer is the compositor's: it is moved on the X server that the compositor takes
// its input from (INPUT_DISPLAY).
// In full screen Xwayland locks the desktop's pointer (a grabbed window under a hidden cursor) and
// moves its own by the relative motion, which it rounds: there a position may land one pixel
// beside the target (measured with weston), still inside the same lane by far.
bool on_wayland(void) { return std::getenv("INPUT_DISPLAY") != nullptr; }

bool move_to(int x, int y, int fx, int fy) {
  const int slack = on_wayland() ? 1 : 0;
  const std::string to = std::to_string(x) + " " + std::to_string(y);
  const std::string beside = std::to_string(x > 0 ? x - 1 : x + 1) + " " + std::to_string(y);
  const std::string command = "DISPLAY=${INPUT_DISPLAY:-$DISPLAY} xdotool mousemove " + beside +
                              " mousemove " + to + " >/dev/null 2>&1";
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (int pass = 0; std::chrono::steady_clock::now() < end; ++pass) {
    if (pass % 10 == 0 && std::system(command.c_str()) != 0) return false;
    poll_mouse();
    if (std::abs(present_mouse_x() - fx) <= slack && std::abs(present_mouse_y() - fy) <= slack)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

class Mouse : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("XDG_CONFIG_HOME", "/nonexistent-vell-test", 1);
    ASSERT_EQ(install_allegro(SYSTEM_AUTODETECT, &errno, atexit), 0) << allegro_error;
    install_keyboard();
    install_timer();
  }
  void TearDown() override { present_stop(); }
};

TEST_F(Mouse, CornersCountAsThePicturesNearestEdge) {
  display_options = {0, 0, 0, 0, LOOK_SHARP};
  ASSERT_EQ(present_start(frame_setup(800, 600, 16)), 0) << allegro_error;
  install_mouse();
  int sw, sh;
  get_desktop_resolution(&sw, &sh);
  const present_rect r = present_now().picture;
  ASSERT_GT(r.x, 0) << "the test needs a screen wider than 4:3";
  struct corner {
    int x, y, fx, fy;
  };
  const corner corners[] = {
      {0,             0,             0,   0  },
      {sw - 1,        0,             799, 0  },
      {0,             sh - 1,        0,   599},
      {sw - 1,        sh - 1,        799, 599}, // the screen's corners
      {r.x,           r.y,           0,   0  },
      {r.x + r.w - 1, r.y + r.h - 1, 799, 599}, // the picture's
      {r.x - 1,       sh / 2,        0,   300},
      {r.x + r.w,     sh / 2,        799, 300}, // just outside it
  };
  for (const corner &c : corners)
    EXPECT_TRUE(move_to(c.x, c.y, c.fx, c.fy))
        << "at " << c.x << "," << c.y << " the frame reads " << present_mouse_x() << ","
        << present_mouse_y() << " (" << mouse_x << "," << mouse_y << "), not " << c.fx << ","
        << c.fy;
}

TEST_F(Mouse, EachLanesCentreOnTheScaledPictureMovesTheCatcherThere) {
  for (int look = 0; look < LOOK_COUNT; ++look) {
    display_options = {0, 0, 0, 0, look};
    ASSERT_EQ(present_start(frame_setup(800, 600, 16)), 0) << allegro_error;
    install_mouse();
    const present_rect r = present_now().picture;
    for (const lane_span &lane : LANES) {
      const int centre = (lane.low + lane.high) / 2;
      const int x = map_from_frame(centre, r.x, r.w, 800);
      const int y = map_from_frame(580, r.y, r.h, 600);
      ASSERT_TRUE(move_to(x, y, centre, 580))
          << LOOK_NAMES[look] << " lane " << lane.lane << ": at " << x << "," << y
          << " the frame reads " << present_mouse_x() << "," << present_mouse_y() << " ("
          << mouse_x << "," << mouse_y << "), not " << centre << ",580";
      play_state state = {};
      update_catcher(&state, present_mouse_x());  // the x the game loop gives a step
      EXPECT_EQ(state.catcher_lane, lane.lane) << LOOK_NAMES[look];
      EXPECT_EQ(state.catcher_x, lane.catcher_left) << LOOK_NAMES[look];
    }
    present_stop();
  }
}

TEST_F(Mouse, SetupRangeHoldsThePointerOffTheBannerAndTheHelpLine) {
  display_options = {1, 500, 0, 0, LOOK_INTEGER};  // a window five times the frame
  ASSERT_EQ(present_start(frame_setup(320, 200, 8)), 0) << allegro_error;
  install_mouse();
  present_mouse_range(0, 20, 319, 168);
  // Without a window manager the window sits at the screen's top left corner.
  EXPECT_TRUE(move_to(800, 0, 160, 20));
  EXPECT_TRUE(move_to(800, 999, 160, 168));
  EXPECT_TRUE(move_to(1599, 500, 319, 100));
  EXPECT_TRUE(move_to(5 * 17 + 4, 5 * 77, 17, 77));  // the last screen pixel of frame pixel 17
}

}  // namespace
