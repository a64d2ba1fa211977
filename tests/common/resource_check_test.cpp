// The start-up check of the language file the library opens by itself, on real files in the
// folders it searches.
#include "resource_check.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(ResourceCheck, OnlyANameAnOpenWouldWaitOnIsReported) {
  const scratch_folder scratch("vell-resources");
  ASSERT_FALSE(scratch.path().empty());
  const fs::path home = scratch.path();
  const fs::path named = home / "named";  // the folder ALLEGRO names
  fs::create_directories(named);
  // Both variables are set before the first check, so the search runs in the scratch folders and
  // not in the user's real home.
  setenv("HOME", home.c_str(), 1);
  setenv("ALLEGRO", named.c_str(), 1);
  const std::string in_home = (home / "language.dat").string();
  const std::string in_named = (named / "language.dat").string();

  enum { MISSING, REGULAR, FOLDER, FIFO, DEVICE };
  struct row {
    const char *what;
    int kind;
    const std::string *where;
  };
  const row rows[] = {
      {"none",                MISSING, &in_home },
      {"a regular file",      REGULAR, &in_home },
      {"a folder",            FOLDER,  &in_home },
      {"a FIFO in HOME",      FIFO,    &in_home },
      {"a FIFO in ALLEGRO",   FIFO,    &in_named},
      {"a link to /dev/zero", DEVICE,  &in_named},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.what);
    // Both places are emptied for each row, because an entry left by the row before would be
    // counted too and would make mkfifo or create_symlink fail. For the link to /dev/zero,
    // remove_all deletes the link and not its target.
    fs::remove_all(in_home);
    fs::remove_all(in_named);
    const std::string &path = *r.where;
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the check runs.
    if (r.kind == REGULAR) std::ofstream(path) << "slh.ALL.";
    if (r.kind == FOLDER) fs::create_directory(path);
    if (r.kind == FIFO) {
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    }
    if (r.kind == DEVICE) fs::create_symlink("/dev/zero", path);
    // A folder is expected to pass like a regular or missing file: the result is 0 and nothing is
    // printed.
    const bool bad = r.kind == FIFO || r.kind == DEVICE;
    testing::internal::CaptureStderr();
    EXPECT_EQ(check_startup_resources("vell"), bad ? 1 : 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, bad ? "vell: " + path +
                              ": not a regular file; the Allegro library would wait for ever "
                              "reading it; remove or rename it.\n"
                        : "");
  }
  // The home folder named twice is told once.
  setenv("ALLEGRO", home.c_str(), 1);
  // The name is free here because the last row cleared it and put its link in the other folder,
  // which neither variable names now.
  ASSERT_EQ(mkfifo(in_home.c_str(), 0644), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(check_startup_resources("setup"), 1);
  const std::string said = testing::internal::GetCapturedStderr();
  // The first line break is the last character, so one line was printed.
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
}

}  // namespace
