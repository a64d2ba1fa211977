// The compiled-in colour font: its two glyph ranges, glyph sizes and the colours that text takes.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "setup_data.h"

namespace {

// The font belongs to the compiled-in datafile, so the tests borrow it and do not destroy it.
FONT* setup_font() {
  return static_cast<FONT*>(setup_data[SETUP_FONT].dat);
}

// Gives 96 + 95 = 191 codes. The gap from 128 to 160 is left out because the font has no range
// there, which the first test confirms.
std::vector<int> font_characters() {
  std::vector<int> all;
  for (int c = 32; c <= 127; c++) all.push_back(c);
  for (int c = 161; c <= 255; c++) all.push_back(c);
  return all;
}

// One character as a text in the library's current encoding.
struct one_character {
  char text[16];
  // The inner call writes the character and returns its length in bytes, and the outer one puts
  // the terminator right behind it. In UTF-8, 161 takes two bytes, so the zero goes to text + 2.
  explicit one_character(int c) { usetc(text + usetc(text, c), 0); }
};

constexpr int PAPER = 200;  // a colour no glyph uses, so that every drawn pixel shows

TEST(SetupFont, IsAColourFontOfSixteenPixelGlyphs) {
  FONT* f = setup_font();
  EXPECT_TRUE(is_color_font(f));
  EXPECT_EQ(text_height(f), 16);
  EXPECT_EQ(get_font_ranges(f), 2);
  // A set makes the comparison independent of the order in which the font stores its ranges.
  std::set<std::pair<int, int>> ranges;
  for (int i = 0; i < get_font_ranges(f); i++)
    ranges.insert({get_font_range_begin(f, i), get_font_range_end(f, i)});
  EXPECT_EQ(ranges, (std::set<std::pair<int, int>>{
                        {32,  127},
                        {161, 255}
  }));
  for (int c : font_characters()) {
    const one_character s(c);
    // Character 218 is one pixel wider than the others, so a text's width is not simply eight
    // times its length.
    EXPECT_EQ(text_length(f, s.text), c == 218 ? 9 : 8) << c;
  }
}

TEST(SetupFont, TextInTheFontsOwnColoursUsesOnlyTheBlueShades) {
  FONT* f = setup_font();
  // Larger than the widest glyph, 9 by 16, so that ink spilling to the right or below lands on the
  // bitmap and is counted.
  BITMAP* b = create_bitmap_ex(8, 24, 24);
  ASSERT_NE(b, nullptr);
  for (int c : font_characters()) {
    SCOPED_TRACE(c);
    const one_character s(c);
    clear_to_color(b, PAPER);
    // The first -1 keeps the glyph's own colours and the second leaves the background undrawn, so
    // untouched pixels stay PAPER.
    textout_ex(b, f, s.text, 0, 0, -1, -1);
    int ink = 0, wrong = 0, outside = 0;
    for (int y = 0; y < b->h; y++)
      for (int x = 0; x < b->w; x++) {
        const int p = getpixel(b, x, y);
        if (p == PAPER) continue;
        ink++;
        wrong += p < 1 || p > 14;  // colour 0 is transparent and must never be drawn
        outside += x >= text_length(f, s.text) || y >= 16;
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(outside, 0);
    if (c == 32) {
      EXPECT_EQ(ink, 0);
    } else {
      EXPECT_GT(ink, 0) << "every glyph but the space has a shape";
    }
  }
  destroy_bitmap(b);
}

TEST(SetupFont, TextInOneColourKeepsTheGlyphShapes) {
  FONT* f = setup_font();
  BITMAP* shaded = create_bitmap_ex(8, 16, 16);
  BITMAP* plain = create_bitmap_ex(8, 16, 16);
  // Includes 218 for its extra width and 255 as the end of the second range.
  for (int c : {int('A'), int('g'), int('@'), 218, 255}) {
    SCOPED_TRACE(c);
    const one_character s(c);
    // Cleared to 0 here, so that a pixel other than 0 means ink in the comparison below.
    clear_to_color(shaded, 0);
    clear_to_color(plain, PAPER);
    textout_ex(shaded, f, s.text, 0, 0, -1, -1);
    textout_ex(plain, f, s.text, 0, 0, 31, 0);  // as the help line draws: one colour on colour 0
    int differ = 0;
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 16; x++) {
        const int p = getpixel(plain, x, y);
        // The background colour must fill the glyph's own width and no more. Height needs no such
        // test, since the glyph is as high as the bitmap.
        const bool inside = x < text_length(f, s.text);
        if (!inside) {
          differ += p != PAPER;
        } else {
          // Whatever its shade, an inked pixel must become 31: shades 1 and 14 both do, and a 0
          // stays 0.
          differ += p != (getpixel(shaded, x, y) ? 31 : 0);
        }
      }
    EXPECT_EQ(differ, 0);
  }
  destroy_bitmap(shaded);
  destroy_bitmap(plain);
}

}  // namespace
