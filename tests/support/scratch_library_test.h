// Base of the GoogleTest suites that run the library without a display in a scratch folder of
// their own, which is also HOME: each suite starts in a fresh folder, removed after it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/headless_library.h"
#include "support/scratch_folder.h"

class scratch_library_test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = start_library_in_scratch_folder("library-test", 8);
    ASSERT_FALSE(folder.empty());
  }
  static void TearDownTestSuite() { remove_scratch_folder(folder); }
  static inline std::string folder;
};
