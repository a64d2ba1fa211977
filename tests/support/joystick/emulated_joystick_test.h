// Base of the GoogleTest suites that read the emulated joystick through the library's own driver:
// the library started once per suite on the X display, a scratch folder per test, and after each
// test the joystick removed and the emulated devices gone.
#pragma once

#include <allegro.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

#include "support/scratch_folder.h"

class emulated_joystick_test : public ::testing::Test {
 protected:
  explicit emulated_joystick_test(const char *folder_name) : folder{folder_name} {}

  static void SetUpTestSuite() {
    ASSERT_EQ(install_allegro(SYSTEM_AUTODETECT, &errno, atexit), 0) << "needs an X display";
    ASSERT_EQ(install_timer(), 0);
  }

  void SetUp() override { ASSERT_FALSE(folder.path().empty()); }

  void TearDown() override {
    remove_joystick();
    unsetenv("VELL_JOYSTICK_DEVICES");
  }

  scratch_folder folder;
};
