// Shared set-up of the settings tests that run the save tool (see settings_fixture.h), and their
// entry.
#include "settings_fixture.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

static const char *tool_path;

pid_t start_save(const std::string &folder, const char *keyboard) {
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(3);
    execl(tool_path, tool_path, "allegro.cfg", keyboard, static_cast<char *>(nullptr));
    _exit(4);
  }
  return child;
}

int exit_status(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s path/to/settings_save_tool\n", argv[0]);
    return 2;
  }
  // Absolute, since each save runs in its own folder.
  static char absolute[PATH_MAX];
  tool_path = realpath(argv[1], absolute);
  if (!tool_path) {
    std::perror(argv[1]);
    return 2;
  }
  return RUN_ALL_TESTS();
}
