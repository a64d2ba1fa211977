// Every message the setup shows in every shipped language: the library's error texts, brought
// about for real, and the pages' own texts fit the screen line by line, and nothing is lost.
#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frame/dialog_text.h"
#include "frame/message_box.h"
#include "frame/page_alert.h"
#include "input/joystick_page.h"
#include "input/locale_page.h"
#include "input_fixture.h"
#include "settings/settings_table.h"
#include "sound/sound_install.h"

namespace {

class Alerts : public translated_page_test {};

// The text with every run of blanks made one blank and none at either end.
std::string words_of(const std::string &text) {
  std::string words;
  for (char c : text) {
    if (c == ' ' && (words.empty() || words.back() == ' ')) continue;
    words += c;
  }
  while (!words.empty() && words.back() == ' ') words.pop_back();
  return words;
}

// The last message's lines fit the screen, the box fits its height, and its lines hold the texts'
// words in order.
void expect_message_of(const std::vector<std::string> &texts, const std::string &what) {
  SCOPED_TRACE(what);
  ASSERT_GT(message_line_count, 0);
  EXPECT_LE(text_height(font) * (message_line_count + 5), SCREEN_H);
  std::string shown;
  for (int i = 0; i < message_line_count; i++) {
    EXPECT_LE(text_length(font, message_lines[i]), SCREEN_W - 32) << message_lines[i];
    shown += std::string(i ? " " : "") + message_lines[i];
  }
  std::string given;
  for (const std::string &t : texts) given += (given.empty() ? "" : " ") + t;
  EXPECT_EQ(words_of(shown), words_of(given));
  // Three lines or fewer are the library's alert, with exactly these lines.
  std::vector<std::string> alerts = take_alerts();
  if (message_line_count <= 3) {
    ASSERT_EQ(alerts.size(), 1u);
    std::string lines;
    for (int i = 0; i < message_line_count; i++)
      lines += (i ? "|" : "") + std::string(message_lines[i]);
    EXPECT_EQ(alerts[0], lines);
  } else {
    EXPECT_TRUE(alerts.empty());
  }
}

// Sound settings whose installation fails here, each with another of the library's texts.
const char *const FAILING_SOUND[] = {
    "digi_card = ALSA\nmidi_card = 0\n",
    "digi_card = 0\nmidi_card = AMID\n",
    "digi_card = 0\nmidi_card = DIGI\npatches = /nowhere/set.cfg\n",
    "digi_card = 0\nmidi_card = DIGI\n",
};

TEST_F(Alerts, LibraryErrorsFitTheScreenInEveryShippedLanguage) {
  std::vector<std::string> languages = shipped_languages(DIST_DIR "/language.dat");
  ASSERT_GE(languages.size(), 6u);
  const char *heading = to_current_encoding("Sound initialization failed!");
  int long_ones = 0;
  for (const std::string &language : languages) {
    for (const char *sound : FAILING_SOUND) {
      use_language(language);
      const std::string config = std::string("[sound]\n") + sound;
      set_config_data(config.c_str(), static_cast<int>(config.size()));
      take_alerts();
      {
        key_repeater enter("Return");  // answers the box of more than three lines
        ASSERT_NE(install_sound_or_explain(heading), 0) << language << ": " << sound;
      }
      expect_message_of({heading, allegro_error}, language + ": " + sound);
      long_ones += message_line_count > 3;
    }
    // The joystick page's install error.
    use_language(language);
    _DRIVER_INFO *list;
    int count;
    get_joystick_drivers(&list, &count);
    ASSERT_GE(count, 2);
    take_alerts();
    {
      key_repeater enter("Return");
      run_joystick_test(list[0].id);  // analogue joysticks, without a device here
    }
    expect_message_of({"Error:", allegro_error}, language + ": joystick");
  }
  // The French, Spanish, Italian, Portuguese and German texts for a MIDI device that cannot open
  // need more lines than the library's alert has.
  EXPECT_GT(long_ones, 0);
  use_language("EN");
}

// A text longer than the box has room for is cut to the lines that fit the screen, each within
// its width.
TEST_F(Alerts, TextLongerThanTheBoxIsCutToTheScreen) {
  const std::string value = "(" + std::string(253, 'x') + ")";
  take_alerts();
  {
    key_repeater enter("Return");
    page_alert("Warning: current keyboard", value.c_str(), "not found in keyboard.dat");
  }
  EXPECT_EQ(message_line_count, MESSAGE_LINES_MAX);
  for (int i = 0; i < message_line_count; i++)
    EXPECT_LE(text_length(font, message_lines[i]), SCREEN_W - 32) << message_lines[i];
  EXPECT_STREQ(message_lines[0], "Warning: current keyboard");
  EXPECT_TRUE(take_alerts().empty());
}

// The Locale page's warning about a setting the datafile lacks stays whole in every language,
// however long the setting: its three lines in the library's alert, the value shortened with an
// ellipsis inside its brackets.
TEST_F(Alerts, WarningAboutALongSettingStaysWholeInEveryShippedLanguage) {
  std::filesystem::copy_file(DIST_DIR "/keyboard.dat", home + "/keyboard.dat",
                             std::filesystem::copy_options::overwrite_existing);
  std::string accented;  // two bytes a character
  while (accented.size() + 2 < sizeof keyboard_setting) accented += "\xc3\xa9";
  std::string words;
  while (words.size() + 3 < sizeof keyboard_setting) words += "ab ";
  struct Case {
    std::string setting;
    std::string shown;  // the second line
  } cases[] = {
      {"xx",           "(xx)"                   },
      {                     std::string(34,          'x'),      "(" + std::string(34, 'x') + ")"},
      {           std::string(35, 'x'),                      "(" + std::string(31, 'x') + "...)"},
      {std::string(sizeof keyboard_setting - 1,              'x'), "(" + std::string(31, 'x') + "...)"},
      {              accented + "x", "(" + accented.substr(0,                          62) + "...)"},
      {                   words,  "(" + words.substr(0,  31) + "...)"},
  };
  // Every case in English; the setting of the longest length in every language.
  for (const std::string &language : shipped_languages(DIST_DIR "/language.dat")) {
    use_language(language);
    for (const Case &c : cases) {
      if (language != "EN" && c.setting.size() != sizeof keyboard_setting - 1) continue;
      SCOPED_TRACE(language + ": " + c.setting);
      free_locale_lists();
      load_locale_list(KEYBOARD_LIST);
      ASSERT_GT(keyboard_count, 0);
      ustrzcpy(keyboard_setting, sizeof keyboard_setting, c.setting.c_str());
      take_alerts();
      select_current_setting(KEYBOARD_LIST);
      ASSERT_EQ(message_line_count, 3);
      EXPECT_STREQ(message_lines[0], "Warning: current keyboard");
      EXPECT_EQ(message_lines[1], c.shown);
      EXPECT_STREQ(message_lines[2], "not found in keyboard.dat");
      EXPECT_LE(text_length(font, message_lines[1]), SCREEN_W - 32);
      EXPECT_EQ(take_alerts().size(), 1u);  // the library's alert, clear of banner and help line
    }
  }
  free_locale_lists();
  ustrzcpy(keyboard_setting, sizeof keyboard_setting, "us");
  use_language("EN");
}

}  // namespace
