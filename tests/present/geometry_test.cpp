// Where the picture goes on each screen of the table, how the looks sample the frame, and how a
// screen position maps back onto the frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "present/present_geometry.h"

namespace {

struct screen_case {
  int fw, fh;            // the frame
  int sw, sh;            // the screen
  present_rect filled;   // sharp and smooth
  present_rect integer;  // whole multiples
};

// Worked out by hand: aspect kept, centred, the integer look at the largest multiple that fits.
// clang-format off
const screen_case SCREENS[] = {
  {800, 600, 1024, 768,  {0,   0,   1024, 768 }, {112, 84,  800,  600 }},
  {800, 600, 1366, 768,  {171, 0,   1024, 768 }, {283, 84,  800,  600 }},
  {800, 600, 1920, 1080, {240, 0,   1440, 1080}, {560, 240, 800,  600 }},
  {800, 600, 2560, 1440, {320, 0,   1920, 1440}, {480, 120, 1600, 1200}},
  {800, 600, 3840, 2160, {480, 0,   2880, 2160}, {720, 180, 2400, 1800}},
  {800, 600, 1280, 1024, {0,   32,  1280, 960 }, {240, 212, 800,  600 }},
  {800, 600, 800,  600,  {0,   0,   800,  600 }, {0,   0,   800,  600 }},
  {320, 200, 1024, 768,  {0,   64,  1024, 640 }, {32,  84,  960,  600 }},
  {320, 200, 1366, 768,  {68,  0,   1229, 768 }, {203, 84,  960,  600 }},
  {320, 200, 1920, 1080, {96,  0,   1728, 1080}, {160, 40,  1600, 1000}},
  {320, 200, 2560, 1440, {128, 0,   2304, 1440}, {160, 20,  2240, 1400}},
  {320, 200, 3840, 2160, {192, 0,   3456, 2160}, {320, 80,  3200, 2000}},
  {320, 200, 1280, 1024, {0,   112, 1280, 800 }, {0,   112, 1280, 800 }},
  {320, 200, 320,  200,  {0,   0,   320,  200 }, {0,   0,   320,  200 }},
  // A window smaller than the frame: the frame scaled down to fit, whatever the look.
  {800, 600, 400,  400,  {0,   50,  400,  300 }, {0,   50,  400,  300 }},
};
// clang-format on

void expect_rect(const present_rect &got, const present_rect &want, const char *look,
                 const screen_case &c) {
  EXPECT_TRUE(got.x == want.x && got.y == want.y && got.w == want.w && got.h == want.h)
      << look << " " << c.fw << "x" << c.fh << " on " << c.sw << "x" << c.sh << ": got " << got.x
      << "," << got.y << " " << got.w << "x" << got.h;
}

TEST(PictureRect, EveryScreenOfTheTableForEachLook) {
  for (const screen_case &c : SCREENS) {
    expect_rect(picture_rect(LOOK_SHARP, c.fw, c.fh, c.sw, c.sh), c.filled, "sharp", c);
    expect_rect(picture_rect(LOOK_SMOOTH, c.fw, c.fh, c.sw, c.sh), c.filled, "smooth", c);
    expect_rect(picture_rect(LOOK_INTEGER, c.fw, c.fh, c.sw, c.sh), c.integer, "integer", c);
  }
}

TEST(WholeMultiple, LargestThatFitsAndNeverBelowOne) {
  EXPECT_EQ(whole_multiple(320, 200, 1920, 1080), 5);
  EXPECT_EQ(whole_multiple(800, 600, 1920, 1080), 1);
  EXPECT_EQ(whole_multiple(800, 600, 1600, 1200), 2);
  EXPECT_EQ(whole_multiple(800, 600, 640, 480), 1);
}

// The sizes Ctrl+Plus and Ctrl+Minus step through: quarter multiples from the smallest allowed,
// then the largest of the frame's shape that fits when it is no quarter multiple.
TEST(WindowSteps, QuarterMultiplesThenTheLargestThatFits) {
  const struct {
    int fw, fh, min_w, min_h, aw, ah;
    const char *sizes;
  } cases[] = {
      {800, 600, 400, 300, 1920, 1080,
       "400x300 600x450 800x600 1000x750 1200x900 1400x1050 1440x1080"                      },
      {800, 600, 400, 300, 3840, 2160,
       "400x300 600x450 800x600 1000x750 1200x900 1400x1050 1600x1200 1800x1350 2000x1500 "
       "2200x1650 2400x1800 2600x1950 2800x2100 2880x2160"                                  },
      {800, 600, 400, 300, 1600, 1200,
       "400x300 600x450 800x600 1000x750 1200x900 1400x1050 1600x1200"                      },
      {320, 200, 160, 100, 1920, 1080,
       "160x100 240x150 320x200 400x250 480x300 560x350 640x400 720x450 800x500 880x550 "
       "960x600 1040x650 1120x700 1200x750 1280x800 1360x850 1440x900 1520x950 1600x1000 "
       "1680x1050 1728x1080"                                                                },
      {800, 600, 400, 300, 1920, 1050, "400x300 600x450 800x600 1000x750 1200x900 1400x1050"},
      {800, 600, 400, 300, 300,  200,  "400x300"                                            }, // none fits: the smallest still
  };
  for (const auto &c : cases) {
    window_size_step sizes[WINDOW_STEPS_MAX];
    const int n = window_steps(c.fw, c.fh, c.min_w, c.min_h, c.aw, c.ah, sizes, WINDOW_STEPS_MAX);
    std::string got;
    for (int i = 0; i < n; ++i)
      got += (i ? " " : "") + std::to_string(sizes[i].w) + "x" + std::to_string(sizes[i].h);
    EXPECT_EQ(got, c.sizes) << c.fw << "x" << c.fh << " in " << c.aw << "x" << c.ah;
  }
}

std::vector<scale_tap> taps(int look, int src, int dst) {
  std::vector<scale_tap> t(static_cast<size_t>(dst));
  scale_axis(look, src, dst, t.data());
  return t;
}

// How much of each frame pixel the screen pixels take, in 256ths of a screen pixel.
std::vector<long> coverage(const std::vector<scale_tap> &t, int src) {
  std::vector<long> cover(static_cast<size_t>(src), 0);
  for (const scale_tap &tap : t) {
    cover[static_cast<size_t>(tap.index)] += 256 - tap.weight;
    if (tap.weight) cover[static_cast<size_t>(tap.index + 1)] += tap.weight;
  }
  return cover;
}

TEST(ScaleAxis, SameSizeCopiesEveryPixelInEveryLook) {
  for (int look = 0; look < LOOK_COUNT; ++look) {
    const std::vector<scale_tap> t = taps(look, 320, 320);
    for (int x = 0; x < 320; ++x) {
      ASSERT_EQ(t[x].index, x) << "look " << look;
      ASSERT_EQ(t[x].weight, 0) << "look " << look;
    }
  }
}

TEST(ScaleAxis, WholeMultiplesRepeatPixelsWithoutMixing) {
  for (int look : {LOOK_SHARP, LOOK_INTEGER}) {
    const std::vector<scale_tap> t = taps(look, 320, 1600);
    for (int x = 0; x < 1600; ++x) {
      ASSERT_EQ(t[x].index, x / 5);
      ASSERT_EQ(t[x].weight, 0);
    }
  }
}

// Sharp at scales between whole multiples: at most one mixed pixel where two frame pixels meet,
// and every frame pixel covering its share of the screen.
TEST(ScaleAxis, SharpMixesOnlyWhereTwoFramePixelsMeet) {
  const int cases[][2] = {
      {600, 1080},
      {800, 1440},
      {200, 1080},
      {320, 1728},
      {600, 2160},
      {800, 1024},
      {200, 768 },
      {800, 2880},
      {320, 1229}
  };
  for (const auto &c : cases) {
    const int src = c[0], dst = c[1];
    const std::vector<scale_tap> t = taps(LOOK_SHARP, src, dst);
    int last_mixed = -1;
    for (int x = 0; x < dst; ++x) {
      if (x > 0) {
        ASSERT_GE(t[x].index, t[x - 1].index) << src << "->" << dst << " at " << x;
      }
      if (!t[x].weight) continue;
      // One mixed pixel for each place where two frame pixels meet, and at twice the size or
      // more a pure one between any two.
      ASSERT_GT(t[x].index, last_mixed) << src << "->" << dst << " at " << x;
      if (dst >= 2 * src && x > 0) {
        ASSERT_EQ(t[x - 1].weight, 0) << src << "->" << dst << " at " << x;
      }
      last_mixed = t[x].index;
    }
    const std::vector<long> cover = coverage(t, src);
    for (int i = 0; i < src; ++i) {
      // dst/src screen pixels each, give or take the rounding of two mixed pixels.
      const double want = 256.0 * dst / src;
      EXPECT_NEAR(static_cast<double>(cover[i]), want, 2.0) << src << "->" << dst << " pixel " << i;
    }
  }
}

TEST(ScaleAxis, SmoothIsBilinearOnPixelCentres) {
  // At twice the size the centres fall a quarter of a pixel either side of each frame pixel's.
  const std::vector<scale_tap> t = taps(LOOK_SMOOTH, 4, 8);
  const scale_tap want[] = {
      {0, 0  },
      {0, 64 },
      {0, 192},
      {1, 64 },
      {1, 192},
      {2, 64 },
      {2, 192},
      {3, 0  }
  };
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(t[x].index, want[x].index) << x;
    EXPECT_EQ(t[x].weight, want[x].weight) << x;
  }
  // Mixed almost everywhere at 1.8 times, unlike sharp.
  int mixed = 0;
  for (const scale_tap &tap : taps(LOOK_SMOOTH, 600, 1080)) mixed += tap.weight != 0;
  EXPECT_GT(mixed, 900);
}

TEST(ScaleAxis, SmallerThanTheFrameSamplesBilinearly) {
  const std::vector<scale_tap> t = taps(LOOK_SHARP, 800, 400);
  for (int x = 0; x < 400; ++x) {
    ASSERT_EQ(t[x].index, 2 * x);
    ASSERT_EQ(t[x].weight, 128);
  }
}

struct map_case {
  int pos, origin, size, frame, lo, hi;
  int want;
};

TEST(MapToFrame, FootprintsEdgesAndOutside) {
  // clang-format off
  const map_case cases[] = {
    {160,  160, 1600, 320, 0,  319, 0  },  // the first pixel of a 5x picture at x = 160
    {164,  160, 1600, 320, 0,  319, 0  },
    {165,  160, 1600, 320, 0,  319, 1  },
    {1759, 160, 1600, 320, 0,  319, 319},  // its last
    {0,    160, 1600, 320, 0,  319, 0  },  // left of the picture: its left edge
    {1919, 160, 1600, 320, 0,  319, 319},  // right of it: its right edge
    {0,    0,   1080, 200, 20, 168, 20 },  // held inside a mouse range
    {1079, 0,   1080, 200, 20, 168, 168},
    {539,  0,   1080, 600, 0,  599, 299},  // 1.8 times
    {540,  0,   1080, 600, 0,  599, 300},
  };
  // clang-format on
  for (const map_case &c : cases)
    EXPECT_EQ(map_to_frame(c.pos, c.origin, c.size, c.frame, c.lo, c.hi), c.want) << c.pos;
}

TEST(MapFromFrame, FirstScreenPixelOfEachFramePixelMapsBack) {
  for (int size : {1440, 1080, 1229, 800}) {
    for (int i = 0; i < 600; ++i) {
      const int first = map_from_frame(i, 7, size, 600);
      ASSERT_EQ(map_to_frame(first, 7, size, 600, 0, 599), i) << size << " " << i;
      if (first > 7) {
        ASSERT_EQ(map_to_frame(first - 1, 7, size, 600, 0, 599), i - 1);
      }
    }
  }
}

}  // namespace
