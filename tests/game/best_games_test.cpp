// The ten best games: their order (level, then saved, ties kept in the order they came), the
// eleventh game, the file on a real disk with damaged and hostile contents, games ending at the
// same time in several processes, and the game's one-line report of a damaged file.
#include "best_games.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "best_result.h"
#include "input_file.h"
#include "small_file.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

std::string file_bytes(const std::string &path) {
  return read_bytes(path);
}

// The ASSERT ends only this helper, not the test that calls it: a failed write marks the test as
// failed, but the caller's next lines still run. It also obliges the function to return void.
void write_file(const std::string &path, const std::string &bytes) {
  ASSERT_EQ(write_bytes(path, bytes), 0) << path;
}

// The table as "level/saved/date" words, best first.
std::string listed(const best_games_table &table) {
  std::string text;
  // An empty table gives an empty string, and the blank goes before every game but the first, so
  // the expected texts have none at the end.
  for (int i = 0; i < table.count; ++i) {
    if (i) text += " ";
    const best_game &g = table.games[i];
    text += std::to_string(g.level) + "/" + std::to_string(g.saved) + "/" + std::to_string(g.date);
  }
  return text;
}

// Today as YYYYMMDD, in local time.
int today_number(void) {
  const time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0: 3 January 2027 is (127 + 1900) * 10000 + (0 + 1) *
  // 100 + 3 = 20270103, the form of best_game's date.
  return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

// Builds a table through add_best_game, so the order of the vector is the order in which the games
// ended and decides ties. The result of each add is ignored: games that find no place are silently
// dropped.
best_games_table table_of(const std::vector<best_game> &games) {
  best_games_table table = {};
  for (const best_game &g : games) add_best_game(&table, g);
  return table;
}

// Gives each test its own scratch folder. The file lies in state/vell below it, so that a test can
// set XDG_STATE_HOME to the state folder and have the game's own code find the same file.
class BestGames : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = make_scratch_folder("vell-best-games");
    // Without a folder the paths below would start at the root of the disk. A fatal failure here
    // skips the test's body, but TearDown still runs, which is why it checks the folder again.
    ASSERT_FALSE(folder.empty());
    fs::create_directories(folder + "/state/vell");
    path = folder + "/state/vell/best-games";
  }
  void TearDown() override {
    if (!folder.empty()) remove_scratch_folder(folder);
  }
  // Records games, expecting the status, and gives the merged table.
  best_games_table record(const std::vector<best_game> &games, int expected_status = 0) {
    best_games_table merged = {};
    char error[BEST_GAMES_TEXT_SIZE] = "";
    // EXPECT and not ASSERT, because a function that returns a value cannot hold an ASSERT. The
    // merged table comes back even when the status is wrong.
    EXPECT_EQ(record_best_games(path.c_str(), table_of(games), 0, &merged, error, sizeof error),
              expected_status)
        << error;
    return merged;
  }
  std::string folder;
  std::string path;
};

TEST_F(BestGames, OrderIsLevelThenSavedAndTiesKeepTheOlderGameFirst) {
  // The dates take no part in the order: in the third case the game dated 20270105 stays above its
  // equal of 20270101 because it was added first.
  const struct {
    const char *name;
    std::vector<best_game> games;  // in the order they ended
    const char *table;
  } cases[] = {
      {"higher level first",          {{2, 9, 20270101}, {5, 1, 20270102}}, "5/1/20270102 2/9/20270101"},
      {"same level: more saved",
       {{3, 4, 20270101}, {3, 8, 20270102}, {3, 6, 20270103}},
       "3/8/20270102 3/6/20270103 3/4/20270101"                                                        },
      {"a tie keeps the older first",
       {{3, 4, 20270105}, {3, 4, 20270101}},
       "3/4/20270105 3/4/20270101"                                                                     },
      {"a tie goes after its equals",
       {{4, 4, 20270101}, {3, 4, 20270102}, {4, 4, 20270103}},
       "4/4/20270101 4/4/20270103 3/4/20270102"                                                        },
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(listed(table_of(c.games)), c.table);
  }
}

TEST_F(BestGames, TheEleventhGameTakesAPlaceOnlyAboveTheLast) {
  best_games_table table = {};
  // Levels 2 to 11 come in rising order, so every game enters at the top and moves the others
  // down. The full table runs from level 11 to level 2, all with 0 saved.
  for (int g = 1; g <= BEST_GAMES; ++g)
    EXPECT_TRUE(add_best_game(&table, {g + 1, 0, 20270100 + g}));
  ASSERT_EQ(table.count, BEST_GAMES);
  const best_games_table full = table;
  // Below the last, and equal to it (the older game keeps its place): no place.
  EXPECT_FALSE(add_best_game(&table, {1, 99, 20270120}));
  EXPECT_FALSE(add_best_game(&table, {2, 0, 20270121}));
  EXPECT_EQ(listed(table), listed(full));
  // Above the last: in, and the last is out.
  EXPECT_TRUE(add_best_game(&table, {2, 1, 20270122}));
  EXPECT_EQ(table.count, BEST_GAMES);
  // The new game of level 2 with 1 saved has pushed out the one of level 2 with 0 saved, and
  // stands right below level 3.
  EXPECT_EQ(table.games[BEST_GAMES - 1].saved, 1);
  EXPECT_EQ(table.games[BEST_GAMES - 2].level, 3);
  // At the top: every game one place down.
  EXPECT_TRUE(add_best_game(&table, {50, 0, 20270123}));
  EXPECT_EQ(table.games[0].level, 50);
  EXPECT_EQ(table.games[1].level, 11);
  // Now the table is 50, then 11 down to 3: the game of level 2 with 1 saved has dropped out in
  // its turn.
  EXPECT_EQ(table.games[BEST_GAMES - 1].level, 3);
}

TEST_F(BestGames, TheFileHoldsTheTableBestFirstAndMergesWhatIsThere) {
  record({
      {3, 5, 20270103},
      {7, 2, 20261231}
  });
  EXPECT_EQ(file_bytes(path), "7 2 2026-12-31\n3 5 2027-01-03\n");
  EXPECT_EQ(listed(record({
                {4, 0, 20270104}
  })),
            "7/2/20261231 4/0/20270104 3/5/20270103");
  best_games_table read = {};
  char error[BEST_GAMES_TEXT_SIZE] = "";
  ASSERT_EQ(read_best_games(path.c_str(), &read, error, sizeof error), 0) << error;
  EXPECT_EQ(listed(read), "7/2/20261231 4/0/20270104 3/5/20270103");
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // The mask leaves out the file type bits. Only the owner may read and write the file.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Eleven on file: ten stay.
  std::vector<best_game> many;
  // Levels 10 to 21: table_of already drops 10 and 11, and the merge then drops the 7, 4 and 3 on
  // file, so that 12 is the last.
  for (int g = 0; g < 12; ++g) many.push_back({10 + g, 0, 20270110});
  EXPECT_EQ(record(many).count, BEST_GAMES);
  ASSERT_EQ(read_best_games(path.c_str(), &read, error, sizeof error), 0) << error;
  EXPECT_EQ(read.count, BEST_GAMES);
  EXPECT_EQ(read.games[0].level, 21);
  EXPECT_EQ(read.games[BEST_GAMES - 1].level, 12);
}

TEST_F(BestGames, DamagedOrHostileFilesReadAsEmptyAndAreReplacedByTheNextGame) {
  // Levels 20 down to 10, each line well-formed and in the right order, so that only the number of
  // lines can be the reason for refusing the file.
  std::string eleven;
  for (int g = 0; g < 11; ++g) eleven += std::to_string(20 - g) + " 1 2027-01-01\n";
  // Each case puts one bad thing at the path. The NUL case gives its length, 15 characters and the
  // NUL, since a plain literal would end before it. The FIFO has no writer, so a reader that
  // simply opened and waited on it would hang the test.
  struct {
    const char *name;
    std::function<void(const std::string &)> make;
  } cases[] = {
      {"not a number",        [](const std::string &p) { write_file(p, "x 2 2027-01-01\n"); }    },
      {"negative",            [](const std::string &p) { write_file(p, "-1 2 2027-01-01\n"); }   },
      {"no date",             [](const std::string &p) { write_file(p, "3 2\n"); }               },
      {"no such month",       [](const std::string &p) { write_file(p, "3 2 2027-13-01\n"); }    },
      {"no such day",         [](const std::string &p) { write_file(p, "3 2 2027-02-30\n"); }    },
      {"a short year",        [](const std::string &p) { write_file(p, "3 2 227-02-03\n"); }     },
      {"no last line end",    [](const std::string &p) { write_file(p, "3 2 2027-01-01"); }      },
      {"two blanks",          [](const std::string &p) { write_file(p, "3  2 2027-01-01\n"); }   },
      {"carriage returns",    [](const std::string &p) { write_file(p, "3 2 2027-01-01\r\n"); }  },
      {"worst first",
       [](const std::string &p) { write_file(p, "1 2 2027-01-01\n5 2 2027-01-01\n"); }           },
      {"beyond any game",
       [](const std::string &p) { write_file(p, "99999999999 2 2027-01-01\n"); }                 },
      {"eleven games",        [&](const std::string &p) { write_file(p, eleven); }               },
      {"a NUL inside",
       [](const std::string &p) { write_file(p, std::string("3 2 2027-01-01\n\0", 16)); }        },
      {"larger than the cap",
       [](const std::string &p) {
         write_file(p, "3 2 2027-01-01\n");
         // Growing the file fills it with zero bytes up to one byte over the cap.
         fs::resize_file(p, SMALL_FILE_CAP + 1);
       }                                                                                         },
      {"a FIFO",              [](const std::string &p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
      {"a link",
       [](const std::string &p) {
         // The target holds a valid table, so it is the link itself that must be refused.
         write_file(p + ".target", "3 2 2027-01-01\n");
         fs::create_symlink(p + ".target", p);
       }                                                                                         },
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The whole folder goes, because mkfifo and create_symlink fail on a path that exists, and a
    // file left by one case would spoil the next.
    fs::remove_all(folder + "/state");
    fs::create_directories(folder + "/state/vell");
    c.make(path);
    // The table starts with a game in it, so that a count of 0 shows that the failed read emptied
    // it.
    best_games_table read = table_of({
        {9, 9, 20270101}
    });
    char error[BEST_GAMES_TEXT_SIZE] = "";
    EXPECT_EQ(read_best_games(path.c_str(), &read, error, sizeof error), -1);
    EXPECT_EQ(read.count, 0);
    EXPECT_NE(error[0], '\0');
    EXPECT_EQ(std::string(error).find('\n'), std::string::npos) << "not one line: " << error;
    EXPECT_EQ(listed(record({
                  {2, 4, 20270102}
    })),
              "2/4/20270102");
    EXPECT_EQ(file_bytes(path), "2 4 2027-01-02\n");
    EXPECT_FALSE(fs::is_symlink(path));
    // The new file must take the link's place; writing through the link would have changed the
    // target.
    if (std::string(c.name) == "a link") {
      EXPECT_EQ(file_bytes(path + ".target"), "3 2 2027-01-01\n") << "the link's target changed";
    }
  }
}

TEST_F(BestGames, ALockHeldElsewhereLeavesTheFileAloneAndIsTold) {
  record({
      {3, 3, 20270101}
  });
  // The parent holds the lock until the child has ended, so the child cannot get it however long
  // it waits.
  const int lock = lock_small_file(path.c_str(), 0);
  ASSERT_GE(lock, 0);
  const pid_t child = fork();
  if (child == 0) {
    best_games_table merged;
    char error[BEST_GAMES_TEXT_SIZE];
    // The child gives its result as its exit status, since a failed EXPECT in it would not reach
    // the parent. _exit leaves at once, without running the test's TearDown, which would remove
    // the folder under the parent.
    _exit(record_best_games(path.c_str(),
                            table_of({
                                {8, 8, 20270102}
    }),
                            50, &merged, error, sizeof error) == BEST_LOCKED
              ? 0
              : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  close(lock);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the lock was not waited for";
  EXPECT_EQ(file_bytes(path), "3 3 2027-01-01\n");
}

TEST_F(BestGames, GamesEndingAtOnceInSeveralProcessesAreAllKept) {
  // Six processes end games of their own levels at the same time: every game of the ten best of
  // them all is on file at the end.
  constexpr int PROCESSES = 6, GAMES = 5;
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  pid_t children[PROCESSES];
  for (int p = 0; p < PROCESSES; ++p) {
    children[p] = fork();
    if (children[p] == 0) {
      // The read below ends only when every write end of the pipe is closed. A child that kept its
      // own copy would wait for itself forever.
      close(start[1]);
      char go;
      if (read(start[0], &go, 1) != 0) _exit(3);  // all start together, when the pipe closes
      bool kept = true;
      for (int g = 0; g < GAMES; ++g) {
        best_games_table merged;
        char error[BEST_GAMES_TEXT_SIZE];
        // Process 0 records levels 1 to 5 and process 5 levels 26 to 30, so each level from 1 to
        // 30 occurs once. The &= lets the remaining games be recorded after one has failed.
        kept &= record_best_games(path.c_str(),
                                  table_of({
                                      {p * GAMES + g + 1, p, 20270101}
        }),
                                  10000, &merged, error, sizeof error) == 0;
      }
      _exit(kept ? 0 : 1);
    }
  }
  close(start[0]);
  close(start[1]);
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  best_games_table read = {};
  char error[BEST_GAMES_TEXT_SIZE] = "";
  ASSERT_EQ(read_best_games(path.c_str(), &read, error, sizeof error), 0) << error;
  ASSERT_EQ(read.count, BEST_GAMES);
  // The ten best of the 30 levels are 30 down to 21, wherever the processes' turns fell.
  for (int i = 0; i < BEST_GAMES; ++i)
    EXPECT_EQ(read.games[i].level, PROCESSES * GAMES - i) << "place " << i + 1;
  // The table must be the folder's only entry.
  int entries = 0;
  for (const auto &entry : fs::directory_iterator(folder + "/state/vell")) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1) << "a temporary file was left behind";
}

// The game's side: a damaged file told in one line, a game that takes a place shown and written,
// a game ended before its first step (level 0) left out.
TEST_F(BestGames, TheGameTellsADamagedFileAndKeepsItsGames) {
  setenv("XDG_STATE_HOME", (folder + "/state").c_str(), 1);
  write_file(path, "many games\n");
  testing::internal::CaptureStderr();
  start_keeping_best_result();
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_EQ(shown_best_games().count, 0);
  const std::string line = path + ": not a table of best games";
  EXPECT_NE(told.find(line), std::string::npos) << told;
  // The first line feed must also be the last character. An empty text would pass this line, as
  // both sides are then npos, but it fails the check above.
  EXPECT_EQ(told.find('\n'), told.size() - 1) << "not one line: " << told;
  // The day is taken before and after the games, so that the test also passes when midnight falls
  // between.
  const int day_before = today_number();
  end_of_game(0, 0);
  end_of_game(3, 7);
  end_of_game(5, 2);
  const int day_after = today_number();
  EXPECT_EQ(shown_best_games().count, 2);
  // The game of level 5 ended last but stands first, so the game of level 3 is at index 1 below.
  EXPECT_EQ(shown_best_games().games[0].level, 5);
  best_games_table read = {};
  char error[BEST_GAMES_TEXT_SIZE] = "";
  ASSERT_EQ(read_best_games(path.c_str(), &read, error, sizeof error), 0) << error;
  EXPECT_EQ(read.count, 2);
  EXPECT_EQ(read.games[1].level, 3);
  EXPECT_EQ(read.games[1].saved, 7);
  EXPECT_TRUE(read.games[1].date == day_before || read.games[1].date == day_after)
      << read.games[1].date;
  unsetenv("XDG_STATE_HOME");
}

}  // namespace
