// Every writer on a folder whose sync fails after the rename (run with the folder_sync_fails shim
// preloaded): the new file is in place, so each tells it as written with a warning, in one line,
// and the setup's Save and Exit ends as saved.
#include <allegro.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "best_result.h"
#include "present/display_choice.h"
#include "frame/dialog_stack.h"
#include "present/present_geometry.h"
#include "settings/save_exit.h"
#include "settings/settings_table.h"
#include "sound/sound_params.h"
#include "support/headless_library.h"
#include "support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

std::string bytes_of(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

int count_lines(const std::string &text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

struct writer_case {
  const char *name;
  // Writes into folder; gives the path written, what the writer answered and what it said.
  std::function<void(const std::string &folder, std::string *path, bool *told_as_written,
                     std::string *said)>
      write;
  const char *text;  // what the file holds afterwards
};

const writer_case CASES[] = {
    {"best result",
     [](const std::string &folder, std::string *path, bool *written, std::string *said) {
       *path = folder + "/vell/best-result";
       best_result merged;
       char error[BEST_TEXT_SIZE] = "";
       *written = record_best_result(path->c_str(), {3, 4}, 0, &merged, error, sizeof error) ==
                      BEST_UNSYNCED &&
                  merged.level == 3 && merged.saved == 4;
       *said = std::string(error) + "\n";
     },
     "level 3\nsaved 4\n"},
    {"the game's best result",
     [](const std::string &folder, std::string *path, bool *written, std::string *said) {
       setenv("XDG_STATE_HOME", folder.c_str(), 1);
       *path = folder + "/vell/best-result";
       start_keeping_best_result();
       testing::internal::CaptureStderr();
       end_of_game(6, 2);
       end_of_game(7, 2);  // told once a run
       *said = testing::internal::GetCapturedStderr();
       *written = shown_best_result().level == 7;
       unsetenv("XDG_STATE_HOME");
     },
     "level 7\nsaved 2\n"},
    {"display choice",
     [](const std::string &folder, std::string *path, bool *written, std::string *said) {
       *path = folder + "/vell/display.cfg";
       std::string error;
       *written = write_display_choice(path->c_str(), {true, 640, 400, LOOK_SHARP}, &error) == 1;
       *said = error + "\n";
     },
     nullptr},
    {"the setup's Save and Exit",
     [](const std::string &folder, std::string *path, bool *written, std::string *said) {
       *path = folder + "/allegro.cfg";
       std::ofstream(*path) << "[system]\nkeyboard = de\n";
       char before[PATH_MAX];
       if (!getcwd(before, sizeof before) || chdir(folder.c_str()) != 0) return;
       convert_sound_params(sound_params);
       std::snprintf(keyboard_setting, sizeof keyboard_setting, "uk");
       testing::internal::CaptureStderr();
       const int handled = save_and_exit();
       *said = testing::internal::GetCapturedStderr();
       *written = handled == HANDLER_CLOSE && save_exit_status() == 0;
       if (chdir(before) != 0) *written = false;
     },
     nullptr},
};

TEST(FolderSync, EveryWriterTellsANewFileInPlaceAsWrittenWithAWarningInOneLine) {
  ASSERT_EQ(start_library_without_display(8), 0);
  scratch_folder scratch("vell-folder-sync");
  // The shim is in place: a folder's sync fails here.
  const int probe = open(scratch.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(probe, 0);
  errno = 0;
  EXPECT_EQ(fsync(probe), -1);
  EXPECT_EQ(errno, EIO) << "run with the folder_sync_fails shim preloaded";
  close(probe);

  for (const writer_case &c : CASES) {
    SCOPED_TRACE(c.name);
    const std::string folder = scratch.file(c.name);
    fs::create_directories(folder);
    std::string path, said;
    bool written = false;
    c.write(folder, &path, &written, &said);
    EXPECT_TRUE(written) << said;
    // The game writes its table of best games beside its best result, and tells its folder too.
    const bool with_table = std::string(c.name) == "the game's best result";
    EXPECT_EQ(count_lines(said), with_table ? 2 : 1) << said;
    // The setup names allegro.cfg as it saves it, relative to its working folder.
    EXPECT_NE(said.find(fs::path(path).filename().string() +
                        ": written, but its folder could not be synced (Input/output error)"),
              std::string::npos)
        << said;
    if (c.text) {
      EXPECT_EQ(bytes_of(path), c.text);
    }
    // The new text is in place and no temporary is left beside it.
    const std::string table = fs::path(path).parent_path() / "best-games";
    for (const auto &entry : fs::directory_iterator(fs::path(path).parent_path()))
      EXPECT_TRUE(entry.path() == path || (with_table && entry.path() == table)) << entry.path();
  }
  EXPECT_NE(bytes_of(scratch.file("the setup's Save and Exit/allegro.cfg")).find("keyboard = uk"),
            std::string::npos);
  EXPECT_NE(bytes_of(scratch.file("display choice/vell/display.cfg")).find("window = 640x400"),
            std::string::npos);
}

}  // namespace
