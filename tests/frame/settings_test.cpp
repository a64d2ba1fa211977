// Start-up settings and "Save and Exit": what is read from allegro.cfg, what the library's
// configuration holds afterwards, and what the file holds after saving.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "app/settings_load.h"
#include "frame/notice.h"
#include "frame_fixture.h"
#include "settings/save_exit.h"
#include "settings/settings_table.h"
#include "sound/sound_params.h"
#include "support/file_bytes.h"

namespace {

using Sections = std::map<std::string, std::map<std::string, std::string>>;

// The file as sections of keys with their values, white space around values removed.
Sections parse(const std::string &text) {
  Sections sections;
  std::string section, line;
  std::istringstream in(text);
  auto trim = [](std::string s) {
    s.erase(0, s.find_first_not_of(" \t\r"));
    s.erase(s.find_last_not_of(" \t\r") + 1);
    return s;
  };
  while (std::getline(in, line)) {
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      section = line.substr(1, line.find(']') - 1);
    } else if (line.find('=') != std::string::npos) {
      sections[section][trim(line.substr(0, line.find('=')))] =
          trim(line.substr(line.find('=') + 1));
    }
  }
  return sections;
}

// Every section and key of the library's current configuration.
Sections current_configuration() {
  Sections sections;
  const char **names = nullptr;
  int n = list_config_sections(&names);
  std::set<std::string> section_names;
  for (int i = 0; i < n; i++) {  // listed in brackets, "[sound]"
    std::string name = names[i];
    section_names.insert(name.size() > 1 && name[0] == '[' ? name.substr(1, name.size() - 2)
                                                           : name);
  }
  free_config_entries(&names);
  section_names.insert("");
  for (const std::string &section : section_names) {
    int keys = list_config_entries(section.c_str(), &names);
    for (int i = 0; i < keys; i++)
      sections[section][names[i]] = get_config_string(section.c_str(), names[i], "");
    free_config_entries(&names);
  }
  return sections;
}

class Settings : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_FALSE(start_setup_in_temp_folder().empty()); }
  // Starts the settings load over a given allegro.cfg, or none.
  static void load(const char *file_text) {
    if (file_text)
      ASSERT_EQ(write_bytes("allegro.cfg", file_text), 0);
    else
      unlink("allegro.cfg");
    load_settings();
  }
};

TEST_F(Settings, KeyboardAndLanguageFallBackWhenBlankOrMissing) {
  struct Case {
    const char *file;
    const char *keyboard, *language;
  } cases[] = {
      {nullptr,                                     "us", "en"},
      {"[system]\n",                                "us", "en"},
      {"[system]\nkeyboard =\nlanguage =\n",        "us", "en"},
      {"[system]\nkeyboard = \t \nlanguage =   \n", "us", "en"},
      {"[system]\nkeyboard = de\nlanguage = fr\n",  "de", "fr"},
      {"[system]\nkeyboard = de\n",                 "de", "en"},
  };
  for (const Case &c : cases) {
    load(c.file);
    EXPECT_STREQ(keyboard_setting, c.keyboard) << (c.file ? c.file : "no file");
    EXPECT_STREQ(language_setting, c.language) << (c.file ? c.file : "no file");
  }
}

TEST_F(Settings, MissingFileGivesTheDefaultsInMemory) {
  load(nullptr);
  Sections config = current_configuration();
  for (sound_param *row = sound_params; row->key; row++) {
    SCOPED_TRACE(row->key);
    EXPECT_STREQ(row->value, row->default_value);
    if (row->default_value[0])
      EXPECT_EQ(config["sound"][row->key], row->default_value);
    else
      EXPECT_EQ(config["sound"].count(row->key), 0u);  // an empty value leaves no key
  }
  EXPECT_EQ(access("allegro.cfg", F_OK), -1);
}

TEST_F(Settings, LongValuesAreCutAtWholeCharacters) {
  // "\xc3\xa9" is one two-byte character: it would straddle the limit, so it goes as a whole.
  std::string keyboard = std::string(254, 'k') + "\xc3\xa9";          // 256 bytes
  std::string language = std::string(253, 'l') + "\xc3\xa9";          // 255 bytes: fits
  std::string patches = std::string(510, 'p') + "\xc3\xa9" + "tail";  // over 511
  std::string file = "[system]\nkeyboard = " + keyboard + "\nlanguage = " + language +
                     "\n[sound]\npatches = " + patches + "\n";
  load(file.c_str());
  EXPECT_EQ(std::string(keyboard_setting), std::string(254, 'k'));
  EXPECT_EQ(std::string(language_setting), language);
  sound_param *row = find_param("patches");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(std::string(row->value), std::string(510, 'p'));

  std::string fits = std::string(509, 'p') + "\xc3\xa9";  // 511 bytes
  load(("[sound]\npatches = " + fits + "\n").c_str());
  EXPECT_EQ(std::string(row->value), fits);
}

TEST_F(Settings, OnlyTheSoundSectionIsLeftInTheLibrary) {
  load(
      "[system]\nkeyboard = de\nlanguage = fr\n"
      "[graphics]\ngfx_card = XWIN\n"
      "[mouse]\nmouse = XWIN\n"
      "[joystick]\njoytype = 0\n"
      "[sound]\ndigi_card = ALSA\nquality = 2\nunknown_key = 7\n"
      "top_level = 1\n");
  Sections config = current_configuration();
  std::set<std::string> keys;
  for (sound_param *row = sound_params; row->key; row++) keys.insert(row->key);
  for (const auto &section : config) {
    for (const auto &key : section.second) {
      EXPECT_EQ(section.first, "sound") << key.first;
      EXPECT_EQ(keys.count(key.first), 1u) << key.first;
    }
  }
  EXPECT_EQ(config["sound"]["digi_card"], "ALSA");
  EXPECT_EQ(config["sound"]["quality"], "2");
  EXPECT_STREQ(keyboard_setting, "de");
}

TEST_F(Settings, SaveKeepsOtherSectionsAndChangesOfOtherPrograms) {
  load(
      "[graphics]\ngfx_card = XWIN\n"
      "[system]\nkeyboard = de\nlanguage = fr\n"
      "[sound]\ndigi_card = ALSA\n");
  // Meanwhile another program changes the file.
  ASSERT_EQ(write_bytes("allegro.cfg",
                        "[graphics]\ngfx_card = XWIN\ngfx_cardw = 1\n"
                        "[system]\nkeyboard = it\nlanguage = fr\n"
                        "[other]\nadded = yes\n"),
            0);
  snprintf(keyboard_setting, sizeof keyboard_setting, "fr");
  EXPECT_EQ(save_and_exit(), 4);
  flush_config_file();

  Sections file = parse(read_bytes("allegro.cfg"));
  EXPECT_EQ(file["graphics"]["gfx_card"], "XWIN");
  EXPECT_EQ(file["graphics"]["gfx_cardw"], "1");
  EXPECT_EQ(file["other"]["added"], "yes");
  EXPECT_EQ(file["system"]["keyboard"], "fr");
  EXPECT_EQ(file["system"]["language"], "fr");
  EXPECT_EQ(file["mouse"].count("mouse"), 1u);
  EXPECT_EQ(file["joystick"]["joytype"], "0");
  for (sound_param *row = sound_params; row->key; row++) {
    SCOPED_TRACE(row->key);
    ASSERT_EQ(file["sound"].count(row->key), 1u);  // an empty value is there, blank
    EXPECT_EQ(file["sound"][row->key], row->value);
  }
  EXPECT_EQ(file["sound"]["digi_card"], "ALSA");
  EXPECT_EQ(file["sound"]["patches"], "");
}

// The whole file after a save, byte for byte: the owned keys in the table's order, changed where
// the library reads them and added at their section's end, every other byte as it was (no mouse
// driver is installed here: the library's mouse type is -1).
TEST_F(Settings, SaveGivesTheseBytes) {
  load(
      "# kept\n[system]\nkeyboard = de\n\n[sound]\nquality=2\npatches = /p.cfg\nother = 1\n"
      "[joystick]\njoyname = x\n[graphics]\ngfx_card = XWIN\n");
  snprintf(keyboard_setting, sizeof keyboard_setting, "fr");
  find_param("digi_volume")->value[0] = 0;
  EXPECT_EQ(save_and_exit(), 4);
  flush_config_file();
  EXPECT_EQ(read_bytes("allegro.cfg"),
            "# kept\n[system]\nkeyboard = fr\nlanguage = en\n\n[sound]\nquality = 2\n"
            "patches = /p.cfg\nother = 1\ndigi_card = -1\nmidi_card = -1\ndigi_volume =  \n"
            "midi_volume = -1\ndigi_voices = -1\nmidi_voices = -1\nflip_pan = 0\n"
            "[joystick]\njoyname = x\njoytype = 0\n[graphics]\ngfx_card = XWIN\n"
            "[mouse]\nmouse = -1\n");
}

// A bitmap that cannot be made ends the program with status 1 and says why (without xmessage on
// the path the library prints the message on stdout, which is joined to stderr here).
TEST(StartupDeathTest, OutOfMemoryStopsWithAMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        start_setup_in_temp_folder();
        setenv("PATH", "/nonexistent", 1);
        dup2(2, 1);
        stop_for_memory("for a dialog");
      },
      ::testing::ExitedWithCode(1), "Not enough memory\nfor a dialog\n");
}

}  // namespace
