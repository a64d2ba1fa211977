// Base of the GoogleTest suites that run the game on the real screen: the game started on the
// fixture datafile once per suite, and before each test no key held and no tick handed out but by
// the test itself.
#pragma once

#include <gtest/gtest.h>

#include "startup.h"
#include "support/game_fixture.h"

class game_screen_test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { start_game_on_screen(); }
  static void TearDownTestSuite() { free_game_data(); }
  void SetUp() override {
    remove_int(tick_handler);
    for (int k = 0; k < KEY_MAX; ++k) key[k] = 0;
  }
};
