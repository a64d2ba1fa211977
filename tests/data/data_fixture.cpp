// The data tests draw on memory bitmaps only: the library starts without a display, in 8-bit
// colour, once before any of them.
#include <allegro.h>
#include <gtest/gtest.h>

#include "support/headless_library.h"

namespace {

class library_environment : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_EQ(start_library_without_display(8), 0) << allegro_error; }
};

testing::Environment *const library = testing::AddGlobalTestEnvironment(new library_environment);

}  // namespace
