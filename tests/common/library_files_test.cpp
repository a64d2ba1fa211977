// The files the library opens by name, handed over before it starts: on real files in the folders
// it searches, each name of every kind, and the copies it then finds first.
#include "library_files.h"

#include <allegro.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/headless_library.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

std::string bytes_of(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Where the library's resource search finds name; empty when nowhere. The library's own search
// takes no subfolder: "midi/default.cfg", which the patch set's search looks for, is taken from
// the folder where language.dat was found (copied in an earlier row).
std::string found(const std::string &name) {
  char path[1024];
  const size_t slash = name.find('/');
  const std::string base = slash == std::string::npos ? name : "language.dat";
  if (find_allegro_resource(path, base.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr,
                            sizeof path) != 0)
    return "";
  if (slash == std::string::npos) return path;
  return fs::path(path).parent_path().string() + "/" + name;
}

TEST(LibraryFiles, EachNameOfEveryKindIsCopiedPassedOverOrReported) {
  ASSERT_EQ(start_library_without_display(8), 0);
  const scratch_folder scratch("vell-library-files");
  ASSERT_FALSE(scratch.path().empty());
  const fs::path home = scratch.path();
  const fs::path named = home / "named";  // the folder ALLEGRO names
  fs::create_directories(named / "midi");
  setenv("HOME", home.c_str(), 1);
  setenv("ALLEGRO", named.c_str(), 1);
  // The settings the library would read name the language, whose texts are looked for too.
  std::ofstream(named / "allegro.cfg") << "[system]\nlanguage = de\n";

  enum { MISSING, REGULAR, FOLDER, FIFO, DEVICE };
  struct row {
    const char *name;
    int kind;
    const fs::path *where;
  };
  // The copies stay for the run: a midi/default.cfg is looked for before a default.cfg is copied.
  const row rows[] = {
      {"language.dat",     MISSING, &home },
      {"language.dat",     REGULAR, &home },
      {"language.dat",     FOLDER,  &home },
      {"language.dat",     FIFO,    &home },
      {"language.dat",     FIFO,    &named},
      {"language.dat",     DEVICE,  &named},
      {"detext.cfg",       REGULAR, &named},
      {"detext.cfg",       FIFO,    &home },
      {"detext.cfg",       DEVICE,  &home },
      {"patches.dat",      REGULAR, &home },
      {"patches.dat",      FOLDER,  &named},
      {"patches.dat",      FIFO,    &named},
      {"patches.dat",      DEVICE,  &home },
      {"midi/default.cfg", REGULAR, &named},
      {"midi/default.cfg", FIFO,    &named},
      {"default.cfg",      REGULAR, &named},
      {"default.cfg",      FIFO,    &home },
  };
  for (const row &r : rows) {
    const std::string path = (*r.where / r.name).string();
    SCOPED_TRACE(path + " kind " + std::to_string(r.kind));
    fs::remove_all(path);
    if (r.kind == REGULAR) std::ofstream(path) << "bytes of " << r.name;
    if (r.kind == FOLDER) fs::create_directory(path);
    if (r.kind == FIFO) {
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    }
    if (r.kind == DEVICE) fs::create_symlink("/dev/zero", path);
    const bool bad = r.kind == FIFO || r.kind == DEVICE;
    testing::internal::CaptureStderr();
    EXPECT_EQ(hand_over_library_files("vell"), bad ? 1 : 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, bad ? "vell: " + path +
                              ": not a regular file; the Allegro library would wait for ever "
                              "reading it; remove or rename it.\n"
                        : "");
    if (r.kind == REGULAR) {
      // The library finds a copy of the bytes read, in a folder of the program's own.
      const std::string copy = found(r.name);
      EXPECT_NE(copy, path);
      EXPECT_EQ(copy.find(home.string()), std::string::npos) << copy;
      EXPECT_EQ(bytes_of(copy), "bytes of " + std::string(r.name)) << "copy: " << copy;
    }
    fs::remove_all(path);
  }
  // The home folder named twice is told once.
  setenv("ALLEGRO", home.c_str(), 1);
  ASSERT_EQ(mkfifo((home / "language.dat").c_str(), 0644), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(hand_over_library_files("setup"), 1);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
}

TEST(LibraryFiles, TheSettingsTheLibraryWouldReadAreReadOnceAndGivenAsTheyWere) {
  ASSERT_EQ(start_library_without_display(8), 0);
  const scratch_folder scratch("vell-library-settings");
  ASSERT_FALSE(scratch.path().empty());
  const fs::path home = scratch.path();
  fs::create_directories(home / "allegro.cfg");  // a folder: passed over, as the library does
  setenv("HOME", home.c_str(), 1);
  unsetenv("ALLEGRO");
  const std::string text = "# mine\n[system]\nlanguage = fr\n[sound]\nmidi_card = 0\n";
  std::ofstream(home / ".allegrorc") << text;
  EXPECT_EQ(hand_over_library_files("vell"), 0);
  // The library's settings file is now a memory file holding those bytes: the name is never read
  // again, whatever is put there.
  fs::remove(home / ".allegrorc");
  ASSERT_EQ(mkfifo((home / ".allegrorc").c_str(), 0644), 0);
  EXPECT_EQ(get_config_string("system", "language", "none"), std::string("fr"));
  EXPECT_EQ(get_config_int("sound", "midi_card", -1), 0);
}

}  // namespace
