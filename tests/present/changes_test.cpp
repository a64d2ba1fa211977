// What changed between two frames and what of a scaled picture it reaches: the spans against a
// pixel-by-pixel comparison, the bands against the pixels they must hold, and a picture made
// again only where the changes reach against the whole picture scaled afresh, in every look.
#include <gtest/gtest.h>
// clang-format off
#include <allegro.h>
// clang-format on

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "present/display_choice.h"
#include "present/frame_changes.h"
#include "present/present_scale.h"

namespace {

// The spans of rows of every pixel size, with the differing pixels at the ends, inside words and
// alone, found pixel by pixel.
TEST(DifferingSpan, FirstAndLastDifferingPixelOfEveryRow) {
  std::mt19937 random(7);
  for (int bytes : {1, 2, 4})
    for (int n : {1, 3, 4, 5, 17, 320, 800}) {
      for (int round = 0; round < 200; ++round) {
        std::vector<uint8_t> a(static_cast<size_t>(n * bytes)), b;
        for (uint8_t &v : a) v = static_cast<uint8_t>(random());
        b = a;
        // None, one or a few pixels changed, in one byte of each.
        const int changes = round % 4;
        for (int i = 0; i < changes; ++i) {
          const size_t at = random() % static_cast<size_t>(n) * static_cast<size_t>(bytes) +
                            random() % static_cast<size_t>(bytes);
          b[at] = static_cast<uint8_t>(b[at] ^ (1 + random() % 255));
        }
        int first = n, last = -1;
        for (int x = 0; x < n; ++x)
          if (std::memcmp(&a[static_cast<size_t>(x * bytes)], &b[static_cast<size_t>(x * bytes)],
                          static_cast<size_t>(bytes)) != 0) {
            if (first == n) first = x;
            last = x;
          }
        const row_span got = differing_span(a.data(), b.data(), n, bytes);
        if (last < 0) {
          EXPECT_GT(got.first, got.last) << bytes << " bytes, " << n << " pixels: a change found";
          continue;
        }
        EXPECT_EQ(got.first, first) << bytes << " bytes, " << n << " pixels";
        EXPECT_EQ(got.last, last) << bytes << " bytes, " << n << " pixels";
      }
    }
}

bool holds(const present_rect *rects, int count, int x, int y) {
  for (int i = 0; i < count; ++i)
    if (x >= rects[i].x && x < rects[i].x + rects[i].w && y >= rects[i].y &&
        y < rects[i].y + rects[i].h)
      return true;
  return false;
}

struct band_case {
  const char *name;
  std::vector<row_span> spans;  // one for each row; {0, -1} for an unchanged row
  int overhead;
  std::vector<present_rect> bands;
};

const row_span NONE = {0, -1};

TEST(GroupBands, RowsJoinWhileOneRectangleCostsLess) {
  // clang-format off
  const band_case CASES[] = {
    {"nothing changed",               {NONE, NONE, NONE},                   100, {}},
    {"one pixel",                     {NONE, {5, 5}, NONE},                 100, {{5, 1, 1, 1}}},
    {"an object's rows, one band",    {{10, 20}, {9, 21}, {10, 20}},        100, {{9, 0, 13, 3}}},
    {"a gap of unchanged rows joins", {{10, 20}, NONE, {10, 20}},           100, {{10, 0, 11, 3}}},
    {"far apart rows stay apart",     {{0, 9}, NONE, NONE, NONE, {0, 9}},   5,   {{0, 0, 10, 1}, {0, 4, 10, 1}}},
    {"spans far apart across",        {{0, 1}, {700, 701}},                 100, {{0, 0, 2, 1}, {700, 1, 2, 1}}},
    {"no overhead: only what fits",   {{0, 3}, {0, 3}, {2, 2}},             0,   {{0, 0, 4, 2}, {2, 2, 1, 1}}},
  };
  // clang-format on
  for (const band_case &c : CASES) {
    present_rect out[8];
    const int count =
        group_bands(c.spans.data(), static_cast<int>(c.spans.size()), c.overhead, out, 8);
    ASSERT_EQ(count, static_cast<int>(c.bands.size())) << c.name;
    for (int i = 0; i < count; ++i) {
      const present_rect &want = c.bands[static_cast<size_t>(i)];
      EXPECT_TRUE(out[i].x == want.x && out[i].y == want.y && out[i].w == want.w &&
                  out[i].h == want.h)
          << c.name << ": band " << i << " is " << out[i].x << "," << out[i].y << " " << out[i].w
          << "x" << out[i].h;
    }
  }
}

TEST(GroupBands, EveryChangedPixelHeldWhenTheBandsRunOut) {
  std::mt19937 random(3);
  std::vector<row_span> spans(600, NONE);
  for (int i = 0; i < 40; ++i) {
    const int y = static_cast<int>(random() % 600), x = static_cast<int>(random() % 780);
    spans[static_cast<size_t>(y)] = {x, x + static_cast<int>(random() % 20)};
  }
  for (int max : {1, 2, 4, 64}) {
    present_rect out[64];
    const int count = group_bands(spans.data(), 600, 500, out, max);
    EXPECT_LE(count, max);
    EXPECT_GT(count, 0);
    for (int y = 0; y < 600; ++y)
      for (int x = spans[static_cast<size_t>(y)].first; x <= spans[static_cast<size_t>(y)].last;
           ++x)
        ASSERT_TRUE(holds(out, count, x, y)) << "at most " << max << ": " << x << "," << y;
  }
}

// Each axis of the table of screens and its looks, a window smaller than the frame included.
struct axis_case {
  int look, src, dst;
};
const axis_case AXES[] = {
    {LOOK_SHARP,   800, 1440},
    {LOOK_SHARP,   600, 1080},
    {LOOK_SHARP,   800, 2880},
    {LOOK_SHARP,   320, 1229},
    {LOOK_SHARP,   800, 1024},
    {LOOK_INTEGER, 800, 1600},
    {LOOK_INTEGER, 200, 1000},
    {LOOK_SMOOTH,  800, 1440},
    {LOOK_SMOOTH,  200, 1080},
    {LOOK_SMOOTH,  800, 800 },
    {LOOK_SHARP,   800, 400 },
    {LOOK_SMOOTH,  600, 301 },
};

// Every picture pixel that reads a frame pixel of the range, and only those.
TEST(PictureReach, ThePixelsThatReadTheRange) {
  std::mt19937 random(11);
  for (const axis_case &a : AXES) {
    std::vector<scale_tap> taps(static_cast<size_t>(a.dst));
    scale_axis(a.look, a.src, a.dst, taps.data());
    for (int round = 0; round < 300; ++round) {
      const int from = static_cast<int>(random() % static_cast<unsigned>(a.src));
      const int to = round % 3 ? from : from + static_cast<int>(random() % 9);
      int first = 0, last = 0;
      picture_reach(taps.data(), a.dst, from, to, &first, &last);
      for (int x = 0; x < a.dst; ++x) {
        const scale_tap t = taps[static_cast<size_t>(x)];
        const bool reads = (t.index >= from && t.index <= to) ||
                           (t.weight && t.index + 1 >= from && t.index + 1 <= to);
        ASSERT_EQ(reads, x >= first && x <= last)
            << LOOK_NAMES[a.look] << " " << a.src << " to " << a.dst << ", frame " << from << ".."
            << to << ": picture pixel " << x;
      }
    }
  }
}

// A frame of the game's kind: noise in rows, so that every scaled pixel tells its sources apart.
void fill_noise(BITMAP *b, std::mt19937 *random) {
  for (int y = 0; y < b->h; ++y)
    for (int x = 0; x < b->w; ++x) putpixel(b, x, y, static_cast<int>((*random)() & 0xffff));
}

struct picture_case {
  int look, depth, fw, fh, pw, ph;
};

// Objects moved over the frame, the picture made again only in the reach of the bands of changed
// rows, each frame: always the picture the whole scale of that frame makes.
TEST(ChangedRectangles, ThePictureIsTheWholeScaleAfterEveryFrame) {
  ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0);
  const picture_case CASES[] = {
      {LOOK_SHARP,   16, 800, 600, 1440, 1080},
      {LOOK_SMOOTH,  16, 800, 600, 1440, 1080},
      {LOOK_INTEGER, 16, 800, 600, 1600, 1200},
      {LOOK_SHARP,   16, 800, 600, 1024, 768 },
      {LOOK_SHARP,   8,  320, 200, 1229, 768 },
      {LOOK_SMOOTH,  8,  320, 200, 1728, 1080},
      {LOOK_SMOOTH,  16, 800, 600, 400,  300 },
  };
  std::mt19937 random(5);
  std::vector<uint32_t> table(65536);
  for (uint32_t &v : table) v = random() & 0xffffff;
  for (const picture_case &c : CASES) {
    const std::string name = std::string(LOOK_NAMES[c.look]) + " " + std::to_string(c.fw) + "x" +
                             std::to_string(c.fh) + " to " + std::to_string(c.pw) + "x" +
                             std::to_string(c.ph);
    BITMAP *frame = create_bitmap_ex(c.depth, c.fw, c.fh);
    BITMAP *shown = create_bitmap_ex(c.depth, c.fw, c.fh);
    BITMAP *object = create_bitmap_ex(c.depth, 40, 30);
    BITMAP *partial = create_bitmap_ex(32, c.pw, c.ph);
    BITMAP *whole = create_bitmap_ex(32, c.pw, c.ph);
    ASSERT_TRUE(frame && shown && object && partial && whole);
    fill_noise(frame, &random);
    fill_noise(object, &random);
    scale_plan plan, fresh;
    plan_scale(&plan, c.look, c.fw, c.fh, c.pw, c.ph);
    plan_scale(&fresh, c.look, c.fw, c.fh, c.pw, c.ph);
    scale_rect(frame, table.data(), &plan, partial, {0, 0, c.pw, c.ph});
    std::vector<row_span> spans(static_cast<size_t>(c.fh));
    for (int step = 0; step < 12; ++step) {
      blit(frame, shown, 0, 0, 0, 0, c.fw, c.fh);
      // Objects at places that touch each edge of the frame in turn, a single pixel besides.
      for (int k = 0; k < 3; ++k) {
        const int x = static_cast<int>(random() % static_cast<unsigned>(c.fw + 20)) - 20;
        const int y = static_cast<int>(random() % static_cast<unsigned>(c.fh + 15)) - 15;
        blit(object, frame, 0, 0, step % 4 == 0 ? -10 : x, step % 4 == 1 ? c.fh - 12 : y, 40, 30);
      }
      putpixel(frame, step % 2 ? c.fw - 1 : 0, static_cast<int>(random() % c.fh),
               static_cast<int>(random() & 0xffff));
      frame_changes changes;
      find_changes(frame, shown, spans.data(), plan.columns.data(), c.pw, plan.rows.data(), c.ph,
                   &changes);
      for (int i = 0; i < changes.count; ++i)
        scale_rect(frame, table.data(), &plan, partial, changes.picture[i]);
      scale_rect(frame, table.data(), &fresh, whole, {0, 0, c.pw, c.ph});
      int differing = 0;
      for (int y = 0; y < c.ph; ++y)
        differing += std::memcmp(partial->line[y], whole->line[y],
                                 sizeof(uint32_t) * static_cast<size_t>(c.pw)) != 0;
      ASSERT_EQ(differing, 0) << name << ", frame " << step << ": rows not as the whole scale";
    }
    for (BITMAP *b : {frame, shown, object, partial, whole}) destroy_bitmap(b);
  }
}

}  // namespace
