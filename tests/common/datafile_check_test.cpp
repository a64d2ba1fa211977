// The datafile check on files made by the library's dat tool: whole, cut short, and with one
// field edited as a disk error or a bad download would; every file it accepts loads.
#include "datafile_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "input/locale_page.h"
#include "input_file.h"
#include "startup.h"
#include "support/file_bytes.h"
#include "support/headless_library.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

std::string big_endian(uint32_t value, int width) {
  std::string bytes;
  for (int i = width - 1; i >= 0; --i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
  return bytes;
}

// A MIDI file of two tracks: a tempo and an end, then one note and an end.
std::string midi_file() {
  const std::string tempo("\x00\xff\x51\x03\x07\xa1\x20\x00\xff\x2f\x00", 11);
  const std::string note("\x00\x90\x3c\x40\x60\x80\x3c\x40\x00\xff\x2f\x00", 12);
  return std::string("MThd\0\0\0\6\0\1\0\2\0\x60", 14) + "MTrk" + big_endian(11, 4) + tempo +
         "MTrk" + big_endian(12, 4) + note;
}

// A WAV file of five 8-bit stereo frames at 11025 Hz.
std::string wav_file() {
  std::string pcm = "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a";
  auto little = [](uint32_t v, int width) {
    std::string b;
    for (int i = 0; i < width; ++i) b += static_cast<char>(v >> (8 * i) & 0xFF);
    return b;
  };
  return "RIFF" + little(36 + pcm.size(), 4) + "WAVEfmt " + little(16, 4) + little(1, 2) +
         little(2, 2) + little(11025, 4) + little(22050, 4) + little(2, 2) + little(8, 2) + "data" +
         little(pcm.size(), 4) + pcm;
}

// The objects load_datafile gives for a file: their kinds and sizes, or nothing.
struct loaded {
  bool ok;
  std::vector<int> types;
  std::vector<long> sizes;
};

loaded load_for_real(const fs::path &file) {
  DATAFILE *data = load_datafile(file.c_str());
  if (!data) return {false, {}, {}};
  loaded result{true, {}, {}};
  for (DATAFILE *object = data; object->type != DAT_END; ++object) {
    result.types.push_back(object->type);
    result.sizes.push_back(object->type == DAT_DATA ? object->size : 0);
  }
  unload_datafile(data);
  return result;
}

// The object count of the outermost file, read through the library's packfile layer.
size_t declared_count(const fs::path &file) {
  PACKFILE *f = pack_fopen(file.c_str(), F_READ_PACKED);
  if (!f) return 0;
  pack_mgetl(f);
  const long count = pack_mgetl(f);
  pack_fclose(f);
  return static_cast<size_t>(count);
}

// Rules for any small file, and for one whose first object must be a bitmap.
const datafile_rules ANY_SMALL = {nullptr, 0, 800, 600, true, DATAFILE_SIZE_CAP};
const int ONE_BITMAP[] = {DAT_BITMAP};
const datafile_rules GAME_LIKE = {ONE_BITMAP, 1, 800, 600, true, DATAFILE_SIZE_CAP};

// One scratch folder for the suite, holding the tool's files every test starts from:
//   text0/1/2.dat  two DATA objects, compression none, per object, whole file
//   bmpN.dat       one 8x4 bitmap at N bits per pixel (8, 15, 16, 24, 32), alpha.dat with alpha
//   big.dat        one 800x600 bitmap; wave.dat one sample; tune.dat one MIDI tune
//   font.dat       a font; nestN.dat the text nested N datafiles deep
//   long.dat       one DATA object above the locale files' bound
//   infoN.dat      text0/1/2.dat as the tool writes them by default, with its hidden info object
//                  ("GrabberInfo") and the properties it adds (dates, original file names)
class DatafileCheck : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(start_library_without_display(16), 0);
    folder_ = make_scratch_folder("vell-datcheck");
    ASSERT_FALSE(folder_.empty());
    ASSERT_EQ(write_bytes(path("a.txt"), "hello hello hello hello world\n"), 0);
    ASSERT_EQ(write_bytes(path("b.txt"), std::string(300, 'b') + "the second object\n"), 0);
    ASSERT_EQ(write_bytes(path("long.txt"), std::string(LOCALE_TEXT_SIZE + 1, 'x')), 0);
    ASSERT_EQ(write_bytes(path("tune.mid"), midi_file()), 0);
    ASSERT_EQ(write_bytes(path("wave.wav"), wav_file()), 0);
    BITMAP *picture = create_bitmap_ex(24, 8, 4);
    clear_to_color(picture, makecol24(200, 40, 40));
    save_bitmap(path("pic.bmp").c_str(), picture, nullptr);
    destroy_bitmap(picture);
    picture = create_bitmap_ex(24, 800, 600);
    clear_to_color(picture, makecol24(20, 40, 200));
    save_bitmap(path("wide.bmp").c_str(), picture, nullptr);
    destroy_bitmap(picture);
    picture = create_bitmap_ex(32, 4, 2);
    clear_to_color(picture, makeacol32(1, 2, 3, 128));
    save_bitmap(path("alpha.tga").c_str(), picture, nullptr);
    destroy_bitmap(picture);

    for (int c = 0; c <= 2; ++c) {
      tool("-a -t DATA -s1 -c" + std::to_string(c) + " text" + std::to_string(c) +
           ".dat a.txt b.txt");
      tool("-a -t DATA -c" + std::to_string(c) + " info" + std::to_string(c) + ".dat a.txt b.txt");
    }
    for (int bits : {8, 15, 16, 24, 32})
      tool("-a -t BMP -s1 -c0 -bpp " + std::to_string(bits) + " bmp" + std::to_string(bits) +
           ".dat pic.bmp");
    tool("-a -t BMP -s1 -c0 alpha.dat alpha.tga");
    tool("-a -t BMP -s1 -c0 -bpp 24 big.dat wide.bmp");
    tool("-a -s1 -c0 wave.dat wave.wav");
    tool("-a -s1 -c0 tune.dat tune.mid");
    tool("-a -t FONT -s1 -c0 font.dat pic.bmp");
    tool("-a -t DATA -s1 -c0 long.dat long.txt");
    tool("-a -t DATA -s1 -c0 nest0.dat a.txt");
    for (int depth = 1; depth <= 5; ++depth)
      tool("-a -s1 -c0 nest" + std::to_string(depth) + ".dat nest" + std::to_string(depth - 1) +
           ".dat");
  }
  static void TearDownTestSuite() { remove_scratch_folder(folder_); }

  static void tool(const std::string &arguments) {
    const std::string command = "cd " + folder_ + " && " DAT_TOOL " " + arguments + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  static fs::path path(const std::string &name) { return fs::path(folder_) / name; }
  static inline std::string folder_;
};

struct accepted_case {
  const char *file;
  const datafile_rules *rules;
};

// Files the tool makes, each accepted and loaded by the library with the objects the check saw.
TEST_F(DatafileCheck, ToolMadeFilesAreAcceptedAndLoad) {
  const datafile_rules locale = LOCALE_DATA_RULES;
  const accepted_case cases[] = {
      {"text0.dat", &locale   },
      {"text1.dat", &locale   },
      {"text2.dat", &locale   },
      {"info0.dat", &locale   },
      {"info1.dat", &locale   },
      {"info2.dat", &locale   },
      {"bmp8.dat",  &GAME_LIKE},
      {"bmp15.dat", &GAME_LIKE},
      {"bmp16.dat", &GAME_LIKE},
      {"bmp24.dat", &GAME_LIKE},
      {"bmp32.dat", &GAME_LIKE},
      {"alpha.dat", &GAME_LIKE},
      {"big.dat",   &GAME_LIKE},
      {"wave.dat",  &ANY_SMALL},
      {"tune.dat",  &ANY_SMALL},
      {"nest4.dat", &locale   },
  };
  for (const accepted_case &c : cases) {
    EXPECT_EQ(check_datafile(path(c.file).c_str(), *c.rules), DATAFILE_LOADABLE) << c.file;
    EXPECT_TRUE(load_for_real(path(c.file)).ok) << c.file;
  }
  // The tool's default files really hold its info object, after the two texts.
  for (const char *file : {"info0.dat", "info1.dat", "info2.dat"})
    EXPECT_EQ(load_for_real(path(file)).types,
              (std::vector<int>{DAT_DATA, DAT_DATA, DAT_ID('i', 'n', 'f', 'o')}))
        << file;
}

// The project's own files rewritten whole by the tool, compressed or not, as a player would
// rewrite them: the tool adds its info object and keeps the order of the objects.
TEST_F(DatafileCheck, ShippedFilesRewrittenByTheToolAreAccepted) {
  const fs::path dist = BUILT_GAME_DIR;
  struct rewrite {
    const char *file;
    const char *compression;
    const datafile_rules *rules;
  };
  const datafile_rules locale = LOCALE_DATA_RULES;
  const rewrite cases[] = {
      {"vellres/vell.dat", "-c0", &GAME_DATA_RULES},
      {"vellres/vell.dat", "-c1", &GAME_DATA_RULES},
      {"keyboard.dat",     "-c1", &locale         },
      {"keyboard.dat",     "-c0", &locale         },
      {"language.dat",     "-c1", &locale         },
      {"language.dat",     "-c2", &locale         },
  };
  for (const rewrite &c : cases) {
    const std::string copy = std::string("rewritten ") + c.compression + ".dat";
    fs::copy_file(dist / c.file, path(copy), fs::copy_options::overwrite_existing);
    tool(std::string(c.compression) + " -w '" + copy + "'");
    const loaded original = load_for_real(dist / c.file);
    const loaded rewritten = load_for_real(path(copy));
    ASSERT_TRUE(rewritten.ok) << c.file << " " << c.compression;
    ASSERT_EQ(rewritten.types.size(), original.types.size() + 1) << "no info object added";
    EXPECT_EQ(check_datafile(path(copy).c_str(), *c.rules), DATAFILE_LOADABLE)
        << c.file << " " << c.compression;
  }
}

// The project's own files, as the build makes them, under the rules of the program that reads
// them.
TEST_F(DatafileCheck, ShippedFilesAreAccepted) {
  const fs::path dist = BUILT_GAME_DIR;
  EXPECT_EQ(check_datafile((dist / "vellres/vell.dat").c_str(), GAME_DATA_RULES),
            DATAFILE_LOADABLE);
  EXPECT_EQ(check_datafile((dist / "keyboard.dat").c_str(), LOCALE_DATA_RULES), DATAFILE_LOADABLE);
  EXPECT_EQ(check_datafile((dist / "language.dat").c_str(), LOCALE_DATA_RULES), DATAFILE_LOADABLE);
}

// One edit of a tool-made file: width bytes (big-endian) at offset bytes after the first
// occurrence of tag ("" for the start of the file), set to value or, when add, increased by it.
struct edit {
  const char *tag;
  int offset;
  int width;
  int64_t value;
  bool add;
};

struct refusal_case {
  const char *name;
  const char *file;
  const datafile_rules *rules;
  edit edits[2];
  int expected;
};

std::string apply_edit(std::string bytes, const edit &e) {
  const size_t at = std::string(e.tag).empty() ? 0 : bytes.find(e.tag);
  if (at == std::string::npos) return "";
  const size_t where = at + e.offset;
  uint64_t value = static_cast<uint64_t>(e.value);
  if (e.add) {
    uint64_t old = 0;
    for (int i = 0; i < e.width; ++i) old = old << 8 | static_cast<unsigned char>(bytes[where + i]);
    value += old;
  }
  bytes.replace(where, e.width, big_endian(static_cast<uint32_t>(value), e.width));
  return bytes;
}

const datafile_rules LOCALE = LOCALE_DATA_RULES;
const int ONE_SAMPLE[] = {DAT_SAMPLE};
const datafile_rules SAMPLE_FIRST = {ONE_SAMPLE, 1, 800, 600, true, DATAFILE_SIZE_CAP};

// After a chunk's tag: +4 its stored size, +8 its unpacked size, +12 its first byte. A bitmap's
// depth, width and height are words at +12, +14, +16; a sample's bits, rate and length at +12,
// +14, +16; a tune's division at +12 and its first track's length at +14, that track's tempo at
// +22 and the type of its end event at +27.
// clang-format off
const refusal_case REFUSALS[] = {
  // name                                         file         rules          edits                                                                   expected
  {"bitmap depth 24 made 25 (one byte)",         "bmp24.dat", &GAME_LIKE,    {{"BMP ", 13, 1, 25, false}},                                           DATAFILE_BAD_BITMAP},
  {"bitmap depth 24 made 23",                    "bmp24.dat", &GAME_LIKE,    {{"BMP ", 12, 2, 23, false}},                                           DATAFILE_BAD_BITMAP},
  {"bitmap depth 0",                             "bmp8.dat",  &GAME_LIKE,    {{"BMP ", 12, 2, 0, false}},                                            DATAFILE_BAD_BITMAP},
  {"bitmap width 0",                             "bmp24.dat", &GAME_LIKE,    {{"BMP ", 14, 2, 0, false}},                                            DATAFILE_BAD_BITMAP},
  {"bitmap height negative",                     "bmp24.dat", &GAME_LIKE,    {{"BMP ", 16, 2, 0xFFFF, false}},                                       DATAFILE_BAD_BITMAP},
  {"bitmap wider than the screen",               "big.dat",   &GAME_LIKE,    {{"BMP ", 14, 2, 801, false}},                                          DATAFILE_BAD_BITMAP},
  {"bitmap larger than its chunk",               "bmp24.dat", &GAME_LIKE,    {{"BMP ", 16, 2, 5, false}},                                            DATAFILE_BAD_BITMAP},
  {"bitmap in a locale file",                    "bmp24.dat", &LOCALE,       {},                                                                     DATAFILE_BAD_KIND},
  {"bitmap where a sample belongs",              "bmp24.dat", &SAMPLE_FIRST, {},                                                                     DATAFILE_BAD_KIND},
  {"stored chunk, unpacked larger than stored",  "bmp24.dat", &GAME_LIKE,    {{"BMP ", 8, 4, 100, true}},                                            DATAFILE_BAD_CHUNK},
  {"stored chunk, unpacked smaller than stored", "text0.dat", &LOCALE,       {{"DATA", 8, 4, -4, true}},                                             DATAFILE_BAD_CHUNK},
  {"stored chunk of negative size",              "text0.dat", &LOCALE,       {{"DATA", 4, 4, -5, false}},                                            DATAFILE_BAD_CHUNK},
  {"stored size negative, unpacked 1.5 GB",      "text0.dat", &ANY_SMALL,    {{"DATA", 4, 4, 0xA0000000, false}, {"DATA", 8, 4, 0x60000000, false}}, DATAFILE_BAD_CHUNK},
  {"chunk of 2 GB, both sizes agreeing",         "text0.dat", &ANY_SMALL,    {{"DATA", 4, 4, 0x7FFFFFF0, false}, {"DATA", 8, 4, 0x7FFFFFF0, false}}, DATAFILE_TOO_LARGE},
  {"chunk larger than the file holds",           "text0.dat", &ANY_SMALL,    {{"DATA", 4, 4, 400, true}, {"DATA", 8, 4, 400, true}},                 DATAFILE_CUT_SHORT},
  {"packed chunk, unpacked larger",              "text1.dat", &LOCALE,       {{"DATA", 8, 4, -4000, true}},                                          DATAFILE_CUT_SHORT},
  {"packed chunk, stored size too large",        "text1.dat", &LOCALE,       {{"DATA", 4, 4, 4, true}},                                              DATAFILE_BAD_CHUNK},
  {"packed chunk, stored size too small",        "text1.dat", &LOCALE,       {{"DATA", 4, 4, -4, true}},                                             DATAFILE_BAD_CHUNK},
  {"packed chunk of 2 GB",                       "text1.dat", &ANY_SMALL,    {{"DATA", 8, 4, 0x80000010, false}},                                    DATAFILE_TOO_LARGE},
  {"sample of 12 bits",                          "wave.dat",  &ANY_SMALL,    {{"SAMP", 12, 2, 12, false}},                                           DATAFILE_BAD_SAMPLE},
  {"sample of 32 bits, stereo",                  "wave.dat",  &ANY_SMALL,    {{"SAMP", 12, 2, 0xFFE0, false}},                                       DATAFILE_BAD_SAMPLE},
  {"sample rate 0",                              "wave.dat",  &ANY_SMALL,    {{"SAMP", 14, 2, 0, false}},                                            DATAFILE_BAD_SAMPLE},
  {"sample longer than its chunk",               "wave.dat",  &ANY_SMALL,    {{"SAMP", 16, 4, 6, false}},                                            DATAFILE_BAD_SAMPLE},
  {"sample of 2 G frames",                       "wave.dat",  &ANY_SMALL,    {{"SAMP", 16, 4, 0x7FFFFFFF, false}},                                   DATAFILE_BAD_SAMPLE},
  {"sample of no frames",                        "wave.dat",  &ANY_SMALL,    {{"SAMP", 16, 4, 0, false}},                                            DATAFILE_BAD_SAMPLE},
  {"sample in a locale file",                    "wave.dat",  &LOCALE,       {},                                                                     DATAFILE_BAD_KIND},
  {"MIDI division 0",                            "tune.dat",  &ANY_SMALL,    {{"MIDI", 12, 2, 0, false}},                                            DATAFILE_BAD_MIDI},
  {"MIDI division negative",                     "tune.dat",  &ANY_SMALL,    {{"MIDI", 12, 2, 0x8000, false}},                                       DATAFILE_BAD_MIDI},
  {"MIDI track length 2 GB",                     "tune.dat",  &ANY_SMALL,    {{"MIDI", 14, 4, 0x7FFFFFFF, false}},                                   DATAFILE_BAD_MIDI},
  {"MIDI track length negative",                 "tune.dat",  &ANY_SMALL,    {{"MIDI", 14, 4, 0xFFFFFFF0, false}},                                   DATAFILE_BAD_MIDI},
  {"MIDI tempo 0",                               "tune.dat",  &ANY_SMALL,    {{"MIDI", 22, 3, 0, false}},                                            DATAFILE_BAD_MIDI},
  {"MIDI track without its end",                 "tune.dat",  &ANY_SMALL,    {{"MIDI", 27, 1, 0x01, false}},                                         DATAFILE_BAD_MIDI},
  {"MIDI track cut inside an event",             "tune.dat",  &ANY_SMALL,    {{"MIDI", 14, 4, 5, false}},                                            DATAFILE_BAD_MIDI},
  {"MIDI in a locale file",                      "tune.dat",  &LOCALE,       {},                                                                     DATAFILE_BAD_KIND},
  {"object count 2 G",                           "text0.dat", &LOCALE,       {{"", 8, 4, 0x7FFFFFFF, false}},                                        DATAFILE_TOO_LARGE},
  {"object count negative",                      "text0.dat", &LOCALE,       {{"", 8, 4, 0xFFFFFFFF, false}},                                        DATAFILE_BAD_CHUNK},
  {"one object more than the file holds",        "text0.dat", &LOCALE,       {{"", 8, 4, 3, false}},                                                 DATAFILE_CUT_SHORT},
  {"property of 2 GB",                           "text0.dat", &LOCALE,       {{"prop", 8, 4, 0x7FFFFFF0, false}},                                    DATAFILE_TOO_LARGE},
  {"property size negative",                     "text0.dat", &LOCALE,       {{"prop", 8, 4, 0xFFFFFFFE, false}},                                    DATAFILE_BAD_CHUNK},
  {"property of the end's id",                   "text0.dat", &LOCALE,       {{"prop", 4, 4, 0xFFFFFFFF, false}},                                    DATAFILE_BAD_PROPERTY},
  {"object of the end marker's type",            "text0.dat", &LOCALE,       {{"DATA", 0, 4, 0xFFFFFFFF, false}},                                    DATAFILE_BAD_KIND},
  {"object of an unknown type",                  "text0.dat", &LOCALE,       {{"DATA", 0, 4, 0x4A554E4B, false}},                                    DATAFILE_BAD_KIND},
  {"font",                                       "font.dat",  &ANY_SMALL,    {},                                                                     DATAFILE_BAD_KIND},
  {"text above the locale bound",                "long.dat",  &LOCALE,       {},                                                                     DATAFILE_BAD_TEXT},
  {"datafiles nested five deep",                 "nest5.dat", &LOCALE,       {},                                                                     DATAFILE_TOO_DEEP},
  {"not a datafile: magic changed",              "text0.dat", &LOCALE,       {{"", 4, 1, 'B', false}},                                               DATAFILE_NOT_DATAFILE},
  {"info object of 2 GB",                        "info0.dat", &LOCALE,       {{"info", 4, 4, 0x7FFFFFF0, false}, {"info", 8, 4, 0x7FFFFFF0, false}}, DATAFILE_TOO_LARGE},
  {"info object larger than the file holds",     "info0.dat", &LOCALE,       {{"info", 4, 4, 1, true}, {"info", 8, 4, 1, true}},                     DATAFILE_CUT_SHORT},
  {"info object where a text belongs",           "info0.dat", &GAME_LIKE,    {},                                                                     DATAFILE_BAD_KIND},
};
// clang-format on

TEST_F(DatafileCheck, EditedFilesAreRefusedWithTheirReason) {
  for (const refusal_case &c : REFUSALS) {
    std::string bytes = read_bytes(path(c.file));
    for (const edit &e : c.edits)
      if (e.tag) bytes = apply_edit(bytes, e);
    ASSERT_FALSE(bytes.empty()) << c.name;
    ASSERT_EQ(write_bytes(path("edited.dat"), bytes), 0);
    EXPECT_EQ(check_datafile(path("edited.dat").c_str(), *c.rules), c.expected) << c.name;
  }
}

// Every cut of every tool-made file, each compression, is refused; none claims to be loadable.
TEST_F(DatafileCheck, EveryTruncationIsRefused) {
  for (const char *file :
       {"text0.dat", "text1.dat", "text2.dat", "bmp16.dat", "wave.dat", "tune.dat", "nest2.dat"}) {
    const std::string whole = read_bytes(path(file));
    for (size_t size = 0; size < whole.size(); ++size) {
      ASSERT_EQ(write_bytes(path("cut.dat"), whole.substr(0, size)), 0);
      EXPECT_NE(check_datafile(path("cut.dat").c_str(), ANY_SMALL), DATAFILE_LOADABLE)
          << file << " cut to " << size << " of " << whole.size() << " bytes";
    }
  }
}

// Every single byte of the files changed in three ways: whatever the check accepts, the library
// loads, with the objects it saw. Files it refuses are never given to the library.
TEST_F(DatafileCheck, WhatIsAcceptedAfterAByteChangeLoadsTheSame) {
  int accepted = 0, refused = 0;
  for (const char *file :
       {"text0.dat", "text1.dat", "text2.dat", "bmp16.dat", "wave.dat", "tune.dat", "nest1.dat"}) {
    const std::string whole = read_bytes(path(file));
    const loaded original = load_for_real(path(file));
    ASSERT_TRUE(original.ok) << file;
    for (size_t at = 0; at < whole.size(); ++at) {
      for (int change : {0x01, 0x80, 0xFF}) {
        std::string bytes = whole;
        bytes[at] = static_cast<char>(bytes[at] ^ change);
        ASSERT_EQ(write_bytes(path("flipped.dat"), bytes), 0);
        if (check_datafile(path("flipped.dat").c_str(), ANY_SMALL) != DATAFILE_LOADABLE) {
          refused++;
          continue;
        }
        accepted++;
        const loaded now = load_for_real(path("flipped.dat"));
        EXPECT_TRUE(now.ok) << file << " byte " << at << " ^ " << change;
        EXPECT_EQ(now.types.size(), declared_count(path("flipped.dat")))
            << file << " byte " << at << " ^ " << change;
      }
    }
  }
  // Both answers come up: changes inside pixels, samples or texts are harmless.
  EXPECT_GT(accepted, 0);
  EXPECT_GT(refused, 0);
}

TEST_F(DatafileCheck, FilesOfOtherKindsAreRefused) {
  ASSERT_EQ(write_bytes(path("empty.dat"), ""), 0);
  EXPECT_EQ(check_datafile(path("empty.dat").c_str(), ANY_SMALL), DATAFILE_NOT_DATAFILE);
  EXPECT_EQ(check_datafile(path("pic.bmp").c_str(), ANY_SMALL), DATAFILE_NOT_DATAFILE);

  // Random bytes, alone and behind a valid plain header, where they read as huge or negative
  // counts and sizes.
  std::mt19937 random(20261221);
  for (int round = 0; round < 200; ++round) {
    std::string noise(16 + round * 8, '\0');
    for (char &byte : noise) byte = static_cast<char>(random());
    ASSERT_EQ(write_bytes(path("noise.dat"), noise), 0);
    EXPECT_NE(check_datafile(path("noise.dat").c_str(), ANY_SMALL), DATAFILE_LOADABLE);
    ASSERT_EQ(write_bytes(path("noise.dat"), std::string("slh.ALL.", 8) + noise), 0);
    EXPECT_NE(check_datafile(path("noise.dat").c_str(), ANY_SMALL), DATAFILE_LOADABLE);
  }
}

// What is no regular file of at most DATAFILE_SIZE_CAP bytes is never read: a FIFO would hold the
// library's open for ever (the alarm fails the test if it does). Each refusal reads as one text.
TEST_F(DatafileCheck, OnlyRegularFilesWithinTheCapAreOpened) {
  ASSERT_EQ(mkfifo(path("fifo.dat").c_str(), 0644), 0);
  fs::create_directory(path("folder.dat"));
  // A good datafile with one byte too many, as a sparse file.
  ASSERT_EQ(write_bytes(path("sparse.dat"), read_bytes(path("text0.dat"))), 0);
  fs::resize_file(path("sparse.dat"), DATAFILE_SIZE_CAP + 1);
  struct refused {
    const char *file;
    int error;
    const char *text;
  };
  const refused cases[] = {
      {"fifo.dat",    INPUT_NOT_REGULAR, "not a regular file"},
      {"folder.dat",  INPUT_NOT_REGULAR, "not a regular file"},
      {"sparse.dat",  INPUT_TOO_LARGE,   "larger than 64 MB" },
      {"missing.dat", ENOENT,            nullptr             },
  };
  alarm(20);
  for (const refused &c : cases) {
    int error = 0;
    EXPECT_EQ(check_datafile(path(c.file).c_str(), ANY_SMALL, &error), DATAFILE_NOT_OPENED)
        << c.file;
    EXPECT_EQ(error, c.error) << c.file;
    char problem[128] = "";
    EXPECT_EQ(load_checked_datafile(path(c.file).c_str(), ANY_SMALL, problem, sizeof problem),
              nullptr);
    EXPECT_STREQ(problem, c.text ? c.text : std::strerror(ENOENT)) << c.file;
  }
  alarm(0);

  // The check's other refusals have texts of their own; an accepted file loads.
  char problem[128] = "";
  ASSERT_EQ(write_bytes(path("cut.dat"), read_bytes(path("text0.dat")).substr(0, 40)), 0);
  EXPECT_EQ(load_checked_datafile(path("cut.dat").c_str(), ANY_SMALL, problem, sizeof problem),
            nullptr);
  EXPECT_STREQ(problem, "damaged: cut short");
  EXPECT_STREQ(datafile_problem(DATAFILE_BAD_KIND, 0),
               "an object of a kind that does not belong there");
  DATAFILE *data =
      load_checked_datafile(path("info1.dat").c_str(), LOCALE, problem, sizeof problem);
  ASSERT_NE(data, nullptr) << problem;
  EXPECT_EQ(data[0].size, 30);
  unload_datafile(data);
}

}  // namespace
