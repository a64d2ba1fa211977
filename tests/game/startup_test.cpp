// Loading the game's datafile: the log line on failure, the layout check, and the built datafile.
#include "startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bitmap_font.h"
#include "fixture.h"
#include "play_rules.h"

namespace {

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs each test in a scratch folder of its own, as the game's working directory.
class LoadGameData : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    start_library_headless();
    set_color_conversion(COLORCONV_TOTAL);
  }
  void SetUp() override {
    char pattern[] = "/tmp/vell-startup.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    ASSERT_EQ(getcwd(previous_, sizeof previous_), previous_);
    ASSERT_EQ(chdir(folder_.c_str()), 0);
  }
  void TearDown() override {
    if (game_data) unload_datafile(game_data);
    game_data = nullptr;
    ASSERT_EQ(chdir(previous_), 0);
    std::filesystem::remove_all(folder_);
  }
  std::string folder_;
  char previous_[4096];
};

TEST_F(LoadGameData, MissingDatafileIsLoggedWithCrLf) {
  EXPECT_EQ(load_game_data(), -1);
  EXPECT_EQ(game_data, nullptr);
  EXPECT_EQ(read_file("log.txt"), "Not dat file.\r\n");
  log_line("second");
  EXPECT_EQ(read_file("log.txt"), "Not dat file.\r\nsecond\r\n");
}

TEST_F(LoadGameData, DatafileOfAnotherLayoutIsRefused) {
  ASSERT_TRUE(std::filesystem::create_directory("vellres"));
  ASSERT_TRUE(std::filesystem::copy_file(WRONG_LAYOUT_DAT, "vellres/vell.dat"));
  DATAFILE *readable = load_datafile("vellres/vell.dat");
  ASSERT_NE(readable, nullptr) << "the fixture is a readable datafile";
  unload_datafile(readable);
  EXPECT_EQ(load_game_data(), -1);
  EXPECT_EQ(game_data, nullptr);
  EXPECT_EQ(read_file("log.txt"), "Not dat file.\r\n");
}

// The library's loader crashes on a datafile cut short; the game refuses it before loading.
TEST_F(LoadGameData, TheBuiltDatafileCutShortIsRefused) {
  const std::string whole = read_file(BUILT_GAME_DIR "/vellres/vell.dat");
  if (whole.empty()) GTEST_SKIP() << "vellres/vell.dat has not been built";
  ASSERT_EQ(mkdir("vellres", 0755), 0);
  for (const size_t size : {size_t{10}, whole.size() / 4, whole.size() / 2, whole.size() - 1}) {
    std::remove("log.txt");
    std::ofstream("vellres/vell.dat", std::ios::binary | std::ios::trunc) << whole.substr(0, size);
    EXPECT_EQ(load_game_data(), -1) << "cut to " << size;
    EXPECT_EQ(game_data, nullptr);
    EXPECT_EQ(read_file("log.txt"), "Not dat file.\r\n") << "cut to " << size;
  }
}

TEST_F(LoadGameData, TheBuiltDatafileLoadsInTheGamesLayout) {
  if (access(BUILT_GAME_DIR "/vellres/vell.dat", R_OK) != 0)
    GTEST_SKIP() << "vellres/vell.dat has not been built";
  ASSERT_EQ(chdir(BUILT_GAME_DIR), 0);
  ASSERT_EQ(load_game_data(), 0);
  EXPECT_NE(access("log.txt", F_OK), 0) << "a good load logs nothing";
  ASSERT_EQ(chdir(folder_.c_str()), 0);

  for (int i = 0; i < DAT_COUNT; ++i) {
    if (DATA_OBJECTS[i].kind != DAT_BITMAP) continue;
    const BITMAP *b = static_cast<BITMAP *>(game_data[i].dat);
    EXPECT_GE(b->w, DATA_OBJECTS[i].w) << i;
    EXPECT_GE(b->h, DATA_OBJECTS[i].h) << i;
    EXPECT_EQ(bitmap_color_depth(const_cast<BITMAP *>(b)), 16) << "converted to the screen's depth";
  }
  EXPECT_EQ(game_font.bitmap, game_data[DAT_GLYPHS].dat);
  EXPECT_EQ(game_font.cell_w, 22);
  EXPECT_EQ(game_font.cell_h, 30);
  for (const bouncer &b : game_play.bouncers) {
    EXPECT_FALSE(b.active);
    EXPECT_EQ(b.sprite, game_data[DAT_BOUNCER_0].dat);
  }
}

}  // namespace
