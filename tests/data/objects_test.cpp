// The compiled-in datafile's table of objects, its picture, palette and test sound.
#include <gtest/gtest.h>

#include <set>

#include "setup_data.h"

namespace {

TEST(SetupData, ObjectsHaveTheirTypesAndSizesAndNoProperties) {
  struct row {
    int index;
    int type;
    long size;
  };
  // Some sizes can be checked against the other tests: 64006 is 320 * 200 pixels plus 6 bytes, and
  // 26928 is the 26920 sample bytes plus 8.
  const row rows[] = {
      {SETUP_BACKGROUND,  DAT_BITMAP,  64006},
      {SETUP_FONT,        DAT_FONT,    25250},
      {SETUP_PALETTE,     DAT_PALETTE, 1024 },
      {SETUP_TEST_SAMPLE, DAT_SAMPLE,  26928},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.index);
    EXPECT_EQ(setup_data[r.index].type, r.type);
    EXPECT_EQ(setup_data[r.index].size, r.size);
    EXPECT_NE(setup_data[r.index].dat, nullptr);
    EXPECT_EQ(setup_data[r.index].prop, nullptr);
  }
  // The tune's size is its division word, 32 track lengths and the track data.
  EXPECT_EQ(setup_data[SETUP_TEST_MIDI].type, DAT_MIDI);
  EXPECT_EQ(setup_data[SETUP_TEST_MIDI].prop, nullptr);
  const MIDI* midi = static_cast<const MIDI*>(setup_data[SETUP_TEST_MIDI].dat);
  ASSERT_NE(midi, nullptr);
  long track_bytes = 0;
  for (const auto& track : midi->track) track_bytes += track.len;
  // The fixed part is 2 + 128 = 130 bytes, so a size of 560 leaves 430 bytes of track data. Unused
  // tracks have length 0 and add nothing.
  EXPECT_EQ(setup_data[SETUP_TEST_MIDI].size, 2 + 32 * 4 + track_bytes);
  EXPECT_EQ(setup_data[SETUP_TEST_MIDI].size, 560);

  // The DAT_END entry closes the table, so code that walks it can stop there without knowing the
  // count.
  EXPECT_EQ(setup_data[5].type, DAT_END);
  EXPECT_EQ(setup_data[5].dat, nullptr);
}

TEST(SetupData, BackgroundIsAPictureBetweenBlackBands) {
  BITMAP* picture = static_cast<BITMAP*>(setup_data[SETUP_BACKGROUND].dat);
  ASSERT_EQ(picture->w, 320);
  ASSERT_EQ(picture->h, 200);
  EXPECT_EQ(bitmap_color_depth(picture), 8);

  // Drawn unstretched through the library, as the frame draws it.
  BITMAP* target = create_bitmap_ex(8, 320, 200);
  ASSERT_NE(target, nullptr);
  // Colour 0 is wrong both in the bands and in the picture, so a pixel the blit failed to cover is
  // counted in either place.
  clear_to_color(target, 0);
  blit(picture, target, 0, 0, 0, 0, 320, 200);
  std::set<int> used;
  int outside_bands = 0, outside_picture = 0;
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x++) {
      const int c = getpixel(target, x, y);
      // The bands are rows 0 to 18 and 177 to 199, which leaves 158 rows of picture. Their black
      // is entry 16, not the transparent 0.
      if (y <= 18 || y >= 177) {
        outside_bands += c != 16;
      } else {
        outside_picture += c < 16 || c > 254;
        used.insert(c);
      }
    }
  destroy_bitmap(target);
  EXPECT_EQ(outside_bands, 0);
  EXPECT_EQ(outside_picture, 0);
  EXPECT_GT(used.size(), 100u) << "the picture should be shaded, not a few flat colours";
}

TEST(SetupData, PaletteHoldsTheFixedRampsAndEntries) {
  const RGB* pal = static_cast<const RGB*>(setup_data[SETUP_PALETTE].dat);
  struct entry {
    int index, r, g, b;
  };
  // Entries 1 to 15 run evenly between their two ends: entry 8 has red (45 + 0) / 2 = 22.5, stored
  // as 23. In the grey ramp k is the index less 16, so entry 24 is 63 * 8 / 15 = 33.6, stored as
  // 34.
  const entry fixed[] = {
      {0,   0,  0,  0 },
      {1,   45, 59, 63}, // the font's lightest blue
      {2,   42, 57, 62},
      {8,   23, 43, 54}, // halfway: 22.5 and 42.5 round up
      {14,  3,  28, 46},
      {15,  0,  26, 45},
      {16,  0,  0,  0 }, // the grey ramp: 63 * k / 15, halves up
      {17,  4,  4,  4 },
      {23,  29, 29, 29},
      {24,  34, 34, 34},
      {30,  59, 59, 59},
      {31,  63, 63, 63},
      {249, 0,  0,  0 },
      {255, 48, 48, 48},
  };
  for (const entry& e : fixed) {
    SCOPED_TRACE(e.index);
    EXPECT_EQ(pal[e.index].r, e.r);
    EXPECT_EQ(pal[e.index].g, e.g);
    EXPECT_EQ(pal[e.index].b, e.b);
  }
  for (int i = 16; i <= 31; i++) {
    EXPECT_EQ(pal[i].r, pal[i].g) << i;
    EXPECT_EQ(pal[i].g, pal[i].b) << i;
    // Entry 16 has no grey before it, since 15 is the last of the blues, so the comparison starts
    // at 17.
    if (i > 16) {
      EXPECT_GT(pal[i].r, pal[i - 1].r) << i;
    }
  }
  // These need only be grey, with no order among them. Their neighbours 249 and 255 are fixed in
  // the table above.
  for (int i = 250; i <= 254; i++) {
    EXPECT_EQ(pal[i].r, pal[i].g) << i;
    EXPECT_EQ(pal[i].g, pal[i].b) << i;
  }
  // The library's palette components run from 0 to 63, not to 255.
  for (int i = 0; i < 256; i++) {
    EXPECT_LE(pal[i].r, 63) << i;
    EXPECT_LE(pal[i].g, 63) << i;
    EXPECT_LE(pal[i].b, 63) << i;
  }
}

TEST(SetupData, TestSampleIsAnEightBitMonoSoundAt8000Hz) {
  const SAMPLE* s = static_cast<const SAMPLE*>(setup_data[SETUP_TEST_SAMPLE].dat);
  EXPECT_EQ(s->bits, 8);
  EXPECT_EQ(s->stereo, 0);
  EXPECT_EQ(s->freq, 8000);
  EXPECT_EQ(s->priority, 128);
  EXPECT_EQ(s->len, 26920ul);
  EXPECT_EQ(s->loop_start, 0ul);
  // The loop spans the whole sound, 26920 samples or 3.365 seconds at 8000 Hz, so its last sample
  // is followed directly by its first.
  EXPECT_EQ(s->loop_end, 26920ul);
  // Unsigned samples: silence is 128. The sound is loud, and it starts and ends silent so that
  // neither the start nor a loop clicks.
  const unsigned char* v = static_cast<const unsigned char*>(s->data);
  int peak = 0;
  // The byte is widened to int before the subtraction, so values below 128 give a negative
  // difference and count by their distance.
  for (unsigned long i = 0; i < s->len; i++) peak = std::max(peak, std::abs(v[i] - 128));
  EXPECT_GT(peak, 64);
  // Allows 126 to 130, two steps either side of silence.
  EXPECT_LE(std::abs(v[0] - 128), 2);
  EXPECT_LE(std::abs(v[s->len - 1] - 128), 2);
}

}  // namespace
