// Loading the game's datafile: the log line on failure, the layout check, and the built datafile.
#include "startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bitmap_font.h"
#include "play_rules.h"
#include "support/file_bytes.h"
#include "support/headless_library.h"
#include "support/scratch_folder.h"

namespace {

// The records the datafile's load resets.
play_state play;

// Runs each test in a scratch folder of its own, as the game's working directory.
class LoadGameData : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(start_library_without_display(16), 0);
    // With total conversion the library turns bitmaps to the current colour depth as a datafile is
    // loaded, here the 16 bits set above; the depth check in the last test rests on it.
    set_color_conversion(COLORCONV_TOTAL);
  }
  // Relative names such as log.txt and vellres/vell.dat resolve inside this test's own folder from
  // here on.
  void SetUp() override { ASSERT_EQ(folder_.enter(), 0); }
  void TearDown() override {
    // A test that loaded data leaves it to be freed here; the null afterwards keeps the next
    // test's check for a refused load from seeing an old pointer.
    if (game_data) unload_datafile(game_data);
    game_data = nullptr;
    ASSERT_EQ(folder_.leave(), 0);
  }
  scratch_folder folder_{"vell-startup"};
};

TEST_F(LoadGameData, MissingDatafileIsLoggedWithCrLf) {
  EXPECT_EQ(load_game_data(&play), -1);
  EXPECT_EQ(game_data, nullptr);
  EXPECT_EQ(read_bytes("log.txt"), "Not dat file.\r\n");
  // A second line is appended, not written over the first.
  log_line("second");
  EXPECT_EQ(read_bytes("log.txt"), "Not dat file.\r\nsecond\r\n");
}

TEST_F(LoadGameData, DatafileOfAnotherLayoutIsRefused) {
  ASSERT_TRUE(std::filesystem::create_directory("vellres"));
  ASSERT_TRUE(std::filesystem::copy_file(WRONG_LAYOUT_DAT, "vellres/vell.dat"));
  // The library itself can read this file, so the refusal below comes from the game's own check
  // and not from a failed read.
  DATAFILE *readable = load_datafile("vellres/vell.dat");
  ASSERT_NE(readable, nullptr) << "the fixture is a readable datafile";
  unload_datafile(readable);
  EXPECT_EQ(load_game_data(&play), -1);
  EXPECT_EQ(game_data, nullptr);
  EXPECT_EQ(read_bytes("log.txt"), "Not dat file.\r\n");
}

// The library's loader crashes on a datafile cut short; the game refuses it before loading.
TEST_F(LoadGameData, TheBuiltDatafileCutShortIsRefused) {
  const std::string whole = read_bytes(BUILT_GAME_DIR "/vellres/vell.dat");
  if (whole.empty()) GTEST_SKIP() << "vellres/vell.dat has not been built";
  ASSERT_EQ(mkdir("vellres", 0755), 0);
  for (const size_t size : {size_t{10}, whole.size() / 4, whole.size() / 2, whole.size() - 1}) {
    // The log is appended to, so without this the second size would find two lines where one is
    // expected.
    std::remove("log.txt");
    ASSERT_EQ(write_bytes("vellres/vell.dat", whole.substr(0, size)), 0);
    EXPECT_EQ(load_game_data(&play), -1) << "cut to " << size;
    EXPECT_EQ(game_data, nullptr);
    EXPECT_EQ(read_bytes("log.txt"), "Not dat file.\r\n") << "cut to " << size;
  }
}

TEST_F(LoadGameData, TheBuiltDatafileLoadsInTheGamesLayout) {
  if (access(BUILT_GAME_DIR "/vellres/vell.dat", R_OK) != 0)
    GTEST_SKIP() << "vellres/vell.dat has not been built";
  // The load looks for vellres/vell.dat under the working directory, and the log check below must
  // run before the way back.
  ASSERT_EQ(chdir(BUILT_GAME_DIR), 0);
  ASSERT_EQ(load_game_data(&play), 0);
  EXPECT_NE(access("log.txt", F_OK), 0) << "a good load logs nothing";
  ASSERT_EQ(chdir(folder_.path().c_str()), 0);

  for (int i = 0; i < DAT_COUNT; ++i) {
    // Only a bitmap object's dat may be read as a BITMAP.
    if (DATA_OBJECTS[i].kind != DAT_BITMAP) continue;
    const BITMAP *b = static_cast<BITMAP *>(game_data[i].dat);
    EXPECT_GE(b->w, DATA_OBJECTS[i].w) << i;
    EXPECT_GE(b->h, DATA_OBJECTS[i].h) << i;
    EXPECT_EQ(bitmap_color_depth(const_cast<BITMAP *>(b)), 16) << "converted to the screen's depth";
  }
  // Same pointer, not a copy: the font is usable only while the datafile stays loaded.
  EXPECT_EQ(game_font.bitmap, game_data[DAT_GLYPHS].dat);
  EXPECT_EQ(game_font.cell_w, 22);
  EXPECT_EQ(game_font.cell_h, 30);
  for (const bouncer &b : play.bouncers) {
    EXPECT_FALSE(b.active);
    EXPECT_EQ(b.sprite, game_data[DAT_BOUNCER_0].dat);
  }
}

}  // namespace
