// The best result's file on a real disk: a new record, no record, damaged and hostile files, a
// folder that cannot be written, and games that end at the same time in several processes.
#include "best_result.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps carriage returns and NUL bytes as they are on disk. A file that cannot be
// opened gives an empty string, so a missing file shows up in a comparison as empty contents, not
// as an error of its own.
std::string file_bytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Replaces whatever the file held. The temporary stream is closed at the end of the statement, so
// the bytes can be read back as soon as this returns. The folder must already exist, since a
// stream does not make one.
void write_bytes(const std::string &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Tells a replaced file from an untouched one: a new file renamed over the old one brings its own
// inode number, even when the bytes are equal. A failed stat gives 0.
ino_t inode_of(const std::string &path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Runs body in a child process, as the user nobody when the test runs as root (root may write
// into any folder); the child's exit status is 0 when body returned true.
bool in_child_as_nobody(const std::function<bool()> &body) {
  const pid_t child = fork();
  if (child == 0) {
    // The group has to go first, because a process that has given up root may no longer change its
    // group. A failure here exits with 2, which the parent reads as false, like a body that
    // returned false.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    // _exit skips the exit handlers and stream buffers copied from the parent, which would
    // otherwise run and be flushed a second time.
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal counts as false too.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class BestResult : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = make_scratch_folder("vell-best");
    ASSERT_FALSE(folder.empty());
    path = folder + "/state/vell/best-result";
  }
  void TearDown() override {
    if (folder.empty()) return;
    fs::permissions(folder, fs::perms::owner_all);
    remove_scratch_folder(folder);
  }
  best_result record(best_result game, int expected_status = 0) {
    best_result merged = {-1, -1};
    char error[BEST_TEXT_SIZE] = "";
    EXPECT_EQ(record_best_result(path.c_str(), game, 0, &merged, error, sizeof error),
              expected_status)
        << error;
    return merged;
  }
  std::string folder;
  std::string path;
};

TEST_F(BestResult, PathFollowsXdgStateHomeThenHome) {
  // An empty or relative XDG_STATE_HOME counts as unset and falls back to HOME, while a relative
  // or unset HOME leaves no path at all.
  struct {
    const char *state;
    const char *home;
    int status;
    const char *path;
  } cases[] = {
      {"/s",      "/h",    0,  "/s/vell/best-result"             },
      {nullptr,   "/h",    0,  "/h/.local/state/vell/best-result"},
      {"",        "/h",    0,  "/h/.local/state/vell/best-result"},
      {"rel/dir", "/h",    0,  "/h/.local/state/vell/best-result"},
      {nullptr,   "rel",   -1, ""                                },
      {nullptr,   nullptr, -1, ""                                },
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.state ? c.state : "(unset)") + " " + (c.home ? c.home : "(unset)"));
    // These changes last for the whole process; the tests that need a certain file pass its path
    // or set the variable themselves.
    c.state ? setenv("XDG_STATE_HOME", c.state, 1) : unsetenv("XDG_STATE_HOME");
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    char found[BEST_TEXT_SIZE] = "";
    EXPECT_EQ(best_result_path(found, sizeof found), c.status);
    if (c.status == 0) {
      EXPECT_STREQ(found, c.path);
    }
  }
}

TEST_F(BestResult, FirstGameMakesThePrivateFoldersAndTheFile) {
  const best_result merged = record({3, 10});
  EXPECT_EQ(merged.level, 3);
  EXPECT_EQ(merged.saved, 10);
  EXPECT_EQ(file_bytes(path), "level 3\nsaved 10\n");
  // The mask leaves only the nine permission bits, so a set-group-ID bit inherited from the parent
  // folder does not matter.
  for (const char *made : {"/state", "/state/vell"})
    EXPECT_EQ(fs::status(folder + made).permissions() & fs::perms::all, fs::perms::owner_all)
        << made;
  best_result read;
  char error[BEST_TEXT_SIZE] = "";
  EXPECT_EQ(read_best_result(path.c_str(), &read, error, sizeof error), 0);
  EXPECT_EQ(read.level, 3);
  EXPECT_EQ(read.saved, 10);
}

TEST_F(BestResult, EachFigureKeepsItsOwnBestAndAWorseGameLeavesTheFileAlone) {
  record({5, 20});
  // A better count of saved objects at a lower level: each figure is the better one.
  best_result merged = record({3, 25});
  EXPECT_EQ(merged.level, 5);
  EXPECT_EQ(merged.saved, 25);
  EXPECT_EQ(file_bytes(path), "level 5\nsaved 25\n");

  const ino_t before = inode_of(path);
  // Both figures are below the stored 5 and 25, so there is nothing to write.
  merged = record({2, 1});
  EXPECT_EQ(merged.level, 5);
  EXPECT_EQ(merged.saved, 25);
  EXPECT_EQ(inode_of(path), before) << "a game that beat nothing replaced the file";
  // Nothing but the file is left in the folder.
  int entries = 0;
  for (const auto &entry : fs::directory_iterator(folder + "/state/vell")) {
    EXPECT_EQ(entry.path().filename(), "best-result");
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST_F(BestResult, DamagedOrHostileFilesReadAsEmptyAndAreReplacedByTheNextGame) {
  // Each maker puts one bad thing at the path. The NUL case passes its length, 17, because a plain
  // literal would end at the NUL: 7 characters, NUL, line feed, 7 characters, line feed. The FIFO
  // has no writer, so a reader that waited for one would hang the test.
  struct {
    const char *name;
    std::function<void(const std::string &)> make;
  } cases[] = {
      {"empty",               [](const std::string &p) { write_bytes(p, ""); }                           },
      {"not a number",        [](const std::string &p) { write_bytes(p, "level x\nsaved 2\n"); }         },
      {"negative",            [](const std::string &p) { write_bytes(p, "level -1\nsaved 2\n"); }        },
      {"no last line end",    [](const std::string &p) { write_bytes(p, "level 3\nsaved 2"); }           },
      {"a line more",         [](const std::string &p) { write_bytes(p, "level 3\nsaved 2\nlevel 9\n"); }},
      {"figures swapped",     [](const std::string &p) { write_bytes(p, "saved 2\nlevel 3\n"); }         },
      {"beyond any game",
       [](const std::string &p) { write_bytes(p, "level 99999999999\nsaved 2\n"); }                      },
      {"a NUL inside",
       [](const std::string &p) { write_bytes(p, std::string("level 3\0\nsaved 2\n", 17)); }             },
      {"carriage returns",    [](const std::string &p) { write_bytes(p, "level 3\r\nsaved 2\r\n"); }     },
      {"larger than the cap",
       [](const std::string &p) {
         write_bytes(p, "level 3\n");
         // Extends the file to one byte past 16 MiB without writing the data out.
         fs::resize_file(p, (16LL << 20) + 1);
       }                                                                                                 },
      {"a FIFO",              [](const std::string &p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }        },
      {"a folder",            [](const std::string &p) { fs::create_directory(p); }                      },
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case left, which may be a FIFO, a folder or a repaired file.
    fs::remove_all(folder + "/state");
    fs::create_directories(folder + "/state/vell");
    c.make(path);
    // Starts from non-zero figures, so the zeros below must come from the reader.
    best_result read = {7, 7};
    char error[BEST_TEXT_SIZE] = "";
    EXPECT_EQ(read_best_result(path.c_str(), &read, error, sizeof error), -1);
    EXPECT_EQ(read.level, 0);
    EXPECT_EQ(read.saved, 0);
    EXPECT_NE(error[0], '\0');
    EXPECT_EQ(std::string(error).find('\n'), std::string::npos) << "not one line: " << error;
    if (std::string(c.name) == "a folder") continue;  // rename cannot put a file over a folder
    // Level 2 is lower than the 3 in several of the damaged files. A merge that salvaged that 3
    // would give level 3 here.
    const best_result merged = record({2, 4});
    EXPECT_EQ(merged.level, 2);
    EXPECT_EQ(merged.saved, 4);
    EXPECT_EQ(file_bytes(path), "level 2\nsaved 4\n");
  }
}

TEST_F(BestResult, AFolderThatCannotBeWrittenIsReportedAndTheOldFileStays) {
  record({4, 8});
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(folder + "/state", fs::perms::all);
  fs::permissions(folder + "/state/vell", fs::perms::owner_all | fs::perms::group_read |
                                              fs::perms::group_exec | fs::perms::others_read |
                                              fs::perms::others_exec);
  fs::permissions(path, fs::perms::all);
  const std::string file = path;
  EXPECT_TRUE(in_child_as_nobody([&] {
    best_result merged = {};
    char error[BEST_TEXT_SIZE] = "";
    // The game's better result cannot be kept, but is given back as the merge of both.
    const int status = record_best_result(file.c_str(), {9, 1}, 0, &merged, error, sizeof error);
    return status == -1 && std::string(error) == "Permission denied" && merged.level == 9 &&
           merged.saved == 8;
  }));
  EXPECT_EQ(file_bytes(path), "level 4\nsaved 8\n");
}

TEST_F(BestResult, GamesEndingAtOnceInSeveralProcessesLoseNoBetterFigure) {
  // Every process records rising levels and falling counts, so that each holds the best of one
  // figure only at its last (level) or first (saved) game.
  constexpr int PROCESSES = 6, GAMES = 40;
  pid_t children[PROCESSES];
  for (int p = 0; p < PROCESSES; ++p) {
    children[p] = fork();
    if (children[p] == 0) {
      bool all_kept = true;
      for (int g = 0; g < GAMES; ++g) {
        best_result merged;
        char error[BEST_TEXT_SIZE];
        const best_result game = {p * 1000 + g, p * 1000 + GAMES - g};
        // Each waits for the others' turns, bounded.
        all_kept &=
            record_best_result(path.c_str(), game, 10000, &merged, error, sizeof error) == 0 &&
            merged.level >= game.level && merged.saved >= game.saved;
      }
      _exit(all_kept ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const int top = (PROCESSES - 1) * 1000;
  EXPECT_EQ(file_bytes(path), "level " + std::to_string(top + GAMES - 1) + "\nsaved " +
                                  std::to_string(top + GAMES) + "\n");
  int entries = 0;
  for (const auto &entry : fs::directory_iterator(folder + "/state/vell")) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1) << "a temporary file was left behind";
}

// The game's side: what it reports on stderr and shows, with the player's state folder here.
TEST_F(BestResult, TheGameReportsADamagedFileInOneLineAndAFailedWriteOnce) {
  // Makes the game's own path lookup arrive at the fixture's path.
  setenv("XDG_STATE_HOME", (folder + "/state").c_str(), 1);
  fs::create_directories(folder + "/state/vell");
  write_bytes(path, "level many\n");
  testing::internal::CaptureStderr();
  start_keeping_best_result();
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "vell: " + path +
                      ": not a best result (a line \"level N\", a line \"saved N\"); the best "
                      "result starts afresh\n");
  EXPECT_EQ(shown_best_result().level, 0);

  // The first game replaces the damaged file.
  end_of_game(6, 11);
  EXPECT_EQ(file_bytes(path), "level 6\nsaved 11\n");
  EXPECT_EQ(shown_best_result().level, 6);

  // Another game wrote a better level meanwhile: the next record shows it too.
  write_bytes(path, "level 30\nsaved 2\n");
  // The level comes from the file, 30 over 7, and the count from this game, 12 over 2.
  end_of_game(7, 12);
  EXPECT_EQ(file_bytes(path), "level 30\nsaved 12\n");
  EXPECT_EQ(shown_best_result().level, 30);
  EXPECT_EQ(shown_best_result().saved, 12);

  // A folder in the file's place: every later game is still shown, the failure told once.
  fs::remove(path);
  // The folder is not empty, so neither a rename over it nor a plain rmdir can clear the way.
  fs::create_directories(path + "/in-the-way");
  testing::internal::CaptureStderr();
  end_of_game(31, 1);
  end_of_game(32, 1);
  said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("the best result cannot be kept"), std::string::npos) << said;
  // Nothing could be written, so 32 can only come from what the game keeps in memory.
  EXPECT_EQ(shown_best_result().level, 32);
}

}  // namespace
