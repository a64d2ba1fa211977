// The game font: widths by the table's rule, the counters' positions, and what draw_text puts down.
#include "bitmap_font.h"

#include <gtest/gtest.h>

#include "startup.h"
#include "support/game_fixture.h"

namespace {

// Checks how text is measured and drawn against fixed pixel numbers. The suite starts the game
// once without a screen and sets up one shared font, which the tests measure with directly or copy
// before placing it. Drawing goes to memory bitmaps that are then read back pixel by pixel.
class BitmapFont : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // ASSERT_EQ returns from this function on failure, so the font is set up only after a start
    // that succeeded.
    ASSERT_EQ(start_game_without_screen(), 0);
    init_game_font();
  }
  static void TearDownTestSuite() { free_game_data(); }
};

TEST_F(BitmapFont, WidthsOfTheGamesTexts) {
  struct {
    const char *text;
    int width;
  } cases[] = {
      {"Press @P' to play game.",  392},
      {"Press @ESC' to quit.",     328},
      {"GameOver",                 136},
      {"Press @P' to Play again.", 400},
      {"Or",                       34 },
      {"Press @Q' to quit.",       294},
      {"Tries  5",                 136},
      {"",                         0  },
      {"i",                        8  },
      {"A",                        23 },
      {"A\ni",                     46 }, // a character without a glyph is skipped
  };
  for (const auto &c : cases) EXPECT_EQ(text_width(&game_font, c.text), c.width) << c.text;
}

TEST_F(BitmapFont, TriesCounterRightAlignment) {
  // One digit gives a width of 136, so x is 800 - 136 = 664 whichever digit it is; the minus sign
  // widens the text to 151 and moves x left to 649.
  const struct {
    const char *measured;
    int x;
  } cases[] = {
      {"Tries  0",  664},
      {"Tries  1",  664},
      {"Tries  2",  664},
      {"Tries  3",  664},
      {"Tries  4",  664},
      {"Tries  5",  664},
      {"Tries  -1", 649},
  };
  for (const auto &c : cases)
    EXPECT_EQ(800 - text_width(&game_font, c.measured), c.x) << c.measured;
}

TEST_F(BitmapFont, DrawsEachCellAtItsPenPosition) {
  BITMAP *dest = create_bitmap(200, 60);
  const int paper = makecol(10, 10, 10);
  clear_to_color(dest, paper);
  // A copy, so that the position and visibility set here do not reach the font the other tests
  // share.
  bitmap_font f = game_font;
  f.x = 20;
  f.y = 15;
  f.visible = -1;
  draw_text(&f, dest, "Or");  // 'O' is 16 wide: 'r' starts 17 further on

  const int o = 'O' - 32, r = 'r' - 32;
  EXPECT_EQ(getpixel(dest, 19, 15), paper);
  EXPECT_EQ(getpixel(dest, 20, 15),
            glyph_colour(o));  // the cell's first row, not the sheet's top row
  EXPECT_EQ(getpixel(dest, 20, 44), glyph_colour(o));  // 30 rows high
  EXPECT_EQ(getpixel(dest, 20, 45), paper);
  EXPECT_EQ(getpixel(dest, 20 + GLYPH_BAR_W, 15), paper);  // the mask colour shows what is below
  // The cell covers columns 20 to 35, so 36 is the gap before the next cell at 20 + 17 = 37.
  EXPECT_EQ(getpixel(dest, 36, 15), paper);
  EXPECT_EQ(getpixel(dest, 37, 15), glyph_colour(r));
  EXPECT_EQ(getpixel(dest, 37, 14), paper);
  destroy_bitmap(dest);
}

TEST_F(BitmapFont, NothingDrawnWhileNotVisible) {
  // Wide enough for the whole text, which from x 10 takes 392 pixels.
  BITMAP *dest = create_bitmap(800, 60);
  clear_to_color(dest, makecol(10, 10, 10));
  bitmap_font f = game_font;
  f.x = 10;
  f.y = 10;
  f.visible = 0;
  draw_text(&f, dest, "Press @P' to play game.");
  int changed = 0;
  for (int y = 0; y < dest->h; ++y)
    for (int x = 0; x < dest->w; ++x) changed += getpixel(dest, x, y) != makecol(10, 10, 10);
  EXPECT_EQ(changed, 0);
  destroy_bitmap(dest);
}

}  // namespace
