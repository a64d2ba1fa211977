// Save and Exit against other programs writing allegro.cfg at the same moment: the setup's own save
// (settings_save_tool) twice at once, and beside an editor that replaces the file by a rename or
// rewrites it in place. No save reports success for a text that is not in place, and no edit of
// the other program is ever lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "settings_fixture.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"

namespace {

// The names in the folder other than allegro.cfg (temporary files left behind).
std::string strays(const std::string &folder) {
  std::string found;
  for (const auto &entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename() != "allegro.cfg") found += entry.path().filename().string() + " ";
  return found;
}

void pause_us(long us) {
  const struct timespec pause = {us / 1000000, (us % 1000000) * 1000};
  nanosleep(&pause, nullptr);
}

const std::string ORIGINAL = "# shared\n[system]\nkeyboard = de\n[graphics]\ngfx_card = XWIN\n";

TEST(SettingsRace, TwoSavesAtOnceLeaveOneWholeText) {
  const std::string folder = make_scratch_folder("settings-race"), file = folder + "/allegro.cfg";
  ASSERT_FALSE(folder.empty());
  // What each save makes alone; the later of two makes the same, its keys over the other's.
  std::string alone[2];
  const char *keyboards[2] = {"k1", "k2"};
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(write_bytes(file, ORIGINAL), 0);
    ASSERT_EQ(exit_status(start_save(folder, keyboards[k])), 0);
    alone[k] = read_bytes(file);
  }
  ASSERT_NE(alone[0], alone[1]);
  int last_seen[2] = {0, 0};
  for (int round = 0; round < 200; ++round) {
    ASSERT_EQ(write_bytes(file, ORIGINAL), 0);
    const pid_t first = start_save(folder, keyboards[0]), second = start_save(folder, keyboards[1]);
    const int status_first = exit_status(first), status_second = exit_status(second);
    EXPECT_EQ(status_first, 0) << "round " << round;
    EXPECT_EQ(status_second, 0) << "round " << round;
    const std::string now = read_bytes(file);
    const bool one_text = now == alone[0] || now == alone[1];
    EXPECT_TRUE(one_text) << "round " << round << ": " << now;
    EXPECT_EQ(strays(folder), "") << "round " << round;
    if (!one_text || status_first || status_second) break;
    last_seen[now == alone[0] ? 0 : 1]++;
  }
  std::printf("200 rounds: the first save's text last %d times, the second's %d\n", last_seen[0],
              last_seen[1]);
  remove_scratch_folder(folder);
}

// Another program's edits of allegro.cfg, each a line added to what it read: an edit that a save
// overwrote, or a text a save kept half written, is then missing from every later text. The first
// adds a section of many lines, so that a write in two halves is seen half done.
std::string with_edit(const std::string &text, int edit) {
  std::string edited = text;
  if (edit == 1) {
    edited += "[mine]\n";
    for (int i = 0; i < 40; ++i) edited += "line_" + std::to_string(i) + " = x\n";
  }
  return edited + "edit_" + std::to_string(edit) + " = " + std::to_string(edit) + "\n";
}

// The lines of every edit that are not in the text, once each.
std::string missing_edits(const std::string &text, int edits) {
  std::string missing;
  const std::string all = with_edit("", 1) + [&] {
    std::string rest;
    for (int edit = 2; edit <= edits; ++edit) rest += with_edit("", edit);
    return rest;
  }();
  for (size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = all.substr(start, end + 1 - start);
    const size_t found = text.find(line);
    if (found == std::string::npos || text.find(line, found + 1) != std::string::npos)
      missing += line;
  }
  return missing;
}

enum { BY_RENAME, IN_PLACE };

// The editor: EDITS read-modify-write rounds with random pauses, spread over the time a save takes
// to start and run, replacing the file by a rename or rewriting it in place in two halves with a
// pause between.
constexpr int EDITS = 20;

[[noreturn]] void run_editor(const std::string &folder, int kind, unsigned seed) {
  std::mt19937 random(seed);
  const std::string file = folder + "/allegro.cfg", temporary = folder + "/.editor.tmp";
  for (int edit = 1; edit <= EDITS; ++edit) {
    pause_us(std::uniform_int_distribution<long>(0, 1000)(random));
    const std::string text = with_edit(read_bytes(file), edit);
    const int fd = open((kind == BY_RENAME ? temporary : file).c_str(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) _exit(10);
    const size_t half = kind == IN_PLACE ? text.size() / 2 : text.size();
    if (write(fd, text.data(), half) != static_cast<ssize_t>(half)) _exit(11);
    if (kind == IN_PLACE) pause_us(std::uniform_int_distribution<long>(0, 1000)(random));
    const ssize_t rest = static_cast<ssize_t>(text.size() - half);
    if (write(fd, text.data() + half, rest) != rest || close(fd) != 0) _exit(12);
    if (kind == BY_RENAME && rename(temporary.c_str(), file.c_str()) != 0) _exit(13);
  }
  _exit(0);
}

void race_editor(int kind, const char *name) {
  SCOPED_TRACE(name);
  const std::string folder = make_scratch_folder("settings-race"), file = folder + "/allegro.cfg";
  ASSERT_FALSE(folder.empty());
  int saved_last = 0;
  for (int run = 0; run < 50; ++run) {
    ASSERT_EQ(write_bytes(file, ORIGINAL), 0);
    const pid_t editor = fork();
    if (editor == 0) run_editor(folder, kind, 1000u + static_cast<unsigned>(run));
    const pid_t save = start_save(folder, "uk");
    const int save_status = exit_status(save);
    ASSERT_EQ(exit_status(editor), 0) << "run " << run;
    EXPECT_EQ(save_status, 0) << "run " << run;
    // Every edit of the editor, whole, is in the file: no save wrote over one or kept a
    // half-written text. The setup's keys are there too unless the editor wrote after the save.
    const std::string now = read_bytes(file);
    EXPECT_EQ(missing_edits(now, EDITS), "") << "run " << run << ": " << now;
    if (now.find("keyboard = uk") != std::string::npos) saved_last++;
    if (::testing::Test::HasFailure()) break;
  }
  std::printf("%s: 50 runs, the save's keys in the final text after %d\n", name, saved_last);
  remove_scratch_folder(folder);
}

TEST(SettingsRace, EditorThatRenamesLosesNoEdit) {
  race_editor(BY_RENAME, "editor replacing by rename");
}

TEST(SettingsRace, EditorThatRewritesInPlaceLosesNoEdit) {
  race_editor(IN_PLACE, "editor rewriting in place");
}

}  // namespace
