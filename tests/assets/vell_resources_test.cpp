// Checks the generated game resources with the real library: datafile layout, glyph sheet, music,
// intro files, and the animation (the last group needs an X display for the library's timer).
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bitmap_font.h"
#include "startup.h"
#include "support/headless_library.h"

static const std::string res = VELLRES_DIR "/";

static int mask_pixels(BITMAP *b) {
  int n = 0, mask = bitmap_mask_color(b);
  for (int y = 0; y < b->h; y++)
    for (int x = 0; x < b->w; x++) n += getpixel(b, x, y) == mask;
  return n;
}

class Datafile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(start_library_without_display(8), 0);
    set_color_conversion(COLORCONV_NONE);
    data = load_datafile((res + "vell.dat").c_str());
  }
  static void TearDownTestSuite() {
    if (data) unload_datafile(data);
    data = nullptr;
  }
  static BITMAP *bitmap(int i) { return static_cast<BITMAP *>(data[i].dat); }
  static DATAFILE *data;
};
DATAFILE *Datafile::data = nullptr;

TEST_F(Datafile, HoldsTheFourteenObjectsInOrderWithTheirKindsAndSizes) {
  ASSERT_NE(data, nullptr);
  for (int i = 0; i < DAT_COUNT; i++) {
    SCOPED_TRACE("object " + std::to_string(i));
    const data_object &wanted = DATA_OBJECTS[i];
    ASSERT_NE(data[i].type, DAT_END);
    EXPECT_EQ(data[i].type, wanted.kind);
    if (wanted.kind != DAT_BITMAP) continue;
    BITMAP *b = bitmap(i);
    EXPECT_GE(bitmap_color_depth(b), 16);
    // The glyph sheet and the scenery may be larger than the game's rectangle; the rest are
    // painted to it exactly.
    if (i == DAT_GLYPHS || i == DAT_SCENERY) {
      EXPECT_GE(b->w, wanted.w);
      EXPECT_GE(b->h, wanted.h);
    } else {
      EXPECT_EQ(b->w, wanted.w);
      EXPECT_EQ(b->h, wanted.h);
    }
  }
  EXPECT_EQ(data[DAT_COUNT].type, DAT_END);
}

TEST_F(Datafile, SoundsAreShortAndNotSilent) {
  ASSERT_NE(data, nullptr);
  for (int i : {4, 7, 8}) {
    SCOPED_TRACE("object " + std::to_string(i));
    ASSERT_EQ(data[i].type, DAT_SAMPLE);
    SAMPLE *s = static_cast<SAMPLE *>(data[i].dat);
    double seconds = static_cast<double>(s->len) / s->freq;
    EXPECT_GT(seconds, 0.1);
    EXPECT_LT(seconds, 1.0);
    ASSERT_EQ(s->bits, 16);
    const unsigned short *v = static_cast<const unsigned short *>(s->data);
    int peak = 0;  // the library stores 16-bit samples unsigned, silence at 0x8000
    for (unsigned long k = 0; k < s->len; k++) peak = std::max(peak, std::abs(v[k] - 0x8000));
    EXPECT_GT(peak, 16000);
  }
}

// Sprites show the background around them, backgrounds are opaque everywhere; reduced to the
// game's 16 or 15 bits no visible pixel turns into the mask colour.
TEST_F(Datafile, MaskedObjectsKeepTheirMaskThroughColourReduction) {
  ASSERT_NE(data, nullptr);
  for (int i : {0, 1, 2, 5, 6, 9, 12, 13}) {
    SCOPED_TRACE("object " + std::to_string(i));
    BITMAP *b = bitmap(i);
    int masked = mask_pixels(b);
    EXPECT_GT(masked, 0);
    EXPECT_LT(masked, b->w * b->h);
    EXPECT_EQ(getpixel(b, 0, 0), bitmap_mask_color(b));  // every sprite's corner is clear
    for (int depth : {16, 15}) {
      BITMAP *r = create_bitmap_ex(depth, b->w, b->h);
      blit(b, r, 0, 0, 0, 0, b->w, b->h);
      EXPECT_EQ(mask_pixels(r), masked) << depth << " bits";
      destroy_bitmap(r);
    }
  }
  for (int i : {3, 10}) EXPECT_EQ(mask_pixels(bitmap(i)), 0) << "object " << i;
}

TEST_F(Datafile, TheBouncerFramesDifferAndTheWheelLeavesTheLastFourColumnsClear) {
  ASSERT_NE(data, nullptr);
  auto differs = [](BITMAP *a, BITMAP *b) {
    for (int y = 0; y < a->h; y++)
      for (int x = 0; x < a->w; x++)
        if (getpixel(a, x, y) != getpixel(b, x, y)) return true;
    return false;
  };
  EXPECT_TRUE(differs(bitmap(0), bitmap(1)));
  EXPECT_TRUE(differs(bitmap(1), bitmap(2)));
  EXPECT_TRUE(differs(bitmap(3), bitmap(10)));
  // The play screen copies fewer columns than the game-over screen: both must look the same.
  BITMAP *wheel = bitmap(DAT_SCENERY);
  for (int y = 0; y < wheel->h; y++)
    for (int x = SCENERY_PLAY_W; x < DATA_OBJECTS[DAT_SCENERY].w; x++)
      ASSERT_EQ(getpixel(wheel, x, y), bitmap_mask_color(wheel)) << x << "," << y;
}

// Checked against the game's own font set-up: its width table and the sheet it takes.
TEST_F(Datafile, EveryGlyphInksOnlyItsOwnWidthOfItsCell) {
  ASSERT_NE(data, nullptr);
  game_data = data;
  init_game_font();
  game_data = nullptr;
  const int *widths = game_font.widths;
  EXPECT_EQ(game_font.bitmap, bitmap(9));
  EXPECT_EQ(widths['A' - 32], 22);
  EXPECT_EQ(widths['i' - 32], 7);
  BITMAP *sheet = bitmap(9);
  int mask = bitmap_mask_color(sheet);
  std::vector<int> owner(sheet->w * sheet->h, -1);
  for (int k = 0; k < 95; k++)
    for (int y = 0; y < 30; y++)
      for (int x = 0; x < widths[k]; x++)
        owner[(30 * (k / 20) + 1 + y) * sheet->w + 22 * (k % 20) + x] = k;
  std::vector<int> ink(95, 0);
  for (int y = 0; y < sheet->h; y++)
    for (int x = 0; x < sheet->w; x++) {
      if (getpixel(sheet, x, y) == mask) continue;
      int k = owner[y * sheet->w + x];
      ASSERT_GE(k, 0) << "ink outside every glyph's width at " << x << "," << y;
      ink[k]++;
    }
  EXPECT_EQ(ink[0], 0) << "the blank";
  for (int k = 1; k < 95; k++) EXPECT_GT(ink[k], 4) << "character " << k + 32 << " is blank";
}

TEST(IntroFiles, LogosLoadAndFitTheScreen) {
  ASSERT_EQ(start_library_without_display(8), 0);
  for (const char *name : {"logo2.bmp", "trellogo.bmp"}) {
    BITMAP *b = load_bitmap((res + name).c_str(), nullptr);
    ASSERT_NE(b, nullptr) << name;
    EXPECT_LE(b->w, 800);
    EXPECT_LE(b->h, 600);
    EXPECT_GT(b->w * b->h, 100 * 100) << name;
    destroy_bitmap(b);
  }
}

// The FLI player and the MIDI length need the library's timer, and play_fli a graphics mode:
// these run under Xvfb.
class NeedsTimer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(install_allegro(SYSTEM_AUTODETECT, &errno, atexit), 0);
    ASSERT_EQ(install_timer(), 0);
    set_color_depth(16);
    ASSERT_EQ(set_gfx_mode(GFX_AUTODETECT_WINDOWED, 320, 240, 0, 0), 0) << allegro_error;
  }
};

TEST_F(NeedsTimer, MusicLastsAtLeastThirtySeconds) {
  DATAFILE *data = load_datafile((res + "vell.dat").c_str());
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data[11].type, DAT_MIDI);
  EXPECT_GE(get_midi_length(static_cast<MIDI *>(data[11].dat)), 30);
  unload_datafile(data);
}

TEST_F(NeedsTimer, AnimationPlaysToItsEndInTwoToFourSeconds) {
  std::string path = res + "allegro.fli";

  // Length from the header: frames times the frame time in 1/70 s.
  FILE *f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char header[128];
  ASSERT_EQ(std::fread(header, 1, sizeof header, f), sizeof header);
  std::fclose(f);
  EXPECT_EQ(header[4] | header[5] << 8, 0xAF11);
  int frames = header[6] | header[7] << 8, speed = header[16] | header[17] << 8;
  double seconds = frames * speed / 70.0;
  EXPECT_GE(seconds, 2.0);
  EXPECT_LE(seconds, 4.0);

  ASSERT_EQ(open_fli(path.c_str()), FLI_OK);
  ASSERT_NE(fli_bitmap, nullptr);
  EXPECT_EQ(fli_bitmap->w, 320);
  EXPECT_EQ(fli_bitmap->h, 240);
  int decoded = 0;
  while (next_fli_frame(0) == FLI_OK) decoded++;
  close_fli();
  EXPECT_EQ(decoded, frames);

  static int shown;
  shown = 0;
  BITMAP *area = create_bitmap(320, 240);
  clear_to_color(area, makecol(0, 0, 0));
  EXPECT_EQ(play_fli(path.c_str(), area, 0, [] { return ++shown, 0; }), FLI_OK);
  EXPECT_EQ(shown, frames);
  int lit = 0;  // the last frame shows the word
  for (int y = 0; y < 240; y++)
    for (int x = 0; x < 320; x++) {
      int c = getpixel(area, x, y);
      lit += getr(c) + getg(c) > 300;
    }
  EXPECT_GT(lit, 2000);
  destroy_bitmap(area);
}
