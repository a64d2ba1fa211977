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

#include <cerrno>
#include <cstdio>
#include <string>

#include "settings_text.h"
#include "test_files.h"

namespace {

// Whether the library's reader, given the file in a child process, is still busy after five
// seconds (it is then killed); a healthy read takes milliseconds.
bool library_hangs_on(const std::string &path) {
  const pid_t child = fork();
  if (child == 0) {
    set_config_file(path.c_str());
    _exit(0);
  }
  const struct timespec pause = {0, 10 * 1000 * 1000};
  for (int i = 0; i < 500; ++i) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) return false;
    nanosleep(&pause, nullptr);
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return true;
}

class SettingsCheck : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static char folder[] = "/tmp/settings-check-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    ASSERT_EQ(chdir(folder), 0);
    setenv("HOME", folder, 1);
    ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0);
  }
};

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
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    write_bytes("case.cfg", c.text);
    int line = -1;
    EXPECT_EQ(check_settings_file("case.cfg", &line),
              c.line ? SETTINGS_FILE_HANGS : SETTINGS_FILE_GOOD);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(library_hangs_on("case.cfg"), c.line != 0);
  }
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
  write_bytes(home + "/.allegrorc", "[a]\nb = 1\nc = \xfd\xba\xba\xba\xba\xba\n");
  write_bytes("extra.cfg", "fine = 1\n");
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
