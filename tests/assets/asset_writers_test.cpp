// The generators' shared writers and shapes, read back by the library and checked point by point.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "byte_order.h"
#include "file_bytes.h"
#include "midi_file.h"
#include "shapes.h"
#include "support/file_bytes.h"
#include "support/headless_library.h"
#include "support/scratch_folder.h"
#include "wav_file.h"

namespace fs = std::filesystem;

namespace {

// Checks the byte, MIDI, WAV and shape helpers against bytes written out by hand, the library's
// own loaders and plain geometry. Tests that write files use this fixture, which starts the
// library once for the whole suite and checks before each test that there is a folder to write in.
// The byte order, length and shape tests work in memory and do without it. Fatal assertions come
// before lines that would otherwise use a null pointer or read past the end of the data.
class Writers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(start_library_without_display(8), 0); }
  // A fatal failure here keeps the test body from running, so no test builds its paths from an
  // empty folder name.
  void SetUp() override { ASSERT_FALSE(dir.path().empty()); }
  std::string path(const char *name) const { return dir.file(name); }
  static std::vector<uint8_t> read(const std::string &p) {
    // Plain char may be signed; as uint8_t the bytes compare equal to expected values above 0x7F.
    const std::string bytes = read_bytes(p);
    return {bytes.begin(), bytes.end()};
  }
  scratch_folder dir{"asset_writers"};
};

TEST(ByteOrder, EachWidthInEachOrderKeepsOnlyItsLowBytes) {
  std::vector<uint8_t> out;
  put_le16(out, 0x12345678);
  put_le32(out, 0x12345678);
  put_be16(out, 0x12345678);
  put_be32(out, 0x12345678);
  // The 16-bit writers keep 0x5678 and drop 0x1234. Little-endian output comes first, 78 56 and 78
  // 56 34 12, then the same values with the high byte first.
  const std::vector<uint8_t> want = {0x78, 0x56, 0x78, 0x56, 0x34, 0x12,
                                     0x56, 0x78, 0x12, 0x34, 0x56, 0x78};
  EXPECT_EQ(out, want);
}

// The examples of the Standard MIDI File format, at every change of length.
TEST(MidiVarlen, EncodesSevenBitsAByteMostSignificantFirst) {
  // Every byte but the last has its top bit set. 0x7F still fits in one byte; 0x80 splits into the
  // groups 1 and 0, which gives 81 00. 0x0FFFFFFF fills all 28 bits of four bytes.
  const struct {
    unsigned long value;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {0x00000000, {0x00}                  },
      {0x00000040, {0x40}                  },
      {0x0000007F, {0x7F}                  },
      {0x00000080, {0x81, 0x00}            },
      {0x00002000, {0xC0, 0x00}            },
      {0x00003FFF, {0xFF, 0x7F}            },
      {0x00004000, {0x81, 0x80, 0x00}      },
      {0x001FFFFF, {0xFF, 0xFF, 0x7F}      },
      {0x00200000, {0x81, 0x80, 0x80, 0x00}},
      {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const auto &c : cases) {
    std::vector<uint8_t> out = {0xAA};  // appended after what is there
    put_varlen(out, c.value);
    std::vector<uint8_t> want = {0xAA};
    want.insert(want.end(), c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(out, want) << std::hex << c.value;
  }
}

TEST_F(Writers, MidiFileLoadsWithItsDivisionAndEveryTrackAsWritten) {
  // After a delta of 0 comes the tempo event, 0x07A120 or 500000 microseconds per quarter note,
  // then the end of the track.
  std::vector<uint8_t> conductor = {0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0xFF, 0x2F, 0};
  std::vector<uint8_t> notes = {0, 0x90, 60, 100};
  // 480 is 3 * 128 + 96, so this adds 83 60, a delay of one quarter note at the division used
  // below.
  put_varlen(notes, 480);
  // Running status: 60, 0 has no status byte, so 0x90 still applies, and velocity 0 ends the note.
  notes.insert(notes.end(), {60, 0, 0, 0xFF, 0x2F, 0});
  const std::string file = path("tune.mid");
  ASSERT_EQ(write_midi_file(file.c_str(), 480, {conductor, notes}), 0);

  const std::vector<uint8_t> bytes = read(file);
  // Chunk length 6, format 1, two tracks, and the division 0x01E0, which is 480.
  const std::vector<uint8_t> header = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0x01, 0xE0};
  ASSERT_GE(bytes.size(), header.size());
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 14), header);
  // Each track adds 8 bytes, its "MTrk" tag and a length: 14 + 16 + 11 + 12 = 53.
  EXPECT_EQ(bytes.size(), 14 + 2 * 8 + conductor.size() + notes.size());

  MIDI *midi = load_midi(file.c_str());
  ASSERT_NE(midi, nullptr);
  EXPECT_EQ(midi->divisions, 480);
  const std::vector<uint8_t> *tracks[] = {&conductor, &notes};
  for (int t = 0; t < 2; t++) {
    ASSERT_EQ(midi->track[t].len, static_cast<int>(tracks[t]->size())) << t;
    EXPECT_EQ(std::vector<uint8_t>(midi->track[t].data, midi->track[t].data + midi->track[t].len),
              *tracks[t])
        << t;
  }
  // The library's track array has a fixed size, and slots beyond the file's tracks stay null.
  EXPECT_EQ(midi->track[2].data, nullptr);
  destroy_midi(midi);
}

// The library's own WAV loader must give back the sample that was saved, in both sizes.
TEST_F(Writers, WavFilesLoadBackAsTheSampleSaved) {
  const struct {
    int bits, stereo, freq, len;  // stereo as the library says it: -1
  } cases[] = {
      {8,  0,  8000,  301},
      {16, 0,  22050, 300},
      {16, -1, 44100, 257},
      {8,  -1, 11025, 5  },
  };
  for (const auto &c : cases) {
    SAMPLE *s = create_sample(c.bits, c.stereo, c.freq, c.len);
    ASSERT_NE(s, nullptr);
    // len counts moments in time, so a stereo sample holds two values for each.
    const int values = c.len * (c.stereo ? 2 : 1);
    // The patterns make neighbouring values differ. In 16 bits every odd value is also shifted by
    // half the range, 0 then 0x9003, so swapped channels or bytes would show.
    for (int i = 0; i < values; i++) {
      if (c.bits == 8)
        static_cast<uint8_t *>(s->data)[i] = static_cast<uint8_t>(i * 37);
      else
        static_cast<uint16_t *>(s->data)[i] = static_cast<uint16_t>(i * 4099 + (i & 1) * 0x8000);
    }
    // Every case reuses this file. The last one, 54 bytes, follows one of 1072, so the size check
    // also shows that old contents are cut off.
    const std::string file = path("sound.wav");
    ASSERT_EQ(save_wav(file.c_str(), s), 0);
    SAMPLE *back = load_wav(file.c_str());
    ASSERT_NE(back, nullptr) << c.bits << " bits";
    EXPECT_EQ(back->bits, c.bits);
    EXPECT_EQ(back->stereo, c.stereo);
    EXPECT_EQ(back->freq, c.freq);
    // Fatal, because memcmp below reads the full size from both samples.
    ASSERT_EQ(back->len, static_cast<unsigned long>(c.len));
    const size_t size = static_cast<size_t>(values) * (c.bits / 8);
    EXPECT_EQ(std::memcmp(back->data, s->data, size), 0) << c.bits << " bits";
    EXPECT_EQ(fs::file_size(file), 44 + size);
    destroy_sample(back);
    destroy_sample(s);
  }
}

TEST_F(Writers, WavOfAnotherSampleSizeIsRefusedAndWritesNothing) {
  SAMPLE *s = create_sample(8, 0, 8000, 10);
  ASSERT_NE(s, nullptr);
  // The sample is created with a valid size and altered afterwards, so that only save_wav meets
  // the odd one.
  s->bits = 12;
  const std::string file = path("odd.wav");
  EXPECT_EQ(save_wav(file.c_str(), s), -1);
  // The refusal has to come before the file is opened, or an empty file would be left behind.
  EXPECT_FALSE(fs::exists(file));
  // Restored so that destroy_sample sees the sample as it was created.
  s->bits = 8;
  destroy_sample(s);
  EXPECT_EQ(save_wav(file.c_str(), nullptr), -1);
}

// A file that cannot be opened, and one whose bytes do not reach the disk, both fail.
TEST_F(Writers, EveryFailureToWriteIsReported) {
  const std::vector<uint8_t> bytes(100000, 7);
  EXPECT_EQ(write_bytes(path("missing/folder/file").c_str(), bytes), -1);
  // The path names the folder itself, which cannot be opened as a file.
  EXPECT_EQ(write_bytes(dir.path().c_str(), bytes), -1);
  EXPECT_EQ(write_bytes("/dev/full", bytes), -1);  // opens, but takes no byte
  EXPECT_EQ(write_midi_file(path("missing/tune.mid").c_str(), 96,
                            {
                                {0, 0xFF, 0x2F, 0}
  }),
            -1);
  // The same bytes now go to a good path, which shows that the failures above came from the
  // targets.
  const std::string file = path("whole");
  ASSERT_EQ(write_bytes(file.c_str(), bytes), 0);
  EXPECT_EQ(read(file), bytes);
}

// Points just inside and just outside each edge; boxes take their left and top edges only.
TEST(Shapes, PointsOnEitherSideOfEveryEdge) {
  // The numbers mean different things by kind: a centre, with two radii for the ellipse; left,
  // top, right and bottom for rectangles; two end points for the capsule. The last one is the
  // radius of the circle, corner or capsule.
  const shape circle = {SHAPE_CIRCLE, 10, 10, 0, 0, 5};
  const shape ellipse = {SHAPE_ELLIPSE, 10, 10, 8, 2, 0};
  const shape box = {SHAPE_ROUND_RECT, 2, 3, 12, 9, 0};
  const shape rounded = {SHAPE_ROUND_RECT, 0, 0, 20, 20, 5};
  const shape capsule = {SHAPE_CAPSULE, 0, 0, 10, 0, 2};
  const shape dot = {SHAPE_CAPSULE, 4, 4, 4, 4, 1};  // a segment of no length
  const shape none = {SHAPE_NONE, 0, 0, 100, 100, 100};
  // The diagonal points test the rounding. At 13.6, 13.6 the circle's centre is 5.09 away, just
  // over 5. From the corner centre 5, 5 of the rounded box, 0.5, 0.5 is 6.36 away and 1.5, 1.5 is
  // 4.95. The capsule's -1.5, 1.5 is 2.12 from its end, over 2.
  const struct {
    const shape *s;
    float x, y;
    bool inside;
  } cases[] = {
      {&circle,  15,     10,     true },
      {&circle,  15.01f, 10,     false},
      {&circle,  10,     5,      true },
      {&circle,  13.6f,  13.6f,  false},
      {&ellipse, 17.9f,  10,     true },
      {&ellipse, 10,     12.1f,  false},
      {&ellipse, 10,     11.9f,  true },
      {&box,     2,      3,      true },
      {&box,     11.99f, 8.99f,  true },
      {&box,     12,     5,      false},
      {&box,     5,      9,      false},
      {&box,     1.99f,  5,      false},
      {&rounded, 0.5f,   0.5f,   false},
      {&rounded, 1.5f,   1.5f,   true },
      {&rounded, 19.5f,  10,     true },
      {&rounded, 10,     0,      true },
      {&capsule, 11.9f,  0,      true },
      {&capsule, 12.1f,  0,      false},
      {&capsule, 5,      1.99f,  true },
      {&capsule, 5,      -2.01f, false},
      {&capsule, -1.5f,  1.5f,   false},
      {&dot,     4.9f,   4,      true },
      {&dot,     5.1f,   4,      false},
      {&none,    50,     50,     false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(shape_contains(*c.s, c.x, c.y), c.inside)
        << "kind " << c.s->kind << " at " << c.x << "," << c.y;
}

TEST(Shapes, SamplesSpreadEvenlyOverThePixelAndScaleWithTheUnit) {
  std::vector<float> xs, ys;
  for_each_sample(3, 5, 4, 2.0f, [&](float x, float y) {
    xs.push_back(x);
    ys.push_back(y);
  });
  // Fatal, because the loop below indexes 16 entries.
  ASSERT_EQ(xs.size(), 16u);
  // Samples sit in the middle of each quarter of the pixel, and the unit scales the sum: the first
  // x is (3 + 0.125) * 2 = 6.25.
  const float offsets[] = {0.125f, 0.375f, 0.625f, 0.875f};
  for (int i = 0; i < 16; i++) {
    EXPECT_FLOAT_EQ(xs[i], (3 + offsets[i % 4]) * 2) << i;  // row by row
    EXPECT_FLOAT_EQ(ys[i], (5 + offsets[i / 4]) * 2) << i;
  }
}

// Summed over the pixels, the sampled coverage of a shape is its area.
TEST(Shapes, SampledCoverageAddsUpToTheArea) {
  // All four shapes lie inside the 32 by 32 pixels summed below; one reaching outside would lose
  // area.
  const shape circle = {SHAPE_CIRCLE, 16, 16, 0, 0, 9.3f};
  const shape ellipse = {SHAPE_ELLIPSE, 16, 16, 12.5f, 4.2f, 0};
  const shape rounded = {SHAPE_ROUND_RECT, 3.3f, 4.1f, 27.7f, 20.2f, 4};
  const shape capsule = {SHAPE_CAPSULE, 5, 6, 25, 22, 3};
  // The rounded box is its rectangle less what four corners of radius 4 cut away, 392.84 - 13.73.
  // The capsule is a strip 6 wide plus the two half circles at its ends.
  const struct {
    const shape *s;
    double area;
  } cases[] = {
      {&circle,  M_PI * 9.3 * 9.3             },
      {&ellipse, M_PI * 12.5 * 4.2            },
      {&rounded, 24.4 * 16.1 - (4 - M_PI) * 16},
      {&capsule, 6 * 25.6125 + M_PI * 9       }, // the segment is 25.6125 long
  };
  for (const auto &c : cases) {
    int hits = 0;
    for (int py = 0; py < 32; py++)
      for (int px = 0; px < 32; px++)
        for_each_sample(px, py, 8, 1.0f,
                        [&](float x, float y) { hits += shape_contains(*c.s, x, y) ? 1 : 0; });
    // With 8 by 8 samples a pixel, each hit counts 1/64 of a pixel. The one percent allowed is
    // about 2.7 pixels for the circle's 271.7.
    EXPECT_NEAR(hits / 64.0, c.area, c.area * 0.01) << "kind " << c.s->kind;
  }
}

}  // namespace
