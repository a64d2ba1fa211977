// Joystick play read from the emulated Linux joystick through the library's own driver: lane steps
// per push, the dead zone, the two buttons, the saved type, and no joystick at all.
// Runs with the device shim preloaded, under a private X server.
#include "joystick_play.h"

#include <allegro.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "emulated_joystick_test.h"
#include "joystick_feed.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"

namespace {

// The sum of the actions over several polls: lane steps add up, presses count.
struct action_total {
  int lane_steps;
  int starts;
  int pauses;
};

joystick_input axis(int number, int value) {
  return {0, number, value};
}
joystick_input button(int number, int down) {
  return {1, number, down ? 1 : 0};
}

const int FULL = 32767;
const int SMALL = 6000;  // about a fifth of the way: inside every dead zone

class JoystickPlay : public emulated_joystick_test {
 protected:
  JoystickPlay() : emulated_joystick_test("joystick-play") {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(emulated_joystick_test::SetUp());
    fifo = folder.file("js0");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  }

  // allegro.cfg of the test holding settings (may be empty), the current configuration.
  void use_settings(const char *settings) {
    const std::string cfg = folder.file("allegro.cfg");
    ASSERT_EQ(write_bytes(cfg, settings), 0);
    set_config_file(cfg.c_str());
  }

  // The emulated device with axes and buttons, and allegro.cfg holding settings (may be empty).
  void start(int axes, int buttons, const char *settings) {
    const std::string device = fifo + ":" + std::to_string(axes) + ":" + std::to_string(buttons);
    setenv("VELL_JOYSTICK_DEVICES", device.c_str(), 1);
    use_settings(settings);
    start_joystick_play();
    marker_button = buttons - 1;
    marker_down = 0;
  }

  // Feeds one frame's inputs, then polls the game's actions until the driver has taken them all
  // (the last button, which the game does not use, toggled after them shows it), and adds the
  // actions of every poll up.
  action_total frame(std::vector<joystick_input> inputs) {
    marker_down = !marker_down;
    inputs.push_back(button(marker_button, marker_down));
    action_total total = {0, 0, 0};
    if (feed_joystick(fifo.c_str(), inputs.data(), static_cast<int>(inputs.size()), 5,
                      FEED_AND_RETURN) != 0) {
      ADD_FAILURE() << "the joystick could not be fed";
      return total;
    }
    for (int i = 0; i < 1000; ++i) {
      const joystick_actions a = poll_joystick_actions();
      total.lane_steps += a.lane_step;
      total.starts += a.start != 0;
      total.pauses += a.pause != 0;
      if ((joy[0].button[marker_button].b != 0) == (marker_down != 0)) return total;
      rest(10);
    }
    ADD_FAILURE() << "the driver never reported the fed inputs";
    return total;
  }

  // The lane steps of a sequence of frames, one per frame.
  std::vector<int> steps(const std::vector<std::vector<joystick_input>> &frames) {
    std::vector<int> result;
    for (const auto &f : frames) result.push_back(frame(f).lane_steps);
    return result;
  }

  std::string fifo;
  int marker_button = 0;
  int marker_down = 0;
};

using frames = std::vector<std::vector<joystick_input>>;

// Pushes on the first stick of a two-axis joystick: one lane per push, held or not.
TEST_F(JoystickPlay, EachPushMovesOneLane) {
  const struct {
    const char *name;
    frames pushes;
    std::vector<int> expected;
  } cases[] = {
      {"left and back",                      {{axis(0, -FULL)}, {axis(0, 0)}},                  {-1, 0}  },
      {"right and back",                     {{axis(0, FULL)}, {axis(0, 0)}},                   {1, 0}   },
      {"right held over frames",
       {{axis(0, FULL)}, {axis(0, FULL - 1)}, {axis(0, FULL)}},
       {1, 0, 0}                                                                                         },
      {"left twice",
       {{axis(0, -FULL)}, {axis(0, 0)}, {axis(0, -FULL)}, {axis(0, 0)}},
       {-1, 0, -1, 0}                                                                                    },
      {"left straight over to right",
       {{axis(0, -FULL)}, {axis(0, FULL)}, {axis(0, 0)}},
       {-1, 1, 0}                                                                                        },
      {"small pushes stay in the dead zone",
       {{axis(0, -SMALL)}, {axis(0, 0)}, {axis(0, SMALL)}, {axis(0, 0)}},
       {0, 0, 0, 0}                                                                                      },
      {"a small push grown to a full one",   {{axis(0, SMALL)}, {axis(0, FULL)}},               {0, 1}   },
      {"up and down move nothing",           {{axis(1, -FULL)}, {axis(1, FULL)}, {axis(1, 0)}}, {0, 0, 0}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    start(2, 4, "[joystick]\njoytype = LNXA\n");
    ASSERT_EQ(num_joysticks, 1);
    EXPECT_EQ(steps(c.pushes), c.expected);
    remove_joystick();
  }
}

// A gamepad's hat is a stick of its own and steers too; a throttle (a one-axis stick) does not.
TEST_F(JoystickPlay, PadHatSteersAndThrottleDoesNot) {
  start(8, 10, "[joystick]\njoytype = LNXA\n");
  EXPECT_EQ(steps({{axis(6, FULL)}, {axis(6, 0)}, {axis(6, -FULL)}}), (std::vector<int>{1, 0, -1}));
  remove_joystick();
  start(3, 4, "[joystick]\njoytype = LNXA\n");
  EXPECT_EQ(steps({{axis(2, FULL)}, {axis(2, -FULL)}, {axis(0, FULL)}}),
            (std::vector<int>{0, 0, 1}));
}

TEST_F(JoystickPlay, FirstButtonStartsSecondPausesOncePerPress) {
  start(2, 4, "[joystick]\njoytype = LNXA\n");
  const struct {
    const char *name;
    std::vector<joystick_input> inputs;
    int starts, pauses;
  } presses[] = {
      {"first down",            {button(0, 1)},               1, 0},
      {"first still down",      {axis(1, FULL)},              0, 0},
      {"first up",              {button(0, 0)},               0, 0},
      {"second down",           {button(1, 1)},               0, 1},
      {"second up, third down", {button(1, 0), button(2, 1)}, 0, 0},
      {"first again",           {button(0, 1)},               1, 0},
  };
  for (const auto &p : presses) {
    SCOPED_TRACE(p.name);
    const action_total total = frame(p.inputs);
    EXPECT_EQ(total.starts, p.starts);
    EXPECT_EQ(total.pauses, p.pauses);
    EXPECT_EQ(total.lane_steps, 0);
  }
}

// The device opens with the stick centred; what is held when play starts must not act at once
// (the button that confirmed something elsewhere, a stick leant on).
TEST_F(JoystickPlay, WhatIsHeldAtStartIsNoPress) {
  const joystick_input leant[] = {axis(0, FULL), button(0, 1), button(1, 1)};
  ASSERT_EQ(hold_joystick(fifo.c_str(), leant, 3), 0);
  start(2, 4, "[joystick]\njoytype = LNXA\n");
  const action_total held = frame({axis(0, FULL - 1)});
  EXPECT_EQ(held.lane_steps, 0);
  EXPECT_EQ(held.starts, 0);
  EXPECT_EQ(held.pauses, 0);
  EXPECT_EQ(frame({axis(0, 0), button(0, 0)}).lane_steps, 0);
  EXPECT_EQ(frame({axis(0, FULL), button(0, 1)}).lane_steps, 1);
}

// Which joystick the game takes from allegro.cfg: the saved type, else the library's detection.
TEST_F(JoystickPlay, TheSavedTypeDecides) {
  const struct {
    const char *settings;
    int joysticks;
  } cases[] = {
      {"[joystick]\njoytype = LNXA\n", 1},
      {"",                             1}, // nothing saved: the detected device
      {"[joystick]\njoytype = 0\n",    0}, // "No joystick" chosen in the setup
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.settings);
    start(2, 4, c.settings);
    EXPECT_EQ(num_joysticks, c.joysticks);
    remove_joystick();
  }
}

// No device at all, with or without a saved type: no joystick, no action, not a word printed.
TEST_F(JoystickPlay, NoJoystickChangesNothingAndPrintsNothing) {
  for (const char *settings : {"", "[joystick]\njoytype = LNXA\n"}) {
    SCOPED_TRACE(settings);
    unsetenv("VELL_JOYSTICK_DEVICES");
    use_settings(settings);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    start_joystick_play();
    int acted = 0;
    for (int i = 0; i < 20; ++i) {
      const joystick_actions a = poll_joystick_actions();
      acted |= a.lane_step | a.start | a.pause;
    }
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(num_joysticks, 0);
    EXPECT_EQ(acted, 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    remove_joystick();
  }
}

}  // namespace
