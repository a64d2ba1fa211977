// The screen look: the help line's colours, scrolling and fades, and the notice overlay.
#include <gtest/gtest.h>

#include <string>

#include "frame/backdrop.h"
#include "frame/dialog_stack.h"
#include "frame/help_line.h"
#include "frame/notice.h"
#include "frame_fixture.h"

namespace {

class Look : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_FALSE(start_setup_in_temp_folder().empty());
    // The main menu's entry is run through so that the palette and screen are the setup's; the
    // help line's clock is then stopped so that the tests hand out ticks themselves.
    finish_transition();
    remove_int(help_tick);
    show_mouse(nullptr);
  }
  void SetUp() override {
    help_ticks = 0;
    help_line_proc(MSG_RADIO, nullptr, 0);
  }
  // Hands out ticks one at a time, as a slow main loop would see them.
  static void run_ticks(int n) {
    for (int i = 0; i < n; i++) {
      help_ticks = 1;
      help_line_proc(MSG_IDLE, nullptr, 0);
    }
  }
  static bool row_is_blank() {
    for (const char *p = help_chars; *p; p++)
      if (*p != ' ') return false;
    return true;
  }
};

// The project's name, then the version and platform of the library that runs (here the one the
// headers describe).
TEST_F(Look, BannerNamesTheProjectThenTheLibraryVersionAndPlatform) {
  EXPECT_STREQ(banner_text(), "Vell Setup " ALLEGRO_VERSION_STR ", " ALLEGRO_PLATFORM_STR);
}

TEST_F(Look, HelpColourByDistanceFromTheCentre) {
  struct Case {
    int x, fade, colour;
  } cases[] = {
      {160, 256, 31},
      {151, 256, 31},
      {169, 256, 31},
      {150, 256, 30},
      {170, 256, 30},
      {10,  256, 16},
      {310, 256, 16},
      {0,   256, 16},
      {-7,  256, 16},
      {11,  256, 17},
      {160, 128, 23},
      {160, 0,   16},
  };
  for (const Case &c : cases)
    EXPECT_EQ(help_colour(c.x, c.fade), c.colour) << "x " << c.x << " fade " << c.fade;
}

// Without a graphics mode the screen is 0 wide: the fade steps by one pixel instead of dividing
// by zero.
TEST_F(Look, HelpColourWithoutAScreenWidth) {
  GFX_DRIVER *driver = gfx_driver;
  gfx_driver = nullptr;
  ASSERT_EQ(SCREEN_W, 0);
  const int centre = help_colour(0, 256), near = help_colour(3, 256), far = help_colour(40, 256);
  gfx_driver = driver;
  EXPECT_EQ(centre, 31);
  EXPECT_EQ(near, 28);
  EXPECT_EQ(far, 16);
}

TEST_F(Look, RowIsDrawnInThoseColoursOnBlack) {
  static const char text[] = "########################################################";
  help_text = text;
  run_ticks(8 * 30);  // fade out of the blank text, then the row fills with '#'
  ASSERT_EQ(help_shown, text);
  ASSERT_EQ(help_fade, 256);
  // Only black and the grey ramp; bright under the centre, black at the left edge.
  int centre_max = 0, edge_max = 0;
  for (int y = SCREEN_H - 16; y < SCREEN_H; y++) {
    for (int x = 0; x < SCREEN_W; x++) {
      int c = getpixel(screen, x, y);
      ASSERT_TRUE(c == 0 || (c >= 16 && c <= 31)) << x << "," << y << " is " << c;
    }
    for (int x = 156; x < 164; x++) centre_max = MAX(centre_max, getpixel(screen, x, y));
    for (int x = 0; x < 8; x++) edge_max = MAX(edge_max, getpixel(screen, x, y));
  }
  EXPECT_GE(centre_max, 30);
  EXPECT_LE(edge_max, 16);
}

TEST_F(Look, SameBufferKeepsScrollingAnotherBufferRestarts) {
  static const char first[] = "Go back to the previous menu";
  static char same_words[] = "Go back to the previous menu";
  help_text = first;
  run_ticks(8 * 12);
  ASSERT_EQ(help_shown, first);
  int index = help_index;
  ASSERT_GT(index, 4);

  help_text = first;  // the same buffer again: no restart
  run_ticks(8 * 3);
  EXPECT_EQ(help_index, index + 3);
  EXPECT_EQ(help_fade, 256);

  help_text = same_words;  // equal text, other buffer: fades out in 8 steps, then restarts
  run_ticks(8 * 7);
  EXPECT_EQ(help_shown, first);
  EXPECT_EQ(help_fade, 256 - 7 * 32);
  help_text = first;  // coming back during the fade brings the brightness up again
  run_ticks(8 * 2);
  EXPECT_EQ(help_fade, 256 - 7 * 32 + 2 * 16);
  help_text = same_words;
  run_ticks(8 * 2);  // from 64 it takes two steps to reach 0
  EXPECT_EQ(help_shown, same_words);
  EXPECT_EQ(help_index, 4);  // starts with four characters at the right edge
  EXPECT_EQ(help_fade, 256);
}

TEST_F(Look, ShortTextScrollsThroughOnce) {
  static const char text[] = "Short";
  help_text = text;
  bool seen = false;
  for (int step = 0; step < 8 + 42 + 10; step++) {
    run_ticks(8);
    seen = seen || std::string(help_chars).find("Short") != std::string::npos;
  }
  EXPECT_TRUE(seen);
  EXPECT_TRUE(row_is_blank()) << help_chars;
  run_ticks(8 * 100);  // it does not come round again
  EXPECT_TRUE(row_is_blank()) << help_chars;
  EXPECT_EQ(help_index, 5);
}

TEST_F(Look, RadioBlanksAtOnce) {
  static const char text[] = "A help text long enough to fill the whole row of characters";
  help_text = text;
  run_ticks(8 * 20);
  ASSERT_FALSE(row_is_blank());
  help_line_proc(MSG_RADIO, nullptr, 0);
  EXPECT_TRUE(row_is_blank());
  EXPECT_EQ(help_shown, text);
  for (int y = SCREEN_H - 16; y < SCREEN_H; y++)
    for (int x = 0; x < SCREEN_W; x++) ASSERT_EQ(getpixel(screen, x, y), 0) << x << "," << y;
  run_ticks(8 * 50);  // counted as shown: nothing of it scrolls in
  EXPECT_TRUE(row_is_blank());
}

// Eight ordinary characters and four of the 9-pixel character 218: a line 100 pixels wide.
const char *hundred_pixel_line() {
  static char line[64];
  static const char ascii[] = "Notice: ";
  int pos = 0;
  for (const char *p = ascii; *p; p++) pos += usetc(line + pos, *p);
  for (int i = 0; i < 4; i++) pos += usetc(line + pos, 218);
  usetc(line + pos, 0);
  return line;
}

TEST_F(Look, NoticeBoxAndFrame) {
  ASSERT_EQ(text_length(font, hundred_pixel_line()), 100);
  BITMAP *banner = create_bitmap(SCREEN_W, 16);
  blit(screen, banner, 0, 0, 0, 0, SCREEN_W, 16);
  show_notice(hundred_pixel_line(), nullptr);
  ASSERT_NE(notice_saved, nullptr);
  EXPECT_EQ(getpixel(screen, 0, 16), 0);  // wiped
  EXPECT_EQ(getpixel(screen, 319, 199), 0);
  EXPECT_EQ(getpixel(screen, 5, 150), 0);
  // The text is in the font's own colours, 1 to 14.
  bool text_seen = false;
  for (int x = 110; x < 210; x++) {
    for (int y = 80; y < 96; y++) {
      int c = getpixel(screen, x, y);
      text_seen = text_seen || (c >= 1 && c <= 14);
    }
  }
  EXPECT_TRUE(text_seen);
  // The banner rows are untouched.
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < SCREEN_W; x++)
      ASSERT_EQ(getpixel(screen, x, y), getpixel(banner, x, y)) << x << "," << y;
  destroy_bitmap(banner);

  // A second notice draws over the saved screen without wiping again; a saved screen of
  // colour 77 shows the box's exact extent.
  rectfill(notice_saved, 0, 16, SCREEN_W - 1, SCREEN_H - 1, 77);
  BITMAP *saved = notice_saved;
  show_notice(hundred_pixel_line(), nullptr);
  EXPECT_EQ(notice_saved, saved);
  struct Point {
    int x, y, colour;
  } points[] = {
  // clang-format off
    {95,  69,  0  }, {225, 69,  0  }, {95,  131, 0  }, {225, 131, 0  }, {160, 100, 0  },  // filled
    {94,  68,  255}, {226, 68,  255}, {94,  132, 255}, {226, 132, 255},                   // framed
    {94,  100, 255}, {226, 100, 255}, {160, 68,  255}, {160, 132, 255},
    {93,  100, 77 }, {227, 100, 77 }, {160, 67,  77 }, {160, 133, 77 }, {93,  67,  77 },  // outside
  // clang-format on
  };
  for (const Point &p : points)
    EXPECT_EQ(getpixel(screen, p.x, p.y), p.colour) << p.x << "," << p.y;

  // Another text, another box, over the same saved screen.
  show_notice("Short", "Two lines");
  int len = text_length(font, "Two lines");
  EXPECT_EQ(getpixel(screen, 94, 68), 77);  // the wider box is gone
  EXPECT_EQ(getpixel(screen, (SCREEN_W - len) / 2 - 16, SCREEN_H / 2), 255);

  hide_notice();
  EXPECT_EQ(notice_saved, nullptr);
  EXPECT_EQ(notice_work, nullptr);
  EXPECT_EQ(getpixel(screen, (SCREEN_W - len) / 2 - 16, SCREEN_H / 2), 77);
  EXPECT_EQ(getpixel(screen, 160, 100), 77);
}

TEST_F(Look, NoticeWithoutTextsAndHideWithoutNotice) {
  clear_to_color(screen, 40);
  hide_notice();  // nothing to hide: the screen stays as it is
  EXPECT_EQ(getpixel(screen, 160, 100), 40);
  EXPECT_EQ(notice_saved, nullptr);

  show_notice(nullptr, nullptr);
  for (int y = 0; y < SCREEN_H; y++)
    for (int x = 0; x < SCREEN_W; x++)
      ASSERT_EQ(getpixel(screen, x, y), y < 16 ? 40 : 0) << x << "," << y;
  hide_notice();
}

}  // namespace
