// The Locale page against the real library: lists read from datafiles packed by dat, sorting,
// preselection, warnings and errors, the page's OK and Cancel, and the reload of the library's
// texts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "frame/dialog_stack.h"
#include "input/locale_page.h"
#include "input_fixture.h"
#include "settings/settings_table.h"
#include "support/file_bytes.h"

namespace {

enum { OK = 0, CANCEL = 1, KEYBOARDS = 2, LANGUAGES = 3 };

const std::vector<datafile_object> us_and_france = {
    {"us.cfg", "keyboard_name = United States\n"},
    {"fr.cfg", "keyboard_name = France\n"       },
};
const std::vector<datafile_object> english_and_german = {
    {"entext.cfg", "language_name = English\n"},
    {"detext.cfg", "language_name = Deutsch\n"},
};

std::vector<std::string> list_of(char **texts, int count) {
  return std::vector<std::string>(texts, texts + count);
}

class Locale : public input_page_test {
 protected:
  void SetUp() override {
    free_locale_lists();
    locale_dialog[KEYBOARDS].d1 = locale_dialog[LANGUAGES].d1 = 0;
    set_settings("us", "en");
    ASSERT_TRUE(make_datafile(home + "/keyboard.dat", us_and_france));
    ASSERT_TRUE(make_datafile(home + "/language.dat", english_and_german));
    take_alerts();
  }
  void TearDown() override {
    if (top_dialog() != main_dialog || dialog_stack[dialog_depth - 1].state != DIALOG_RUNNING) {
      EXPECT_TRUE(leave_page());
    }
  }
  static void set_settings(const char *keyboard, const char *language) {
    ustrzcpy(keyboard_setting, sizeof keyboard_setting, keyboard);
    ustrzcpy(language_setting, sizeof language_setting, language);
  }
  // Opens the page as the main menu's Locale button does; true when the page came up.
  static bool open_page(void) {
    EXPECT_EQ(open_locale_page(), HANDLER_STAY);
    if (dialog_stack[dialog_depth - 1].state != DIALOG_COVERING) return false;
    return run_until_running() && top_dialog() == locale_dialog;
  }
};

TEST_F(Locale, ListsAreSortedByNameAndTheSettingIsPreselected) {
  ASSERT_TRUE(open_page());
  EXPECT_TRUE(take_alerts().empty());
  EXPECT_EQ(list_of(keyboard_names, keyboard_count),
            (std::vector<std::string>{"France", "United States"}));
  EXPECT_EQ(list_of(keyboard_codes, keyboard_count), (std::vector<std::string>{"FR", "US"}));
  EXPECT_EQ(list_of(language_names, language_count),
            (std::vector<std::string>{"Deutsch", "English"}));
  EXPECT_EQ(locale_dialog[KEYBOARDS].d1, 1);
  EXPECT_EQ(locale_dialog[LANGUAGES].d1, 1);
  int size = -1;
  EXPECT_EQ(keyboard_getter(-1, &size), nullptr);
  EXPECT_EQ(size, 2);
  EXPECT_STREQ(keyboard_getter(0, nullptr), "France");

  EXPECT_EQ(locale_handler(OK), HANDLER_CLOSE);
  EXPECT_STREQ(keyboard_setting, "US");  // the code as the datafile spells it
  EXPECT_STREQ(language_setting, "EN");
}

TEST_F(Locale, MissingSettingIsAppendedWarnedOnceAndSortedLater) {
  set_settings("ab", "en");
  ASSERT_TRUE(open_page());
  EXPECT_EQ(take_alerts(),
            std::vector<std::string>{"Warning: current keyboard|(ab)|not found in keyboard.dat"});
  EXPECT_EQ(list_of(keyboard_names, keyboard_count),
            (std::vector<std::string>{"France", "United States", "ab"}));
  EXPECT_EQ(locale_dialog[KEYBOARDS].d1, 2);
  locale_handler(OK);
  EXPECT_STREQ(keyboard_setting, "ab");
  ASSERT_TRUE(leave_page());

  ASSERT_TRUE(open_page());
  EXPECT_TRUE(take_alerts().empty());
  EXPECT_EQ(list_of(keyboard_names, keyboard_count),
            (std::vector<std::string>{"ab", "France", "United States"}));
  EXPECT_EQ(locale_dialog[KEYBOARDS].d1, 0);
}

TEST_F(Locale, MissingLanguageIsWarnedAfterTheKeyboard) {
  set_settings("xx", "yy");
  ASSERT_TRUE(open_page());
  EXPECT_EQ(take_alerts(), (std::vector<std::string>{
                               "Warning: current keyboard|(xx)|not found in keyboard.dat",
                               "Warning: current language|(yy)|not found in language.dat",
                           }));
  EXPECT_STREQ(language_getter(locale_dialog[LANGUAGES].d1, nullptr), "yy");
}

TEST_F(Locale, ObjectsAreTakenByTheirSuffix) {
  // The same objects in both datafiles; no object names itself, so the code is the display name.
  const char *unnamed = "[other]\nkeyboard_name = not in the unnamed section\n";
  const std::vector<datafile_object> objects = {
      {"us.cfg",      unnamed},
      {"a.cfgx",      unnamed},
      {"a_cfg.cfg",   unnamed},
      {"abctext.cfg", unnamed},
      {"frtext.cfg",  unnamed},
  };
  ASSERT_TRUE(make_datafile(home + "/keyboard.dat", objects));
  ASSERT_TRUE(make_datafile(home + "/language.dat", objects));
  set_settings("us", "abc");
  ASSERT_TRUE(open_page());
  EXPECT_TRUE(take_alerts().empty());
  // US_CFG, ABCTEXT_CFG and FRTEXT_CFG end in _CFG; A_CFGX does not, and in A_CFG_CFG the first
  // _CFG is not at the end.
  EXPECT_EQ(list_of(keyboard_codes, keyboard_count),
            (std::vector<std::string>{"ABCTEXT", "FRTEXT", "US"}));
  EXPECT_EQ(list_of(keyboard_names, keyboard_count),
            (std::vector<std::string>{"ABCTEXT", "FRTEXT", "US"}));
  EXPECT_EQ(list_of(language_codes, language_count), (std::vector<std::string>{"ABC", "FR"}));
}

TEST_F(Locale, ObjectsThatAreNoTextInTheEncodingAreNamedByTheirCode) {
  // Each broken object but HANG would have its name read from a valid line; the library's reader
  // never returns from HANG's text, so no such object is read at all.
  using namespace std::string_literals;
  const std::string hang = "keyboa\xFF" + std::string(33, '\x99') +
                           "F = Frrd_t\x01"
                           "d\x0Es\nFCFG";
  const std::string german = "Deutsch \xC3\xA4\xE2\x82\xAC\xF0\x9F\x8E\xB9";
  const std::vector<datafile_object> objects = {
      {"us.cfg",    "keyboard_name = United States\n"     },
      {"cut.cfg",   "keyboard_name = Cut\n\xC3"           },
      {"stray.cfg", "keyboard_name = Stray\n\x80\n"       },
      {"long.cfg",  "keyboard_name = Overlong\n\xC0\xAF\n"},
      {"hang.cfg",  hang                                  },
      {"zero.cfg",  "keyboard_name = Zero\n\0\n"s         },
      {"de.cfg",    "keyboard_name = " + german + "\n"    },
  };
  ASSERT_TRUE(make_datafile(home + "/keyboard.dat", objects));
  load_locale_list(KEYBOARD_LIST);
  EXPECT_TRUE(take_alerts().empty());
  EXPECT_EQ(list_of(keyboard_codes, keyboard_count),
            (std::vector<std::string>{"US", "CUT", "STRAY", "LONG", "HANG", "ZERO", "DE"}));
  EXPECT_EQ(
      list_of(keyboard_names, keyboard_count),
      (std::vector<std::string>{"United States", "CUT", "STRAY", "LONG", "HANG", "ZERO", german}));
}

TEST_F(Locale, UnreadableDatafileGivesItsErrorAndTheOtherListStillWorks) {
  // What becomes of the file: removed, replaced by a text, cut to half, its first object's
  // unpacked size made larger than its stored size (the library would read past the data), or
  // a FIFO, on which an open would wait for ever (the test's time limit fails it then).
  enum { MISSING, NOT_DATAFILE, CUT_SHORT, CHUNK_SIZE, FIFO };
  struct Case {
    const char *what;
    const char *file;
    int damage;
    const char *error;
  } cases[] = {
      {"keyboard.dat missing",         "keyboard.dat", MISSING,      "Error reading keyboard.dat"},
      {"keyboard.dat broken",          "keyboard.dat", NOT_DATAFILE, "Error reading keyboard.dat"},
      {"keyboard.dat cut short",       "keyboard.dat", CUT_SHORT,    "Error reading keyboard.dat"},
      {"keyboard.dat chunk too large", "keyboard.dat", CHUNK_SIZE,   "Error reading keyboard.dat"},
      {"language.dat missing",         "language.dat", MISSING,      "Error reading language.dat"},
      {"language.dat broken",          "language.dat", NOT_DATAFILE, "Error reading language.dat"},
      {"language.dat cut short",       "language.dat", CUT_SHORT,    "Error reading language.dat"},
      {"language.dat chunk too large", "language.dat", CHUNK_SIZE,   "Error reading language.dat"},
      {"keyboard.dat a FIFO",          "keyboard.dat", FIFO,         "Error reading keyboard.dat"},
      {"language.dat a FIFO",          "language.dat", FIFO,         "Error reading language.dat"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    std::string path = home + "/" + c.file;
    std::string bytes = read_bytes(path);
    ASSERT_GT(bytes.size(), 40u);
    const size_t chunk = bytes.find("DATA");
    ASSERT_NE(chunk, std::string::npos);
    switch (c.damage) {
      case MISSING:
        remove(path.c_str());
        break;
      case NOT_DATAFILE:
        ASSERT_EQ(write_bytes(path, "slh.ALL.not a datafile at all"), 0);
        break;
      case CUT_SHORT:
        ASSERT_EQ(write_bytes(path, bytes.substr(0, bytes.size() / 2)), 0);
        break;
      case CHUNK_SIZE:
        bytes[chunk + 8] = '\x7f';  // the high byte of the unpacked size
        ASSERT_EQ(write_bytes(path, bytes), 0);
        break;
      case FIFO:
        remove(path.c_str());
        ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
        break;
    }
    locale_dialog[KEYBOARDS].d1 = locale_dialog[LANGUAGES].d1 = 0;
    ASSERT_TRUE(open_page());
    EXPECT_EQ(take_alerts(), std::vector<std::string>{c.error});
    bool keyboard_readable = std::string(c.file) != "keyboard.dat";
    EXPECT_EQ(keyboard_count, keyboard_readable ? 2 : 0);
    EXPECT_EQ(language_count, keyboard_readable ? 0 : 2);
    locale_handler(OK);
    // Only the list that was read is applied.
    EXPECT_STREQ(keyboard_setting, keyboard_readable ? "US" : "us");
    EXPECT_STREQ(language_setting, keyboard_readable ? "en" : "EN");
    ASSERT_TRUE(leave_page());
  }
}

// Files rewritten by the library's dat tool, which adds its hidden info object and properties
// (dates, original names), read as the files they were.
TEST_F(Locale, DatafilesRewrittenByTheToolAreRead) {
  for (const char *rewrite : {"-c1 -w", "-c0 -w", "-c2 -w"}) {
    SCOPED_TRACE(rewrite);
    SetUp();
    for (const char *file : {"keyboard.dat", "language.dat"}) {
      const std::string command =
          DAT_TOOL " " + std::string(rewrite) + " '" + home + "/" + file + "' >/dev/null 2>&1";
      ASSERT_EQ(system(command.c_str()), 0) << command;
      ASSERT_NE(read_bytes(home + "/" + file).size(), 0u);
    }
    ASSERT_TRUE(open_page());
    EXPECT_TRUE(take_alerts().empty());
    EXPECT_EQ(list_of(keyboard_names, keyboard_count),
              (std::vector<std::string>{"France", "United States"}));
    EXPECT_EQ(list_of(language_names, language_count),
              (std::vector<std::string>{"Deutsch", "English"}));
    ASSERT_TRUE(leave_page());
  }
}

TEST_F(Locale, NeitherDatafileReadableOpensNoPageAndTriesAgainNextTime) {
  remove((home + "/keyboard.dat").c_str());
  remove((home + "/language.dat").c_str());
  const std::vector<std::string> errors = {"Error reading keyboard.dat",
                                           "Error reading language.dat"};
  for (int press = 0; press < 2; press++) {
    EXPECT_EQ(open_locale_page(), HANDLER_STAY);
    EXPECT_EQ(take_alerts(), errors);
    EXPECT_EQ(top_dialog(), main_dialog);
    EXPECT_EQ(dialog_stack[dialog_depth - 1].state, DIALOG_RUNNING);
  }
  // Once the files are there, the next press reads them.
  ASSERT_TRUE(make_datafile(home + "/keyboard.dat", us_and_france));
  ASSERT_TRUE(open_page());
  EXPECT_EQ(take_alerts(), std::vector<std::string>{"Error reading language.dat"});
  EXPECT_EQ(keyboard_count, 2);
}

TEST_F(Locale, CancelAndEscChangeNothingWhileEitherListAppliesBoth) {
  for (int ending : {int(CANCEL), -1}) {
    ASSERT_TRUE(open_page());
    locale_dialog[KEYBOARDS].d1 = 0;  // France
    locale_dialog[LANGUAGES].d1 = 0;  // Deutsch
    EXPECT_EQ(locale_handler(ending), HANDLER_CLOSE);
    EXPECT_STREQ(keyboard_setting, "us");
    EXPECT_STREQ(language_setting, "en");
    ASSERT_TRUE(leave_page());
  }
  // A double click ends the page through the list it was made in; both selections are stored.
  for (int list : {int(KEYBOARDS), int(LANGUAGES)}) {
    set_settings("us", "en");
    ASSERT_TRUE(open_page());
    locale_dialog[KEYBOARDS].d1 = 0;
    locale_dialog[LANGUAGES].d1 = 0;
    EXPECT_EQ(locale_handler(list), HANDLER_CLOSE);
    EXPECT_STREQ(keyboard_setting, "FR");
    EXPECT_STREQ(language_setting, "DE");
    ASSERT_TRUE(leave_page());
  }
}

// Every section and key of the current configuration with its value.
std::map<std::string, std::string> configuration_contents(void) {
  std::map<std::string, std::string> contents;
  const char **sections = nullptr;
  int section_count = list_config_sections(&sections);
  std::vector<std::string> names(sections, sections + section_count);
  free_config_entries(&sections);
  names.push_back("");  // the unnamed section
  for (const std::string &section : names) {
    const char *name = section.empty() ? nullptr : section.c_str();
    const char **entries = nullptr;
    int entry_count = list_config_entries(name, &entries);
    for (int i = 0; i < entry_count; i++)
      contents[section + "/" + entries[i]] = get_config_string(name, entries[i], "");
    free_config_entries(&entries);
  }
  return contents;
}

TEST_F(Locale, ChosenLanguageTranslatesTheLibraryAndKeepsTheWorkingConfiguration) {
  // The project's own language.dat, as the build packs it.
  std::filesystem::copy_file(DIST_DIR "/language.dat", home + "/language.dat",
                             std::filesystem::copy_options::overwrite_existing);
  std::map<std::string, std::string> before = configuration_contents();
  ASSERT_FALSE(before.empty());
  ASSERT_TRUE(open_page());
  int french = -1;
  for (int i = 0; i < language_count; i++)
    if (std::string(language_codes[i]) == "FR") french = i;
  ASSERT_GE(french, 0);
  EXPECT_STREQ(language_names[french],
               "Fran\xC3\xA7"
               "ais");
  locale_dialog[LANGUAGES].d1 = french;
  locale_handler(OK);
  EXPECT_STREQ(get_config_text("No joystick"), "Pas de joystick");
  EXPECT_EQ(configuration_contents(), before);
  // The library's own messages follow: a driver's name and an error text.
  install_joystick(JOY_TYPE_NONE);
  EXPECT_STREQ(joystick_driver->name, "Pas de joystick");
  remove_joystick();
  ASSERT_TRUE(leave_page());

  ASSERT_TRUE(open_page());
  locale_dialog[LANGUAGES].d1 = 1;  // English, after Deutsch
  ASSERT_STREQ(language_codes[1], "EN");
  locale_handler(OK);
  EXPECT_STREQ(get_config_text("No joystick"), "No joystick");
  EXPECT_EQ(configuration_contents(), before);
}

}  // namespace
