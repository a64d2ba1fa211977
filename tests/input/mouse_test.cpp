// The Mouse page against the real library: the platform's list, preselection, OK reinstalling
// the setup's mouse at once, and what Save and Exit writes for the mouse and the joystick.
#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <gtest/gtest.h>

#include <string>

#include "app/settings_load.h"
#include "frame/dialog_stack.h"
#include "input/joystick_page.h"
#include "input/mouse_page.h"
#include "input_fixture.h"
#include "settings/save_exit.h"
#include "support/file_bytes.h"

namespace {

const int XWIN = AL_ID('X', 'W', 'I', 'N');

class Mouse : public input_page_test {
 protected:
  // Save and Exit into a fresh allegro.cfg, written at once instead of at exit; the working
  // configuration is made again afterwards for the next test. Returns the file.
  static std::string save(const std::string &file_before) {
    EXPECT_EQ(write_bytes(home + "/allegro.cfg", file_before), 0);
    EXPECT_EQ(save_and_exit(), HANDLER_CLOSE);
    flush_config_file();
    std::string saved = read_bytes(home + "/allegro.cfg");
    EXPECT_EQ(write_bytes(home + "/allegro.cfg", ""), 0);
    load_settings();
    return saved;
  }
};

TEST_F(Mouse, PageListsThePlatformTypesAndPreselectsTheOneInUse) {
  int size = -1;
  EXPECT_EQ(mouse_getter(-1, &size), nullptr);
  ASSERT_EQ(size, 1);  // X11 has one mouse driver
  EXPECT_STREQ(mouse_getter(0, nullptr), "X-Windows mouse");
  // Autodetected at start-up (-1) or stored: the first entry, here the only one, is selected.
  for (int type : {-1, XWIN}) {
    _mouse_type = type;
    mouse_dialog[2].d1 = 5;
    EXPECT_EQ(open_mouse_page(), HANDLER_STAY);
    EXPECT_EQ(mouse_dialog[2].d1, 0);
    EXPECT_EQ(_mouse_type, type);  // opening changes nothing
    ASSERT_TRUE(leave_page());
  }
}

TEST_F(Mouse, OkReinstallsTheMouseAtOnceAndSaveWritesIt) {
  _mouse_type = -1;
  ASSERT_EQ(open_mouse_page(), HANDLER_STAY);
  ASSERT_TRUE(run_until_running());
  for (int ending : {1, -1}) {  // Cancel and Esc change nothing
    EXPECT_EQ(mouse_handler(ending), HANDLER_CLOSE);
    EXPECT_EQ(_mouse_type, -1);
  }
  EXPECT_EQ(mouse_handler(0), HANDLER_CLOSE);
  EXPECT_EQ(_mouse_type, XWIN);
  ASSERT_NE(mouse_driver, nullptr);
  EXPECT_EQ(mouse_driver->id, XWIN);
  ASSERT_TRUE(leave_page());

  // The reinstalled mouse follows the X pointer.
  ASSERT_EQ(system("xdotool mousemove 200 90"), 0);
  bool moved = false;
  for (int i = 0; i < 400 && !moved; i++) {
    poll_mouse();
    moved = mouse_x == 200 && mouse_y == 90;
    rest(5);
  }
  EXPECT_TRUE(moved) << mouse_x << ", " << mouse_y;

  std::string saved = save("[mouse]\nmouse = 0\n");
  EXPECT_NE(saved.find("mouse = XWIN"), std::string::npos) << saved;
}

TEST_F(Mouse, SaveAfterCancelWritesAutodetectionAndNoJoystick) {
  _mouse_type = -1;
  // An earlier test reached the test screen; the next visit of the Joystick page ends in Cancel.
  {
    key_repeater accept("q");
    run_joystick_test(JOY_TYPE_NONE);
  }
  ASSERT_EQ(joystick_driver, &joystick_none);
  ASSERT_EQ(open_joystick_page(), HANDLER_STAY);
  ASSERT_TRUE(run_until_running());
  EXPECT_EQ(joystick_handler(1), HANDLER_CLOSE);
  EXPECT_EQ(joystick_driver, nullptr);
  ASSERT_TRUE(leave_page());
  ASSERT_EQ(open_mouse_page(), HANDLER_STAY);
  ASSERT_TRUE(run_until_running());
  EXPECT_EQ(mouse_handler(1), HANDLER_CLOSE);
  ASSERT_TRUE(leave_page());

  std::string saved = save("[joystick]\njoytype = LNXA\n[mouse]\nmouse = XWIN\n");
  EXPECT_NE(saved.find("joytype = 0"), std::string::npos) << saved;
  EXPECT_NE(saved.find("mouse = -1"), std::string::npos) << saved;
}

}  // namespace
