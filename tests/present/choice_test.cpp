// The program's own display settings file on disk: missing, written and read back, damaged,
// unreadable and unwritable, each giving one clear line and leaving the defaults.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "present/display_choice.h"
#include "present/present_geometry.h"
#include "support/scratch_folder.h"

namespace {

// Exercises reading and writing of the display choice against real files, then the path built from
// the environment. Each fixture test gets its own scratch folder, made in SetUp and removed in
// TearDown, and the helpers take names relative to it. The tests start a choice from `defaults`,
// let the reader fill it, and compare with `same`, so a failed or empty read shows up as any field
// that moved. The last test has no fixture, as it touches only environment variables, which it
// puts back itself.
class DisplayChoice : public ::testing::Test {
 protected:
  // A failed assertion here is fatal, so GoogleTest skips the test body and no test works on paths
  // built from an empty folder name.
  void SetUp() override {
    folder = make_scratch_folder("vell-choice");
    ASSERT_FALSE(folder.empty());
  }
  void TearDown() override { remove_scratch_folder(folder); }

  // Replaces any earlier file of that name. Binary mode keeps "\r\n" as given, and the unnamed
  // stream closes at the end of the statement, so the file is complete when this returns.
  void write(const std::string &name, const std::string &text) {
    std::ofstream(folder + "/" + name, std::ios::binary) << text;
  }
  // A file that can't be opened gives an empty string, so a comparison with expected text fails
  // instead of throwing.
  std::string read(const std::string &name) {
    std::ifstream in(folder + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Counts files and subfolders alike; the test on the first character drops "." and "..".
  int entries() {
    int count = 0;
    DIR *d = opendir(folder.c_str());
    while (dirent *e = readdir(d)) count += e->d_name[0] != '.';
    closedir(d);
    return count;
  }

  std::string folder;
  const display_choice defaults = {false, 0, 0, LOOK_SHARP};
};

// Compares field by field, so a field added to display_choice must be added here too or the tests
// won't notice it.
bool same(const display_choice &a, const display_choice &b) {
  return a.windowed == b.windowed && a.window_w == b.window_w && a.window_h == b.window_h &&
         a.look == b.look;
}

TEST_F(DisplayChoice, MissingFileLeavesTheDefaults) {
  display_choice c = defaults;
  std::string error;
  // A missing file counts as success with nothing to report, unlike a damaged one, which gives -1.
  EXPECT_EQ(read_display_choice((folder + "/none.cfg").c_str(), &c, &error), 0);
  EXPECT_TRUE(same(c, defaults));
  EXPECT_EQ(error, "");
}

TEST_F(DisplayChoice, WrittenChoiceReadsBackAndNothingElseIsLeft) {
  const std::string path = folder + "/vell/display.cfg";  // the folder is made on the way
  const display_choice written = {true, 1600, 1200, LOOK_SMOOTH};
  std::string error;
  ASSERT_EQ(write_display_choice(path.c_str(), written, &error), 0) << error;
  display_choice c = defaults;
  ASSERT_EQ(read_display_choice(path.c_str(), &c, &error), 0) << error;
  EXPECT_TRUE(same(c, written));
  // Replaced in place of the old one, no temporary file left beside it.
  const display_choice full = {false, 1600, 1200, LOOK_INTEGER};
  // The second choice differs in mode and look but keeps 1600x1200, so the window size has to
  // survive being saved while full screen. `c` still holds the first choice, so a read that
  // changed nothing would fail.
  ASSERT_EQ(write_display_choice(path.c_str(), full, &error), 0) << error;
  ASSERT_EQ(read_display_choice(path.c_str(), &c, &error), 0);
  EXPECT_TRUE(same(c, full));
  DIR *d = opendir((folder + "/vell").c_str());
  int files = 0;
  while (dirent *e = readdir(d)) files += e->d_name[0] != '.';
  closedir(d);
  EXPECT_EQ(files, 1);
  EXPECT_NE(read("vell/display.cfg").find("screen = full screen\n"), std::string::npos);
}

TEST_F(DisplayChoice, CommentsBlanksAndCarriageReturnsAreRead) {
  // Covers a comment, a line holding only a carriage return, spaces around name and value, and no
  // spaces around the equals sign.
  write("a.cfg", "# mine\r\n\r\n  screen =  window \r\nwindow=1280x960\r\nlook = integer\r\n");
  display_choice c = defaults;
  std::string error;
  ASSERT_EQ(read_display_choice((folder + "/a.cfg").c_str(), &c, &error), 0) << error;
  EXPECT_TRUE(same(c, {true, 1280, 960, LOOK_INTEGER}));
}

TEST_F(DisplayChoice, DamagedFileIsOneLineAndNoValueOfItIsTaken) {
  struct damage {
    const char *text;
    const char *line;  // what the one line names
  };
  // clang-format off
  const damage cases[] = {
    {"screen = window\nlook = blurry\n",         "line 2: look is"     },
    {"screen = windowed\n",                      "line 1: screen is"   },
    {"screen = window\nwindow = 1600\n",         "line 2: window is"   },
    {"window = 0x600\n",                         "line 1: window is"   },
    {"window = 20000x600\n",                     "line 1: window is"   },
    {"window = 800x600x\n",                      "line 1: window is"   },
    {"screen = window\nzoom = 2\n",              "line 2: unknown"     },
    {"\n\nscreen window\n",                      "line 3: no \"name"   },
    {"\xff\xfe\x00garbage",                      "line 1:"             },
  };
  // clang-format on
  for (const damage &d : cases) {
    write("d.cfg", d.text);
    display_choice c = defaults;
    std::string error;
    EXPECT_EQ(read_display_choice((folder + "/d.cfg").c_str(), &c, &error), -1) << d.text;
    // Several cases open with a valid "screen = window" before the bad line, so this fails if
    // values are stored as they are parsed rather than after the whole file is accepted.
    EXPECT_TRUE(same(c, defaults)) << "a value of a damaged file was taken: " << d.text;
    EXPECT_NE(error.find(d.line), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(error.find(folder), 0u) << "the line names the file: " << error;
  }
}

TEST_F(DisplayChoice, UnreadableAndUnwritablePlacesGiveOneLineAndKeepTheOldFile) {
  // A folder under the file's name can't be read as a file even by root, whom permission bits
  // would not stop.
  mkdir((folder + "/folder.cfg").c_str(), 0755);
  display_choice c = defaults;
  std::string error;
  EXPECT_EQ(read_display_choice((folder + "/folder.cfg").c_str(), &c, &error), -1);
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
  EXPECT_TRUE(same(c, defaults));

  // A file where the config folder should be: nothing can be made below it, even for root.
  write("vell", "not a folder");
  error.clear();
  EXPECT_EQ(
      write_display_choice((folder + "/vell/display.cfg").c_str(), {true, 800, 600, 0}, &error),
      -1);
  EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;
  EXPECT_EQ(read("vell"), "not a folder");

  // Over a folder of the file's name: the rename fails, the temporary file is gone.
  const int before = entries();
  error.clear();
  EXPECT_EQ(write_display_choice((folder + "/folder.cfg").c_str(), {true, 800, 600, 0}, &error),
            -1);
  EXPECT_FALSE(error.empty());
  // `before` is 2 here, folder.cfg and vell, so a leftover temporary file with a visible name
  // would make it 3.
  EXPECT_EQ(entries(), before);
}

TEST(DisplayChoicePath, ConfigFolderFromTheEnvironment) {
  const char *config = std::getenv("XDG_CONFIG_HOME");
  // Copied because setenv and unsetenv may invalidate the pointer getenv returned; later the
  // pointer serves only to tell whether the variable was set.
  const std::string saved_config = config ? config : "";
  const char *home = std::getenv("HOME");
  const std::string saved_home = home ? home : "";
  setenv("XDG_CONFIG_HOME", "/x/conf", 1);
  setenv("HOME", "/h", 1);
  // With both variables set, XDG_CONFIG_HOME wins over HOME. The checks are EXPECT, not ASSERT, so
  // a failure still reaches the restoring lines below.
  EXPECT_EQ(display_choice_path("display.cfg"), "/x/conf/vell/display.cfg");
  setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored, as the standard says
  EXPECT_EQ(display_choice_path("display.cfg"), "/h/.config/vell/display.cfg");
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("HOME");
  EXPECT_EQ(display_choice_path("display.cfg"), "");
  if (config) setenv("XDG_CONFIG_HOME", saved_config.c_str(), 1);
  if (home) setenv("HOME", saved_home.c_str(), 1);
}

}  // namespace
