// The game's own small files on a real disk, each writer in every row: temporaries of killed
// writers, a symbolic link in the file's place, another process holding the folder's lock, and
// the game going on while the lock of its state folder is held.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "best_result.h"
#include "present/display_choice.h"
#include "present/present_geometry.h"
#include "support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

std::string bytes_of(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void put(const std::string &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::set<std::string> names_in(const std::string &folder) {
  std::set<std::string> names;
  for (const auto &entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// A writer of one small file: writes its text once (lock tried once), 0 when the new file is in
// place; reads it back, 0 when it was read as the programs' own file.
struct small_writer {
  const char *name;  // the file's name in its folder
  std::function<int(const std::string &)> write;
  std::function<int(const std::string &)> read;
  const char *text;  // what write puts there
};

const small_writer WRITERS[] = {
    {"best-result",
     [](const std::string &path) {
       best_result merged;
       char error[BEST_TEXT_SIZE];
       return record_best_result(path.c_str(), {7, 9}, 0, &merged, error, sizeof error);
     }, [](const std::string &path) {
       best_result read;
       char error[BEST_TEXT_SIZE];
       return read_best_result(path.c_str(), &read, error, sizeof error);
     }, "level 7\nsaved 9\n"},
    {"display.cfg",
     [](const std::string &path) {
       std::string error;
       return write_display_choice(path.c_str(), {true, 800, 600, LOOK_SMOOTH}, &error);
     }, [](const std::string &path) {
       display_choice read = {};
       std::string error;
       return read_display_choice(path.c_str(), &read, &error);
     }, nullptr             },
};

class SmallFiles : public ::testing::Test {
 protected:
  scratch_folder scratch{"vell-small-files"};
  std::string folder = scratch.file("vell");
};

TEST_F(SmallFiles, TheNextWriterRemovesTemporariesOfKilledWritersAndNothingElse) {
  for (const small_writer &w : WRITERS) {
    SCOPED_TRACE(w.name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string base = w.name;
    // What writers killed between their temporary and its rename leave.
    const std::set<std::string> leftovers = {"." + base + ".Ab12Cd", "." + base + ".zzzzzz"};
    // Names that only look alike: other files' temporaries and the user's own files.
    const std::set<std::string> others = {".allegro.cfg.Ab12Cd.saving",
                                          "." + base + ".Ab12Cd.saving",
                                          "." + base + ".Ab12C",
                                          "." + base + ".Ab12Cde",
                                          "." + base + ".Ab-2Cd",
                                          base + ".Ab12Cd",
                                          ".other.Ab12Cd"};
    for (const std::string &name : leftovers) put(folder + "/" + name, "cut");
    for (const std::string &name : others) put(folder + "/" + name, "kept");
    ASSERT_EQ(w.write(folder + "/" + base), 0);
    std::set<std::string> expected = others;
    expected.insert(base);
    EXPECT_EQ(names_in(folder), expected);
    for (const std::string &name : others) EXPECT_EQ(bytes_of(folder + "/" + name), "kept") << name;
  }
}

TEST_F(SmallFiles, ASymbolicLinkInTheFilesPlaceIsNotFollowed) {
  for (const small_writer &w : WRITERS) {
    SCOPED_TRACE(w.name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string path = folder + "/" + w.name;
    // A target that would read well as the file: only the link makes it no file of the game's.
    const std::string target = scratch.file(std::string("target-") + w.name);
    ASSERT_EQ(w.write(target), 0);
    const std::string target_bytes = bytes_of(target);
    ASSERT_EQ(w.read(target), 0);
    fs::create_symlink(target, path);
    EXPECT_EQ(w.read(path), -1) << "the link was followed";
    // The write puts a file of its own in the link's place and leaves the target alone.
    ASSERT_EQ(w.write(path), 0);
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_EQ(w.read(path), 0);
    EXPECT_EQ(bytes_of(target), target_bytes);
  }
}

TEST_F(SmallFiles, AnotherProcessHoldingTheFoldersLockIsNotWaitedForWithoutBound) {
  for (const small_writer &w : WRITERS) {
    SCOPED_TRACE(w.name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string path = folder + "/" + w.name;
    put(path, "before");
    // A lock taken through a descriptor of its own stands for any other process's.
    const int holder = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    EXPECT_NE(w.write(path), 0);
    EXPECT_EQ(bytes_of(path), "before");
    close(holder);
    EXPECT_EQ(w.write(path), 0);
    if (w.text) {
      EXPECT_EQ(bytes_of(path), w.text);
    }
  }
}

// The game's side: a game that ends while another process holds the lock goes on at once; its
// result is written when the lock is free again, or told in one line at the end of the run.
TEST_F(SmallFiles, AGameEndingWhileTheLockIsHeldGoesOnAndItsResultIsKeptLaterOrTold) {
  setenv("XDG_STATE_HOME", scratch.path().c_str(), 1);
  fs::create_directories(folder);
  const std::string path = folder + "/best-result";
  put(path, "level 2\nsaved 3\n");
  start_keeping_best_result();
  const int holder = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);

  testing::internal::CaptureStderr();
  end_of_game(5, 1);  // returns at once: the lock is only tried
  keep_best_result();
  end_of_game(4, 8);  // the pending figures take the better of both games
  EXPECT_EQ(bytes_of(path), "level 2\nsaved 3\n");
  EXPECT_EQ(shown_best_result().level, 5);
  EXPECT_EQ(shown_best_result().saved, 8);
  close(holder);
  finish_best_result();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(bytes_of(path), "level 5\nsaved 8\n");

  // Held to the end of the run: one line names the result that was not kept.
  const int keeper = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(flock(keeper, LOCK_EX), 0);
  testing::internal::CaptureStderr();
  end_of_game(9, 1);
  finish_best_result();
  const std::string said = testing::internal::GetCapturedStderr();
  close(keeper);
  // The game's place in the table of best games beside it is told too.
  EXPECT_EQ(said, "vell: " + folder +
                      "/best-games: the best games were not kept with the 1 played meanwhile: "
                      "another program held the lock of its folder\n"
                      "vell: " +
                      path +
                      ": the best result (level 9, 8 saved) was not kept: another program held "
                      "the lock of its folder\n");
  EXPECT_EQ(bytes_of(path), "level 5\nsaved 8\n");
  unsetenv("XDG_STATE_HOME");
}

}  // namespace
