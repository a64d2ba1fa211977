// The intro screens on a real screen: a logo of odd size centred with halves to the even
// neighbour; intro files that are FIFOs or too large are passed over with one line each.
#include "intro.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "close_request.h"
#include "startup.h"
#include "support/scratch_folder.h"

namespace {

TEST(Intro, OddSizedLogoIsCentredWithHalvesToEven) {
  init_system();
  scratch_folder folder("vell-intro");
  ASSERT_EQ(folder.enter(), 0);
  ASSERT_EQ(mkdir("vellres", 0755), 0);

  // 301 x 151: 400 - 150.5 and 300 - 75.5 are halves, which go to 250 and 224.
  BITMAP *logo = create_bitmap(301, 151);
  const int colour = makecol(240, 200, 40);
  clear_to_color(logo, colour);
  ASSERT_EQ(save_bitmap("vellres/logo2.bmp", logo, nullptr), 0);
  destroy_bitmap(logo);
  clear_to_color(screen, makecol(0, 0, 0));

  // The logo is drawn before the screen's wait, which a close request cuts short.
  request_close();
  show_logo_screen();

  const int black = makecol(0, 0, 0);
  EXPECT_EQ(getpixel(screen, 250, 224), colour);
  EXPECT_EQ(getpixel(screen, 550, 374), colour);
  EXPECT_EQ(getpixel(screen, 249, 224), black);
  EXPECT_EQ(getpixel(screen, 250, 223), black);
  EXPECT_EQ(getpixel(screen, 551, 374), black);
  EXPECT_EQ(getpixel(screen, 550, 375), black);
}

// In a child process of its own: the library's loaders would wait for ever on a FIFO, which the
// alarm ends. A close request makes each screen's wait end at once once its file is dealt with.
TEST(IntroDeathTest, FifosAndOversizedFilesArePassedOverWithOneLineEach) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  scratch_folder folder("vell-intro");
  ASSERT_EQ(folder.enter(), 0);
  ASSERT_EQ(mkdir("vellres", 0755), 0);
  ASSERT_EQ(mkfifo("vellres/logo2.bmp", 0644), 0);
  std::ofstream("vellres/trellogo.bmp").close();
  std::filesystem::resize_file("vellres/trellogo.bmp", INTRO_FILE_CAP + 1);
  ASSERT_EQ(mkfifo("vellres/allegro.fli", 0644), 0);
  EXPECT_EXIT(
      {
        alarm(20);
        init_system();
        request_close();
        show_logo_screen();
        show_compiler_credits();
        show_library_credits();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "vell: vellres/logo2.bmp: not a regular file; shown without it\n"
      "vell: vellres/trellogo.bmp: larger than 64 MB; shown without it\n"
      "vell: vellres/allegro.fli: not a regular file; shown without it\n");
}

}  // namespace
