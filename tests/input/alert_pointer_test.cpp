// The setup's message boxes on the real X server with the real pointer: a box drawn while the
// pointer stands on its text looks, once the pointer has moved away, exactly as the same box drawn
// with the pointer away from the start; in every shipped language, for the library's alert and the
// setup's own box of more than three lines alike.
#include <allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "frame/dialog_stack.h"
#include "frame/dialog_text.h"
#include "frame/message_box.h"
#include "input/locale_page.h"
#include "input_fixture.h"
#include "settings/settings_table.h"
#include "sound/sound_install.h"
#include "x_screen.h"

namespace {

using std::chrono::milliseconds;

// Where the pointer stands while it is away: the left margin, where no box has text.
const point AWAY = {2, 24};

// The first pixel of the middle line of the box on the screen: the library's alert and the
// setup's box both set their lines centred, from the second text row of a box centred on the
// screen.
point on_middle_line(void) {
  const int row = text_height(font);
  const int n = message_line_count;
  const int box_h = row * (MAX(n, 3) + 5);
  const int i = n / 2;
  return {(SCREEN_W - text_length(font, message_lines[i])) / 2 + 1,
          (SCREEN_H - box_h) / 2 + row * (1 + i) + 1};
}

// Shows a message through show, with the pointer at start while it is drawn. Once the box is on
// the screen the pointer visits its middle line (when visit is set) and moves away, and the
// settled screen is returned; then Esc answers the box.
template <typename Show>
screen_picture box_seen_after_pointer_left(x_screen &x, point start, bool visit, Show show,
                                           screen_picture *under = nullptr) {
  update_frame();  // the main menu runs, with its pointer, as when a button was pressed
  EXPECT_TRUE(move_pointer(start));
  const screen_picture before = x.settled(5000, nullptr);
  if (under) *under = before;
  screen_picture seen;
  std::atomic<bool> answered{false};
  std::thread watcher([&] {
    const screen_picture box = x.settled(10000, &before);
    bool moved = !box.empty();
    if (moved && visit) moved = move_pointer(on_middle_line()) && !x.settled(5000, nullptr).empty();
    if (moved && move_pointer(AWAY)) seen = x.settled(5000, nullptr);
    key_repeater escape("Escape");  // the pointer took the focus off the button
    for (int i = 0; i < 1000 && !answered; i++) std::this_thread::sleep_for(milliseconds(10));
  });
  show();
  answered = true;
  watcher.join();
  return seen;
}

// The pixels of a picture that differ from another, as "x,y" texts (the first few).
std::string differing(const screen_picture &a, const screen_picture &b) {
  std::string where;
  int count = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); i++) {
    if (a[i] == b[i]) continue;
    if (count++ < 8)
      where += " " + std::to_string(i % SCREEN_W) + "," + std::to_string(i / SCREEN_W);
  }
  return std::to_string(count) + " pixels differ:" + where;
}

// At least two colours in the pointer's cell at p: it stands on text there.
bool on_text(const screen_picture &picture, point p) {
  std::set<unsigned long> colours;
  for (int y = p.y; y < p.y + 12 && y < SCREEN_H; y++)
    for (int x = p.x; x < p.x + 8 && x < SCREEN_W; x++) colours.insert(picture[y * SCREEN_W + x]);
  return colours.size() >= 2;
}

class AlertPointer : public translated_page_test {
 protected:
  static void SetUpTestSuite() {
    translated_page_test::SetUpTestSuite();
    std::filesystem::copy_file(DIST_DIR "/keyboard.dat", home + "/keyboard.dat",
                               std::filesystem::copy_options::overwrite_existing);
  }
  void SetUp() override {
    answer_alerts = false;
    take_alerts();
  }
  void TearDown() override {
    answer_alerts = true;
    use_language("EN");
  }
  // The box that show brings up, drawn with the pointer away and then visited by it, and drawn
  // with the pointer on its middle line and then left: the two pictures are the same.
  // The picture before the box and the one with the box are left in under and box.
  template <typename Show>
  void expect_text_kept_under_pointer(const std::string &what, Show show) {
    SCOPED_TRACE(what);
    x_screen x;
    ASSERT_TRUE(x.open());
    under.clear();
    box.clear();
    const screen_picture away = box_seen_after_pointer_left(x, AWAY, true, show, &under);
    ASSERT_FALSE(away.empty()) << "the box did not show";
    const point start = on_middle_line();
    ASSERT_TRUE(on_text(away, start)) << "no text at " << start.x << "," << start.y;
    const screen_picture left = box_seen_after_pointer_left(x, start, false, show);
    ASSERT_FALSE(left.empty()) << "the box did not show";
    EXPECT_TRUE(left == away) << differing(left, away);
    box = away;
  }
  screen_picture under, box;
};

TEST_F(AlertPointer, MidiThatCannotStartInEveryLanguage) {
  const std::vector<std::string> languages = shipped_languages(DIST_DIR "/language.dat");
  ASSERT_GE(languages.size(), 6u);
  const char *heading = to_current_encoding("Sound initialization failed!");
  int long_ones = 0;
  for (const std::string &language : languages) {
    expect_text_kept_under_pointer(language, [&] {
      use_language(language);
      const char config[] = "[sound]\ndigi_card = 0\nmidi_card = AMID\n";
      set_config_data(config, sizeof config - 1);
      install_sound_or_explain(heading);
    });
    long_ones += message_line_count > 3;
  }
  EXPECT_GE(long_ones, 5);  // the setup's own box in all but English
}

TEST_F(AlertPointer, WarningForTheLongestKeyboardSettingInEveryLanguage) {
  const std::vector<std::string> languages = shipped_languages(DIST_DIR "/language.dat");
  ASSERT_GE(languages.size(), 6u);
  for (const std::string &language : languages) {
    expect_text_kept_under_pointer(language, [&] {
      use_language(language);
      free_locale_lists();
      load_locale_list(KEYBOARD_LIST);
      ASSERT_GT(keyboard_count, 0);
      const std::string value(sizeof keyboard_setting - 1, 'x');
      ustrzcpy(keyboard_setting, sizeof keyboard_setting, value.c_str());
      select_current_setting(KEYBOARD_LIST);
    });
    // The box leaves the banner as it was and the help line blank.
    ASSERT_EQ(box.size(), under.size());
    const int help_top = SCREEN_H - 16;
    EXPECT_TRUE(std::equal(box.begin(), box.begin() + 16 * SCREEN_W, under.begin()));
    EXPECT_EQ(std::count(box.begin() + help_top * SCREEN_W, box.end(), box.back()), 16 * SCREEN_W);
  }
  ustrzcpy(keyboard_setting, sizeof keyboard_setting, "us");
  free_locale_lists();
}

}  // namespace
