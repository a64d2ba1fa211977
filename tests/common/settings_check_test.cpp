// The start-up check of settings files, measured against the library: its walk over the bytes is
// the library's own, and the files it flags are exactly those on which the library's reader loops.
#include "settings_check.h"

#include <allegro.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "settings_text.h"
#include "support/file_bytes.h"
#include "support/scratch_library_test.h"

namespace {

// Whether the library's reader, given each file in a child process of its own, is still busy
// after five seconds (it is then killed); a healthy read takes milliseconds. The children run side
// by side, so that the wait is paid once. Empty when a child could not be started.
std::vector<bool> library_hangs_on(const std::vector<std::string> &paths) {
  std::vector<pid_t> children;
  for (const std::string &path : paths) {
    const pid_t child = fork();
    if (child == 0) {
      set_config_file(path.c_str());
      _exit(0);
    }
    if (child > 0) children.push_back(child);
  }
  std::vector<bool> hangs(children.size(), true);
  const struct timespec pause = {0, 10 * 1000 * 1000};
  for (int i = 0; i < 500; ++i) {
    bool busy = false;
    for (size_t k = 0; k < children.size(); ++k) {
      int status = 0;
      if (hangs[k] && waitpid(children[k], &status, WNOHANG) == children[k]) hangs[k] = false;
      busy = busy || hangs[k];
    }
    if (!busy) break;
    nanosleep(&pause, nullptr);
  }
  for (size_t k = 0; k < children.size(); ++k) {
    if (!hangs[k]) continue;
    kill(children[k], SIGKILL);
    waitpid(children[k], nullptr, 0);
  }
  if (children.size() != paths.size()) hangs.clear();
  return hangs;
}

class SettingsCheck : public scratch_library_test {};

// Every lead byte, followed by continuation bytes, other bytes or nothing: the same width as the
// library's uwidth and the same code as its ugetc.
TEST_F(SettingsCheck, WalkIsTheLibrarysOwn) {
  const std::string tails[] = {"",
                               std::string(7, '\x80'),
                               std::string(7, '\xbf'),
                               std::string(7, '\x99'),
                               "\xba\xba\x0a\xba\xba\xba\xba",
                               "a\x80\x80\x80\x80\x80\x80",
                               "\x80\x80\x80\x80\x80\x80"
                               "a"};
  for (int lead = 1; lead < 256; ++lead) {
    for (const std::string &tail : tails) {
      const std::string text = std::string(1, static_cast<char>(lead)) + tail;
      const unsigned char *bytes = reinterpret_cast<const unsigned char *>(text.c_str());
      const settings_char c = read_settings_char(bytes, text.size(), 0);
      SCOPED_TRACE(testing::Message() << "lead " << lead << " tail length " << tail.size());
      EXPECT_EQ(static_cast<int>(c.width), uwidth(text.c_str()));
      EXPECT_EQ(c.code, static_cast<unsigned>(ugetc(text.c_str())));
    }
  }
}

TEST_F(SettingsCheck, FlagsExactlyTheFilesTheLibraryLoopsOn) {
  struct Case {
    const char *name;
    std::string text;
    int line;  // 0: not flagged
  } cases[] = {
      {"0xfd and five continuation bytes", "[custom]\nmine = \xfd\xba\xba\xba\xba\xba\n",        2},
      {"0xff and seven",                   "x = 1\n\n[a]\nb = \xff\x99\x99\x99\x99\x99\x99\x99", 4},
      {"0xfe and six in a section name",   "[\xfe\x99\x99\x99\x99\x99\x99]\n",                   1},
      {"0xfd cut by a line break",         "[custom]\nmine = \xfd\xba\nnext = 1\n",              0},
      {"0xfd at the end",                  "[custom]\nmine = \xfd\xba",                          0},
      {"0xfc and five",                    "x = \xfc\xbf\xbf\xbf\xbf\xbf\n",                     0},
      {"0xff and zero bits",               "x = \xff\x80\x80\x80\x80\x80\x80\x80\n",             0},
      {"Latin-1",                          "name = caf\xe9\nnext = 1\n",                         0},
      {"valid UTF-8",                      "name = caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\n", 0},
      {"swallowed inside a wider one",     "x = \xf0\xfd\xba\xba\xba\xba\xba\xba\n",             0},
  };
  std::vector<std::string> paths;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    paths.push_back("case" + std::to_string(paths.size()) + ".cfg");
    ASSERT_EQ(write_bytes(paths.back(), c.text), 0);
    int line = -1;
    EXPECT_EQ(check_settings_file(paths.back().c_str(), &line),
              c.line ? SETTINGS_FILE_HANGS : SETTINGS_FILE_GOOD);
    EXPECT_EQ(line, c.line);
  }
  const std::vector<bool> hangs = library_hangs_on(paths);
  ASSERT_EQ(hangs.size(), paths.size()) << "a reader could not be started";
  for (size_t k = 0; k < paths.size(); ++k)
    EXPECT_EQ(hangs[k], cases[k].line != 0) << cases[k].name;
}

TEST_F(SettingsCheck, NamesThatAreNoFilesNeverBlock) {
  int line = -1;
  unlink("fifo.cfg");
  ASSERT_EQ(mkfifo("fifo.cfg", 0644), 0);
  EXPECT_EQ(check_settings_file("fifo.cfg", &line),
            SETTINGS_FILE_NOT_REGULAR);  // the library would block opening it
  EXPECT_EQ(line, 0);
  mkdir("folder.cfg", 0755);
  EXPECT_EQ(check_settings_file("folder.cfg", &line), SETTINGS_FILE_GOOD);
  EXPECT_EQ(check_settings_file("missing.cfg", &line), SETTINGS_FILE_GOOD);
  EXPECT_EQ(check_settings_file("/dev/null", &line), SETTINGS_FILE_GOOD);  // read as empty
  EXPECT_EQ(check_settings_file("/dev/zero", &line),
            SETTINGS_FILE_NOT_REGULAR);  // it would never end
}

TEST_F(SettingsCheck, StartupCheckNamesThePathAndLine) {
  const std::string home = getenv("HOME");
  ASSERT_EQ(write_bytes(home + "/.allegrorc", "[a]\nb = 1\nc = \xfd\xba\xba\xba\xba\xba\n"), 0);
  ASSERT_EQ(write_bytes("extra.cfg", "fine = 1\n"), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(check_startup_settings("prog", "extra.cfg"), 1);
  EXPECT_EQ(
      testing::internal::GetCapturedStderr().rfind("prog: " + home + "/.allegrorc: line 3: ", 0),
      0u);
  unlink((home + "/.allegrorc").c_str());
  testing::internal::CaptureStderr();
  EXPECT_EQ(check_startup_settings("prog", "extra.cfg"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
