// SIGKILL during the save: the setup's own save (settings_save_tool) is killed hundreds of times,
// at the first change in the folder and after random delays, over a small and a 1.5 MB file. After
// each kill allegro.cfg is byte for byte the old file or the complete new one, and a later save
// goes through and leaves no temporary file.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/inotify.h>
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

// Waits (bounded, 10 s) for the first event of the watch; false when none came.
bool wait_first_change(int watch_fd) {
  struct pollfd ready = {watch_fd, POLLIN, 0};
  return poll(&ready, 1, 10000) == 1;
}

void drain(int watch_fd) {
  char events[4096];
  struct pollfd ready = {watch_fd, POLLIN, 0};
  while (poll(&ready, 1, 0) == 1 && read(watch_fd, events, sizeof events) > 0) {
  }
}

// Kills `kills` saves over old_text: the even ones at the first change in the folder, the odd
// ones after a random delay up to twice the time of a whole save.
void kill_saves(const std::string &name, const std::string &old_text, int kills) {
  SCOPED_TRACE(name);
  const scratch_folder scratch("settings-kill");
  ASSERT_FALSE(scratch.path().empty());
  const std::string folder = scratch.path(), file = scratch.file("allegro.cfg");

  // The complete new file, and how long a whole save takes.
  ASSERT_EQ(write_bytes(file, old_text), 0);
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  int status = 0;
  waitpid(start_save(folder), &status, 0);
  clock_gettime(CLOCK_MONOTONIC, &end);
  ASSERT_EQ(status, 0);
  const std::string new_text = read_bytes(file);
  ASSERT_NE(new_text, old_text);
  const long save_us = (end.tv_sec - start.tv_sec) * 1000000 + (end.tv_nsec - start.tv_nsec) / 1000;

  const int watch_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch_fd, 0);
  ASSERT_GE(inotify_add_watch(watch_fd, folder.c_str(), IN_CREATE | IN_MODIFY | IN_MOVED_TO), 0);
  std::mt19937 random(12345);
  int old_seen = 0, new_seen = 0;
  for (int i = 0; i < kills; ++i) {
    ASSERT_EQ(write_bytes(file, old_text), 0);
    drain(watch_fd);
    const pid_t child = start_save(folder);
    if (i % 2 == 0) {
      EXPECT_TRUE(wait_first_change(watch_fd)) << "kill " << i << ": no change in the folder";
    } else {
      const long delay = std::uniform_int_distribution<long>(0, 2 * save_us)(random);
      const struct timespec pause = {delay / 1000000, (delay % 1000000) * 1000};
      nanosleep(&pause, nullptr);
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    const std::string now = read_bytes(file);
    const bool whole = now == old_text || now == new_text;
    EXPECT_TRUE(whole) << "kill " << i << ": " << now.size() << " bytes, neither old nor new";
    if (!whole) break;
    (now == old_text ? old_seen : new_seen)++;
  }
  close(watch_fd);
  std::printf("%s: %d kills, %d left the old file, %d the new one\n", name.c_str(), kills, old_seen,
              new_seen);

  // A later save is not tripped by what a killed one left, and leaves nothing behind.
  ASSERT_EQ(write_bytes(file, old_text), 0);
  waitpid(start_save(folder), &status, 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_bytes(file), new_text);
  int entries = 0;
  for (const auto &entry : std::filesystem::directory_iterator(folder)) {
    EXPECT_EQ(entry.path().filename(), "allegro.cfg");
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST(SettingsKill, FileIsAlwaysWholeOldOrWholeNew) {
  kill_saves("small file", "[system]\nkeyboard = de\n[graphics]\ngfx_card = XWIN\n", 110);
  std::string large = "# large\n";
  while (large.size() < 1536 * 1024) large += "[s" + std::to_string(large.size()) + "]\nk = v\n";
  large += "[system]\nkeyboard = de\n";
  kill_saves("1.5 MB file", large, 110);
}

}  // namespace
