// The logo screen on a real screen: a logo of odd size centred with halves to the even neighbour.
#include "intro.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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

  show_logo_screen();

  const int black = makecol(0, 0, 0);
  EXPECT_EQ(getpixel(screen, 250, 224), colour);
  EXPECT_EQ(getpixel(screen, 550, 374), colour);
  EXPECT_EQ(getpixel(screen, 249, 224), black);
  EXPECT_EQ(getpixel(screen, 250, 223), black);
  EXPECT_EQ(getpixel(screen, 551, 374), black);
  EXPECT_EQ(getpixel(screen, 550, 375), black);
}

}  // namespace
