// The driver lists and the driver dialog, driven through the dialog stack.
#include "sound/driver_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/dialog_stack.h"
#include "frame/help_line.h"
#include "sound/param_dialog.h"
#include "sound/sound_params.h"
#include "sound_fixture.h"

// Checks the digital and MIDI driver lists, the dialog that offers them and the parameter dialog
// that some entries lead to. A test loads a configuration text, opens the page for one of the two
// kinds, acts on the running dialog and then reads back what was stored. The configuration has to
// be started before the page is opened, and a dialog has to be running before its records are read
// or changed. The dialogs and choice lists are globals shared by the tests.
enum { DRIVER_OK = 0, DRIVER_CANCEL = 1, DRIVER_LIST = 2 };

static std::vector<std::string> listed_texts(void) {
  int count = 0;
  // Index -1 asks for the number of entries, which comes back through the pointer, and yields no
  // text itself.
  EXPECT_EQ(driver_choice_text(-1, &count), nullptr);
  std::vector<std::string> texts;
  for (int i = 0; i < count; i++) texts.push_back(driver_choice_text(i, nullptr));
  return texts;
}

// Reads the texts while the page is open, then waits for the main dialog so that the next call can
// open a page again. It uses EXPECT throughout because the fatal ASSERT forms cannot be used in a
// function that returns a value.
static std::vector<std::string> open_and_list(int midi) {
  EXPECT_EQ(open_driver_page(midi), HANDLER_STAY);
  EXPECT_TRUE(wait_running(driver_dialog));
  std::vector<std::string> texts = listed_texts();
  press_key(KEY_ESC, 27);
  EXPECT_TRUE(wait_running(main_dialog));
  return texts;
}

TEST(DriverLists, EntriesFollowThePlatformsDrivers) {
  start_sound_config("");
  struct expected_entry {
    int id;
    const char *name;
    const char *help;
    // Whether the entry has parameters to edit. Choosing one that has leads on to the parameter
    // dialog; the others return to the main dialog.
    bool layout;
  };
  const expected_entry digital[] = {
      {DIGI_AUTODETECT, "Autodetect", "Attempt to autodetect the digital sound hardware", true },
      {DIGI_ALSA,       "ALSA",       "ALSA",                                             false},
      {0,               "No Sound",   "The Sound of Silence...",                          false},
  };
  const expected_entry midi[] = {
      {MIDI_AUTODETECT, "Autodetect",   "Attempt to autodetect the MIDI hardware",                       true },
      {MIDI_ALSA,       "ALSA RawMIDI", "ALSA RawMIDI",                                                  false},
      {MIDI_DIGMID,     "DIGMID",       "Software wavetable synthesis using the digital sound hardware",
       true                                                                                                   },
      {0,               "No Sound",     "The Sound of Silence...",                                       false},
  };
  // The loop runs over the expected table, so a surplus entry in the real list would pass here;
  // the comparison of the full text lists further down catches it.
  for (size_t i = 0; i < sizeof digital / sizeof *digital; i++) {
    EXPECT_EQ(digital_choices[i].id, digital[i].id) << i;
    EXPECT_STREQ(digital_choices[i].name, digital[i].name);
    EXPECT_STREQ(digital_choices[i].help, digital[i].help);
    EXPECT_EQ(digital_choices[i].layout != nullptr, digital[i].layout) << digital[i].name;
  }
  for (size_t i = 0; i < sizeof midi / sizeof *midi; i++) {
    EXPECT_EQ(midi_choices[i].id, midi[i].id) << i;
    EXPECT_STREQ(midi_choices[i].name, midi[i].name);
    EXPECT_STREQ(midi_choices[i].help, midi[i].help);
    EXPECT_EQ(midi_choices[i].layout != nullptr, midi[i].layout) << midi[i].name;
  }
  // A detected driver is marked with "- "; an undetected one has two spaces instead, which keeps
  // the names aligned.
  EXPECT_EQ(open_and_list(0), (std::vector<std::string>{"- Autodetect", "- ALSA", "- No Sound"}));
  // The raw MIDI port has no device here; the wavetable driver finds the patch set.
  EXPECT_EQ(open_and_list(1),
            (std::vector<std::string>{"- Autodetect", "  ALSA RawMIDI", "- DIGMID", "- No Sound"}));
}

// A platform list of 70 drivers: the lists keep the first 62 between their two fixed entries.
static DIGI_DRIVER numbered_driver;
// 70 drivers and the closing entry with a null driver.
static _DRIVER_INFO numbered_list[71];
static _DRIVER_INFO *numbered_drivers(void) {
  return numbered_list;
}

TEST(DriverLists, ALongLibraryListIsCutToTheListsRoom) {
  numbered_driver.ascii_name = "Numbered";
  // The last letter of the id runs from character 32 to 101, so all 70 ids differ and show which
  // drivers were kept.
  for (int i = 0; i < 70; i++)
    numbered_list[i] = {AL_ID('N', 'U', 'M', ' ' + i), &numbered_driver, TRUE};
  numbered_list[70] = {0, nullptr, FALSE};
  _DRIVER_INFO *(*platform_list)(void) = system_driver->digi_drivers;
  system_driver->digi_drivers = numbered_drivers;
  build_driver_choices();
  // Put back right after the build and ahead of the expectations, so that the rest of the program
  // sees the platform's own list again.
  system_driver->digi_drivers = platform_list;
  EXPECT_EQ(digital_choices[0].id, DIGI_AUTODETECT);
  EXPECT_EQ(digital_choices[1].id, numbered_list[0].id);
  // Entry 0 is Autodetect, so driver n sits at n + 1: the last one kept is number 61 at entry 62,
  // and numbers 62 to 69 are dropped.
  EXPECT_EQ(digital_choices[62].id, numbered_list[61].id);
  EXPECT_EQ(digital_choices[63].id, 0);
  EXPECT_STREQ(digital_choices[63].name, "No Sound");
  // Brings the real drivers back into the shared lists, as the next line confirms.
  start_sound_config("");
  EXPECT_EQ(digital_choices[1].id, DIGI_ALSA);
}

// Expects the same entries as EntriesFollowThePlatformsDrivers but without marks on the ALSA and
// DIGMID ones, so the two tests cannot both pass in the same surroundings: this one needs a place
// with no sound device and no patch set to be found.
TEST(NoSoundDevice, UndetectedDriversAreListedWithoutMark) {
  start_sound_config("");
  EXPECT_EQ(open_and_list(0), (std::vector<std::string>{"- Autodetect", "  ALSA", "- No Sound"}));
  EXPECT_EQ(open_and_list(1),
            (std::vector<std::string>{"- Autodetect", "  ALSA RawMIDI", "  DIGMID", "- No Sound"}));
}

TEST(DriverDialog, SelectsTheWorkingConfigurationsDriver) {
  struct {
    const char *file;
    int midi;
    // Index in the list of that kind. A missing key or -1 selects Autodetect, and a value that
    // matches no driver, such as XXXX or 12, falls to the last entry, No Sound.
    int selection;
  } cases[] = {
      {"",                            0, 0},
      {"[sound]\ndigi_card = -1\n",   0, 0},
      {"[sound]\ndigi_card = ALSA\n", 0, 1},
      {"[sound]\ndigi_card = 0\n",    0, 2},
      {"[sound]\ndigi_card = XXXX\n", 0, 2},
      {"[sound]\nmidi_card = DIGI\n", 1, 2},
      {"[sound]\nmidi_card = AMID\n", 1, 1},
      {"[sound]\nmidi_card = 12\n",   1, 3},
  };
  for (auto &c : cases) {
    start_sound_config(c.file);
    std::string before = row_value(c.midi ? "midi_card" : "digi_card");
    open_driver_page(c.midi);
    ASSERT_TRUE(wait_running(driver_dialog)) << c.file;
    EXPECT_EQ(driver_dialog[DRIVER_LIST].d1, c.selection) << c.file;
    driver_entry *entries = c.midi ? midi_choices : digital_choices;
    // Compares pointers, not text: the list record must point at the very help string of the
    // selected entry.
    EXPECT_EQ(driver_dialog[DRIVER_LIST].dp3, entries[c.selection].help) << c.file;
    // Moving the selection and leaving by Cancel stores nothing.
    driver_dialog[DRIVER_LIST].d1 = c.selection == 0 ? 1 : 0;
    // The selection now differs from the opening one in each case, since 0 became 1 and the others
    // became 0, so a store by mistake would show.
    press_on(DRIVER_CANCEL);
    ASSERT_TRUE(wait_running(main_dialog)) << c.file;
    EXPECT_EQ(row_value(c.midi ? "midi_card" : "digi_card"), before) << c.file;
  }
}

TEST(DriverDialog, EscStoresNothing) {
  start_sound_config("[sound]\ndigi_card = ALSA\n");
  open_driver_page(0);
  ASSERT_TRUE(wait_running(driver_dialog));
  // No Sound, which would be stored as 0 and so could not be mistaken for the ALSA of the file.
  driver_dialog[DRIVER_LIST].d1 = 2;
  press_key(KEY_ESC, 27);
  ASSERT_TRUE(wait_running(main_dialog));
  EXPECT_EQ(row_value("digi_card"), "ALSA");
  EXPECT_EQ(working_value("digi_card"), "ALSA");
}

// Opens the driver page, selects an entry of its list and leaves it by the button `via`.
static void choose_driver(int midi, int selection, int via) {
  open_driver_page(midi);
  // A failure here returns from this helper only, so callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE to stop as well.
  ASSERT_TRUE(wait_running(driver_dialog));
  driver_dialog[DRIVER_LIST].d1 = selection;
  // Does not wait for what follows, because the next dialog depends on the entry chosen; the
  // caller waits for the one it expects.
  press_on(via);
}

TEST(DriverDialog, DriverWithoutLayoutIsStoredAndReturns) {
  struct {
    int midi;
    int selection;
    // The object the choice is confirmed on: the OK button or the list itself, both of which must
    // store the driver.
    int via;
    const char *key, *stored;
  } cases[] = {
      {0, 1, DRIVER_OK,   "digi_card", "ALSA"},
      {0, 2, DRIVER_LIST, "digi_card", "0"   },
      {1, 1, DRIVER_OK,   "midi_card", "AMID"},
  };
  for (auto &c : cases) {
    start_sound_config("");
    ASSERT_NO_FATAL_FAILURE(choose_driver(c.midi, c.selection, c.via));
    ASSERT_TRUE(wait_running(main_dialog)) << c.stored;
    EXPECT_EQ(dialog_depth, 1);
    EXPECT_EQ(row_value(c.key), c.stored);
    // The value has to reach the working configuration too, not just the row.
    EXPECT_EQ(working_value(c.key), c.stored);
  }
}

// Each record as it is laid out before centring.
struct expected_record {
  DIALOG_PROC proc;
  int x, y, w, h;
  const char *row;  // key of the row the record refers to, or null
};

// Undoes the centring before it compares. The OK button is laid out at 30, 142, so its real place
// gives the shift: with OK at 190, 242 the shift is 160, 100, and an edit field found at 330, 171
// must be listed as 170, 71.
static void expect_layout(const std::vector<expected_record> &expected) {
  const DIALOG &ok = param_dialog[param_ok_index];
  int dx = ok.x - 30;
  int dy = ok.y - 142;
  // OK and the button after it close the records, so three records and two buttons put OK at index
  // 3 and make 5. A mismatch stops here, before the loop compares unrelated records.
  ASSERT_EQ(param_ok_index + 2, (int)expected.size());
  for (size_t i = 0; i < expected.size(); i++) {
    const DIALOG &d = param_dialog[i];
    const expected_record &e = expected[i];
    EXPECT_EQ(d.proc, e.proc) << i;
    EXPECT_EQ(d.x - dx, e.x) << i;
    EXPECT_EQ(d.y - dy, e.y) << i;
    EXPECT_EQ(d.w, e.w) << i;
    EXPECT_EQ(d.h, e.h) << i;
    EXPECT_EQ(d.dp2, e.row ? find_param(e.row) : nullptr) << i;
  }
  // Behind the buttons come the help line, the yield object and the null procedure that ends a
  // dialog.
  EXPECT_EQ(param_dialog[expected.size()].proc, help_line_proc);
  EXPECT_EQ(param_dialog[expected.size() + 1].proc, d_yield_proc);
  EXPECT_EQ(param_dialog[expected.size() + 2].proc, nullptr);
}

TEST(DriverDialog, LayoutEntriesLeadToTheirParameterDialog) {
  // Common to all the layouts and appended to each case's records; the first one is the OK button
  // that expect_layout measures the shift from.
  const expected_record buttons[] = {
      {param_button_object, 30,  142, 125, 25, nullptr},
      {param_button_object, 166, 142, 125, 25, nullptr},
  };
  struct {
    int midi;
    int selection;
    const char *key, *stored;
    std::vector<expected_record> records;
  } cases[] = {
      {0,
       0, "digi_card",
       "-1",   {{d_box_proc, 116, 68, 89, 22, nullptr},
        {d_text_proc, 120, 71, 0, 0, nullptr},
        {d_edit_proc, 170, 71, 32, 16, "digi_volume"}}    },
      {1,
       0, "midi_card",
       "-1",   {{d_box_proc, 116, 68, 89, 22, nullptr},
        {d_text_proc, 120, 71, 0, 0, nullptr},
        {d_edit_proc, 170, 71, 32, 16, "midi_volume"}}    },
      {1,
       2, "midi_card",
       "DIGI", {{d_box_proc, 66, 49, 89, 22, nullptr},
        {d_text_proc, 70, 52, 0, 0, nullptr},
        {d_edit_proc, 120, 52, 32, 16, "midi_voices"},
        {d_box_proc, 166, 49, 89, 22, nullptr},
        {d_text_proc, 170, 52, 0, 0, nullptr},
        {d_edit_proc, 220, 52, 32, 16, "midi_volume"},
        {d_box_proc, 66, 87, 89, 22, nullptr},
        {d_text_proc, 70, 90, 0, 0, nullptr},
        {param_file_object, 128, 90, 24, 16, "patches"}}}, // ends inside its frame
  };
  for (auto &c : cases) {
    // Starts from drivers other than the ones chosen, so that the stored value has to change: ALSA
    // becomes -1, and AMID becomes -1 or DIGI.
    start_sound_config("[sound]\ndigi_card = ALSA\nmidi_card = AMID\n");
    ASSERT_NO_FATAL_FAILURE(choose_driver(c.midi, c.selection, DRIVER_OK));
    ASSERT_TRUE(wait_running(param_dialog)) << c.stored;
    // The parameter dialog took the driver dialog's place.
    EXPECT_EQ(dialog_depth, 2);
    // Checked while the parameter dialog is still open: the driver is stored on the way in, not
    // when the parameters are accepted.
    EXPECT_EQ(row_value(c.key), c.stored);
    std::vector<expected_record> records = c.records;
    records.insert(records.end(), std::begin(buttons), std::end(buttons));
    expect_layout(records);
    press_key(KEY_ESC, 27);
    ASSERT_TRUE(wait_running(main_dialog));
    // Leaving the parameter dialog keeps the driver.
    EXPECT_EQ(row_value(c.key), c.stored);
  }
}
