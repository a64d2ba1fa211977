// The emulated joystick as the library's own Linux driver sees it: shapes, moves, buttons,
// reopening. Runs with the device shim preloaded, under a private X server (the driver list is the
// X system's).
#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "emulated_joystick_test.h"
#include "joystick_feed.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"

namespace {

const int LINUX_ANALOGUE = AL_ID('L', 'N', 'X', 'A');

class DeviceShim : public emulated_joystick_test {
 protected:
  DeviceShim() : emulated_joystick_test("joystick-shim") {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(emulated_joystick_test::SetUp());
    log_path = folder.file("log");
    setenv("VELL_JOYSTICK_LOG", log_path.c_str(), 1);
  }

  void TearDown() override {
    emulated_joystick_test::TearDown();
    unsetenv("VELL_JOYSTICK_LOG");
  }

  // Devices /dev/input/js0, js1, ... of the given shapes (axes, buttons), each served from a new
  // FIFO.
  void emulate(std::initializer_list<std::pair<int, int>> shapes) {
    std::string list;
    fifos.clear();
    for (const auto &shape : shapes) {
      fifos.push_back(folder.file("fifo" + std::to_string(fifo_count++)));
      ASSERT_EQ(mkfifo(fifos.back().c_str(), 0600), 0);
      list += fifos.back() + ":" + std::to_string(shape.first) + ":" +
              std::to_string(shape.second) + " ";
    }
    setenv("VELL_JOYSTICK_DEVICES", list.c_str(), 1);
  }

  void feed(int device, std::initializer_list<joystick_input> inputs) {
    ASSERT_EQ(feed_joystick(fifos.at(device).c_str(), inputs.begin(),
                            static_cast<int>(inputs.size()), 5, FEED_AND_RETURN),
              0);
  }

  // Polls the joystick until the condition holds, for at most ten seconds.
  template <class Condition>
  bool poll_until(Condition condition) {
    for (int i = 0; i < 1000; ++i) {
      poll_joystick();
      if (condition()) return true;
      rest(10);
    }
    return false;
  }

  std::string log_text() { return read_bytes(log_path); }

  std::string log_path;
  std::vector<std::string> fifos;
  int fifo_count = 0;
};

int axis_count(const JOYSTICK_INFO &j) {
  int axes = 0;
  for (int s = 0; s < j.num_sticks; ++s) axes += j.stick[s].num_axis;
  return axes;
}

// Every shape the driver takes without calibration, from a one-axis wheel to an eight-axis pad.
TEST_F(DeviceShim, TheDriverFindsEveryShapeWithItsAxesAndButtons) {
  const struct {
    int axes, buttons;
  } shapes[] = {
      {1, 2 },
      {2, 4 },
      {3, 4 },
      {6, 10},
      {8, 12}
  };
  for (const auto &shape : shapes) {
    SCOPED_TRACE(std::to_string(shape.axes) + " axes, " + std::to_string(shape.buttons) +
                 " buttons");
    emulate({
        {shape.axes, shape.buttons}
    });
    ASSERT_EQ(install_joystick(JOY_TYPE_AUTODETECT), 0) << allegro_error;
    EXPECT_EQ(_joy_type, LINUX_ANALOGUE);
    ASSERT_EQ(num_joysticks, 1);
    EXPECT_EQ(axis_count(joy[0]), shape.axes);
    EXPECT_EQ(joy[0].num_buttons, shape.buttons);
    EXPECT_FALSE(joy[0].flags & JOYFLAG_CALIBRATE);
    remove_joystick();
  }
}

TEST_F(DeviceShim, AxesAndButtonsMoveAsFed) {
  emulate({
      {2, 4}
  });
  ASSERT_EQ(install_joystick(JOY_TYPE_AUTODETECT), 0) << allegro_error;
  ASSERT_EQ(num_joysticks, 1);
  const JOYSTICK_AXIS_INFO &x = joy[0].stick[0].axis[0];
  const JOYSTICK_AXIS_INFO &y = joy[0].stick[0].axis[1];
  EXPECT_EQ(x.pos, 0);
  EXPECT_EQ(joy[0].button[2].b, 0);

  feed(0, {
              {0, 0, -32767},
              {0, 1, 32767 },
              {1, 2, 1     }
  });
  ASSERT_TRUE(poll_until([&] { return joy[0].button[2].b != 0; }));
  EXPECT_LT(x.pos, -120);
  EXPECT_TRUE(x.d1);
  EXPECT_FALSE(x.d2);
  EXPECT_GT(y.pos, 120);
  EXPECT_TRUE(y.d2);
  EXPECT_EQ(joy[0].button[0].b, 0);

  feed(0, {
              {0, 0, 0},
              {0, 1, 0},
              {1, 2, 0}
  });
  ASSERT_TRUE(poll_until([&] { return joy[0].button[2].b == 0; }));
  EXPECT_EQ(x.pos, 0);
  EXPECT_FALSE(x.d1);
  EXPECT_EQ(y.pos, 0);
}

// A device reports at its open what is held at that moment: set before the program starts, or
// left by the last events fed.
TEST_F(DeviceShim, OpeningReportsWhatIsHeld) {
  emulate({
      {2, 2}
  });
  const joystick_input leant[] = {
      {0, 0, -32767},
      {1, 1, 1     }
  };
  ASSERT_EQ(hold_joystick(fifos[0].c_str(), leant, 2), 0);
  ASSERT_EQ(install_joystick(JOY_TYPE_AUTODETECT), 0) << allegro_error;
  ASSERT_EQ(num_joysticks, 1);
  EXPECT_TRUE(poll_until([] { return joy[0].button[1].b && joy[0].stick[0].axis[0].d1; }));
  EXPECT_EQ(joy[0].button[0].b, 0);

  feed(0, {
              {0, 0, 0},
              {1, 1, 0},
              {1, 0, 1}
  });
  ASSERT_TRUE(poll_until([] { return joy[0].button[0].b != 0; }));
  remove_joystick();
  ASSERT_EQ(install_joystick(JOY_TYPE_AUTODETECT), 0) << allegro_error;
  EXPECT_TRUE(poll_until([] { return joy[0].button[0].b != 0; }));
  EXPECT_EQ(joy[0].stick[0].axis[0].pos, 0);
  EXPECT_EQ(joy[0].button[1].b, 0);
  EXPECT_EQ(log_text(), "open /dev/input/js0\nclose /dev/input/js0\nopen /dev/input/js0\n");
}

TEST_F(DeviceShim, TwoDevicesAreTwoJoysticksFedApart) {
  emulate({
      {2, 2},
      {2, 4}
  });
  ASSERT_EQ(install_joystick(JOY_TYPE_AUTODETECT), 0) << allegro_error;
  ASSERT_EQ(num_joysticks, 2);
  EXPECT_EQ(joy[0].num_buttons, 2);
  EXPECT_EQ(joy[1].num_buttons, 4);
  feed(1, {
              {1, 3, 1}
  });
  ASSERT_TRUE(poll_until([&] { return joy[1].button[3].b != 0; }));
  EXPECT_EQ(joy[0].button[0].b, 0);
  EXPECT_EQ(joy[0].button[1].b, 0);
}

// Without an emulated device (or with a list the shim cannot read) the machine's own, absent,
// device is looked for: no joystick.
TEST_F(DeviceShim, NoDeviceListedIsNoJoystick) {
  for (const char *list : {"", "/tmp/no-shape", "/tmp/js:two:4"}) {
    SCOPED_TRACE(std::string("VELL_JOYSTICK_DEVICES=") + list);
    setenv("VELL_JOYSTICK_DEVICES", list, 1);
    install_joystick(JOY_TYPE_AUTODETECT);
    EXPECT_EQ(num_joysticks, 0);
    EXPECT_EQ(_joy_type, JOY_TYPE_NONE);
    remove_joystick();
  }
  EXPECT_EQ(log_text(), "");
}

TEST_F(DeviceShim, TheFeederWaitsBoundedForTheDeviceToBeOpen) {
  emulate({
      {2, 2}
  });
  const joystick_input press = {1, 0, 1};
  EXPECT_EQ(feed_joystick(fifos[0].c_str(), &press, 1, 0, FEED_AND_RETURN), -1);
  EXPECT_EQ(feed_joystick(folder.file("absent").c_str(), &press, 1, 0, FEED_AND_RETURN), -1);
}

// Fed until read, the feeder returns once the program has read it all, and not before.
TEST_F(DeviceShim, FeedingUntilReadWaitsForTheProgramToRead) {
  emulate({
      {2, 2}
  });
  ASSERT_EQ(install_joystick(JOY_TYPE_AUTODETECT), 0) << allegro_error;
  poll_joystick();  // the initial state read
  const joystick_input press = {1, 0, 1};
  EXPECT_EQ(feed_joystick(fifos[0].c_str(), &press, 1, 0, FEED_UNTIL_READ), -1)
      << "returned while nothing was read";
  ASSERT_TRUE(poll_until([] { return joy[0].button[0].b != 0; }));

  std::atomic<int> fed{1};
  std::thread feeder([&] {
    const joystick_input release = {1, 0, 0};
    fed = feed_joystick(fifos[0].c_str(), &release, 1, 10, FEED_UNTIL_READ);
  });
  ASSERT_TRUE(poll_until([] { return joy[0].button[0].b == 0; }));
  feeder.join();
  EXPECT_EQ(fed.load(), 0);
}

}  // namespace
