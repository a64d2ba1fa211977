// Starts the library without any display once for the data tests: memory bitmaps are all they draw
// on.
#pragma once
#include <allegro.h>
#include <gtest/gtest.h>

class library_environment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0) << allegro_error;
    set_color_depth(8);
  }
};
