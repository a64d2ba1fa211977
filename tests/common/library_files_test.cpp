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
  fs::remove(home / "language.dat");
  // A patch map found where the library looks gives each patch it names as the file checked: a
  // patch on which the library would wait is told as the map's own name would be.
  std::ofstream(home / "piano.pat") << "piano";
  std::ofstream(home / "default.cfg") << "0 piano\n1 drum.pat\n";
  ASSERT_EQ(mkfifo((home / "drum.pat").c_str(), 0644), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(hand_over_library_files("vell"), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "vell: " + (home / "drum.pat").string() +
                ": not a regular file; the Allegro library would wait for ever reading it; remove "
                "or rename it.\n");
  fs::remove(home / "drum.pat");
  testing::internal::CaptureStderr();
  EXPECT_EQ(hand_over_library_files("vell"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  std::istringstream map(bytes_of(found("default.cfg")));
  std::string number, patch;
  map >> number >> patch;
  EXPECT_EQ(number, "0");
  EXPECT_EQ(bytes_of(patch), "piano") << patch;  // "piano" is read as piano.pat
  EXPECT_FALSE(map >> number) << "a patch missing is left out";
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

TEST(LibraryFiles, ThePatchSetTheSettingsNameIsGivenAsTheFileChecked) {
  ASSERT_EQ(start_library_without_display(8), 0);
  const scratch_folder scratch("vell-library-named");
  ASSERT_FALSE(scratch.path().empty());
  const fs::path home = scratch.path();
  std::ofstream(home / "piano.pat") << "piano";
  std::ofstream(home / "drum.pat") << "drum";
  const std::string map =
      "drumset 0\n 35\tdrum amp=100\n0 " + (home / "piano.pat").string() + "\n1 missing.pat\n";
  enum { MAP, DATAFILE, FIFO, DEVICE, FOLDER, DANGLING, LOOPING, FIFO_PATCH };
  struct row {
    const char *name;
    int kind;
    const char *said;  // what the one line says of the file named, empty when none
  };
  // A failure the same as the one before is not told again (the setup checks at each test of
  // sound): rows that fail alike are kept apart, so that each row's line is seen.
  const row rows[] = {
      {"set.cfg",  MAP,        ""                                 },
      {"set.cfg",  FIFO,       "not a regular file"               },
      {"set.DAT",  DATAFILE,   ""                                 },
      {"set.cfg",  DEVICE,     "not a regular file"               },
      {"set.cfg",  DANGLING,   "No such file or directory"        },
      {"set.cfg",  FOLDER,     "not a regular file"               },
      {"set.cfg",  LOOPING,    "Too many levels of symbolic links"},
      {"drum.pat", FIFO_PATCH, "not a regular file"               },
  };
  for (const row &r : rows) {
    const fs::path path = home / r.name;
    SCOPED_TRACE(path.string() + " kind " + std::to_string(r.kind));
    fs::remove_all(home / "set.cfg");
    fs::remove_all(home / "set.DAT");
    if (r.kind == MAP || r.kind == FIFO_PATCH) std::ofstream(home / "set.cfg") << map;
    if (r.kind == DATAFILE) std::ofstream(path) << "datafile bytes";
    if (r.kind == FIFO) {
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    }
    if (r.kind == DEVICE) fs::create_symlink("/dev/zero", path);
    if (r.kind == FOLDER) fs::create_directory(path);
    if (r.kind == DANGLING) fs::create_symlink(home / "nothing", path);
    if (r.kind == LOOPING) fs::create_symlink(path, path);
    if (r.kind == FIFO_PATCH) {
      fs::remove(path);
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    }
    const std::string named = (r.kind == DATAFILE ? home / "set.DAT" : home / "set.cfg").string();
    set_config_string("sound", "patches", named.c_str());
    testing::internal::CaptureStderr();
    hand_over_named_patches("setup");
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string given = get_config_string("sound", "patches", "");
    if (r.said[0]) {
      EXPECT_EQ(said, "setup: " + path.string() + ": " + r.said +
                          "; the MIDI patch set named in allegro.cfg is not used.\n");
      EXPECT_FALSE(fs::exists(given)) << given;  // the library finds no patch set
    } else {
      EXPECT_EQ(said, "");
      EXPECT_EQ(given.find(home.string()), std::string::npos) << given;
      EXPECT_EQ(fs::path(given).extension(), fs::path(named).extension());
    }
    if (r.kind == DATAFILE) {
      EXPECT_EQ(bytes_of(given), "datafile bytes");
    }
    if (r.kind == MAP) {
      // Each patch is named by a link to the file checked, however its name was written; a
      // patch missing is left out. A file swapped in afterwards is never read.
      fs::remove(home / "piano.pat");
      ASSERT_EQ(mkfifo((home / "piano.pat").c_str(), 0644), 0) << "piano.pat";
      std::istringstream lines(bytes_of(given));
      std::string line, number, patch, options;
      std::getline(lines, line);
      EXPECT_EQ(line, "drumset 0");
      for (const char *expected : {"drum", "piano"}) {
        ASSERT_TRUE(std::getline(lines, line));
        std::istringstream(line) >> number >> patch >> options;
        EXPECT_EQ(patch.find(home.string()), std::string::npos) << line;
        EXPECT_EQ(bytes_of(patch), expected) << line;
        EXPECT_EQ(options, expected == std::string("drum") ? "amp=100" : "") << line;
        options.clear();
      }
      EXPECT_FALSE(std::getline(lines, line)) << line;
      fs::remove(home / "piano.pat");
      std::ofstream(home / "piano.pat") << "piano";
    }
    if (r.kind == FIFO_PATCH) {
      fs::remove(path);
      std::ofstream(path) << "drum";
    }
    // Sound removed, the working configuration names again what the settings named.
    restore_named_patches();
    EXPECT_EQ(get_config_string("sound", "patches", ""), named);
  }
}

}  // namespace
