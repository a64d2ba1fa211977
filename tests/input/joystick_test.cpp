// The Joystick page against the real library: the state drawing at its coordinates, the test
// screen's keys (by rule and through real key presses), the page's preselection and an install
// that fails.
#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <gtest/gtest.h>
#include <string.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "frame/dialog_stack.h"
#include "frame/notice.h"
#include "input/joystick_page.h"
#include "input_fixture.h"

namespace {

// A driver record that only names itself: draw_joystick_state reads nothing else.
// clang-format off
JOYSTICK_DRIVER test_pad = {AL_ID('T', 'E', 'S', 'T'), "Test pad", "Test pad", "Test pad",
                            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
// clang-format on

struct expected_text {
  std::string text;
  int x, y;
};

// The texts drawn where the test screen must put them, on a bitmap cleared to 0.
BITMAP *reference(const std::vector<expected_text> &texts) {
  BITMAP *bmp = create_bitmap(SCREEN_W, SCREEN_H);
  clear_bitmap(bmp);
  for (const expected_text &t : texts) textout_ex(bmp, font, t.text.c_str(), t.x, t.y, -1, -1);
  textout_centre_ex(bmp, font, "- press a key to accept -", 160, 184, 255, -1);
  return bmp;
}

BITMAP *drawn_state(int i) {
  BITMAP *bmp = create_bitmap(SCREEN_W, SCREEN_H);
  clear_bitmap(bmp);
  draw_joystick_state(bmp, i);
  return bmp;
}

// Pixels that differ, outside the box (x0, y0)-(x1, y1) when one is given.
int differences(BITMAP *a, BITMAP *b, int x0 = -1, int y0 = -1, int x1 = -1, int y1 = -1) {
  int count = 0;
  for (int y = 0; y < SCREEN_H; y++)
    for (int x = 0; x < SCREEN_W; x++)
      if (!(x >= x0 && x <= x1 && y >= y0 && y <= y1) && getpixel(a, x, y) != getpixel(b, x, y))
        count++;
  return count;
}

void set_stick(JOYSTICK_STICK_INFO &stick, const char *name, int flags, int num_axis) {
  stick = JOYSTICK_STICK_INFO();
  stick.name = name;
  stick.flags = flags;
  stick.num_axis = num_axis;
}

void set_buttons(JOYSTICK_INFO &info, int count, int pressed) {
  static const char *names[] = {"B1", "B2", "B3", "B4"};
  info.num_buttons = count;
  for (int b = 0; b < count; b++) info.button[b] = {b == pressed, names[b]};
}

class Joystick : public translated_page_test {
 protected:
  void SetUp() override {
    remove_joystick();
    take_alerts();
  }
  // Fills the library's joystick state as a driver would: num joysticks, all alike.
  static void fake_joysticks(int num, JOYSTICK_DRIVER *driver) {
    num_joysticks = num;
    joystick_driver = driver;
    for (int i = 0; i < MAX_JOYSTICKS; i++) joy[i] = JOYSTICK_INFO();
  }
  void TearDown() override {
    remove_joystick();  // a real driver, before the faked state is cleared
    fake_joysticks(0, nullptr);
  }
};

TEST_F(Joystick, AnalogueStickWithFourButtons) {
  fake_joysticks(1, &test_pad);
  set_stick(joy[0].stick[0], "Stick", JOYFLAG_ANALOGUE, 2);
  joy[0].num_sticks = 1;
  set_buttons(joy[0], 4, 1);
  struct Case {
    int pos_x, pos_y;  // the stick's axes
    int x, y;          // where its cross-hair centres
  } cases[] = {
      {0,    0,    160, 100},
      {-128, -128, 0,   0  },
      {64,   -64,  240, 50 },
      {128,  128,  320, 200}
  };
  BITMAP *expected = reference({
      {"Test pad", 64,  40},
      {"B1: ",     64,  60},
      {"B2: *",    192, 60},
      {"B3: ",     64,  80},
      {"B4: ",     192, 80}
  });
  for (const Case &c : cases) {
    SCOPED_TRACE("stick at " + std::to_string(c.pos_x) + ", " + std::to_string(c.pos_y));
    joy[0].stick[0].axis[0].pos = c.pos_x;
    joy[0].stick[0].axis[1].pos = c.pos_y;
    BITMAP *drawn = drawn_state(0);
    struct Pixel {
      int dx, dy, colour;
    } pixels[] = {
  // clang-format off
        {0,  0, 31}, {4,   0, 31}, {0,  -4, 31},  // the filled centre
        {5,  0, 15}, {-11, 0, 15}, {0,   8, 15},  // the cross
        {12, 0, 1},  {0, -12, 1},  {-12, 0, 1},   // the ring over the cross's ends
  // clang-format on
    };
    for (const Pixel &p : pixels) {
      int x = c.x + p.dx, y = c.y + p.dy;
      if (x < 0 || x >= SCREEN_W || y < 0 || y >= SCREEN_H) continue;
      EXPECT_EQ(getpixel(drawn, x, y), p.colour) << "at " << x << ", " << y;
    }
    EXPECT_EQ(differences(drawn, expected, c.x - 12, c.y - 12, c.x + 12, c.y + 12), 0);
    destroy_bitmap(drawn);
  }
  destroy_bitmap(expected);
}

TEST_F(Joystick, DigitalPadAndSingleAxisAreTextLines) {
  fake_joysticks(1, &test_pad);
  set_stick(joy[0].stick[0], "Pad", JOYFLAG_DIGITAL, 2);
  joy[0].stick[0].axis[1].d1 = 1;  // up
  joy[0].stick[0].axis[0].d1 = 1;  // left
  set_stick(joy[0].stick[1], "Pad", JOYFLAG_DIGITAL, 2);
  joy[0].stick[1].axis[1].d2 = 1;  // down
  joy[0].stick[1].axis[0].d2 = 1;  // right
  set_stick(joy[0].stick[2], "Throttle", JOYFLAG_ANALOGUE, 1);
  joy[0].stick[2].axis[0] = {-50, 1, 0, nullptr};
  set_stick(joy[0].stick[3], "Rudder", JOYFLAG_ANALOGUE, 1);
  joy[0].stick[3].axis[0] = {100, 0, 1, nullptr};
  joy[0].num_sticks = 4;
  set_buttons(joy[0], 1, 0);
  BITMAP *expected = reference({
      {"Test pad",             64, 40 },
      {"Pad: up left",         64, 60 },
      {"Pad: down right",      64, 80 },
      {"Throttle: <-  -50   ", 64, 100},
      {"Rudder:     100 ->",   64, 120},
      {"B1: *",                64, 140}
  });
  BITMAP *drawn = drawn_state(0);
  EXPECT_EQ(differences(drawn, expected), 0);
  destroy_bitmap(drawn);
  destroy_bitmap(expected);
}

TEST_F(Joystick, HeaderCountsJoysticksAndIsLeftOutWithoutADriver) {
  struct Case {
    int num_joysticks;
    JOYSTICK_DRIVER *driver;
    int shown;
    std::vector<expected_text> texts;
  } cases[] = {
      {2, &test_pad, 0, {{"Test pad (1/2)", 64, 40}, {"B1: ", 64, 60}}},
      {2, &test_pad, 1, {{"Test pad (2/2)", 64, 40}, {"B1: ", 64, 60}}},
      {0, &test_pad, 0, {{"Test pad", 64, 40}, {"B1: ", 64, 60}}      },
      {1, nullptr,   0, {{"B1: ", 64, 40}}                            },
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.texts[0].text);
    fake_joysticks(c.num_joysticks, c.driver);
    for (int i = 0; i < 2; i++) set_buttons(joy[i], 1, -1);
    BITMAP *expected = reference(c.texts);
    BITMAP *drawn = drawn_state(c.shown);
    EXPECT_EQ(differences(drawn, expected), 0);
    destroy_bitmap(drawn);
    destroy_bitmap(expected);
  }
}

// Where text stands in a picture drawn on 0: every place where its glyphs and the 0 around them
// in its cell show exactly, so a text that another covers or the edge cuts is not found.
std::vector<std::pair<int, int>> places_of(BITMAP *picture, const std::string &text) {
  const int w = text_length(font, text.c_str()), h = text_height(font);
  BITMAP *cell = create_bitmap(w, h);
  clear_bitmap(cell);
  textout_ex(cell, font, text.c_str(), 0, 0, -1, -1);
  std::vector<std::pair<int, int>> places;
  for (int y = 0; y + h <= picture->h; y++) {
    for (int x = 0; x + w <= picture->w; x++) {
      bool same = true;
      for (int r = 0; r < h && same; r++)
        same = memcmp(picture->line[y + r] + x, cell->line[r], w) == 0;
      if (same) places.push_back({x, y});
    }
  }
  destroy_bitmap(cell);
  return places;
}

// The texts of the library's driver names in a language, as its drivers name themselves.
std::string driver_name_in(const std::string &language, const char *ascii_name) {
  use_language(language);
  std::string name = get_config_text(ascii_name);
  use_language("EN");
  return name;
}

TEST_F(Joystick, HeaderIsWholeInEveryShippedLanguage) {
  JOYSTICK_DRIVER named = test_pad;
  for (const std::string &language : shipped_languages(DIST_DIR "/language.dat")) {
    for (const char *type : {"Linux analogue joystick(s)", "No joystick"}) {
      const std::string name = driver_name_in(language, type);
      named.name = name.c_str();
      for (int count = 1; count <= 2; count++) {
        for (int shown = 0; shown < count; shown++) {
          const std::string header = count == 1 ? name
                                                : name + " (" + std::to_string(shown + 1) + "/" +
                                                      std::to_string(count) + ")";
          SCOPED_TRACE(language + ": " + header);
          fake_joysticks(count, &named);
          BITMAP *drawn = drawn_state(shown);
          const auto places = places_of(drawn, header);
          ASSERT_EQ(places.size(), 1u);
          // From the text lines' left edge when it fits there, else centred.
          const int width = text_length(font, header.c_str());
          const int x = width <= SCREEN_W - 64 ? 64 : (SCREEN_W - width) / 2;
          EXPECT_EQ(places[0], std::make_pair(x, 40));
          destroy_bitmap(drawn);
        }
      }
    }
  }
  // A name wider than the screen gives up its end, never the counter.
  const std::string long_name(60, 'n');
  named.name = long_name.c_str();
  fake_joysticks(2, &named);
  BITMAP *drawn = drawn_state(1);
  const std::string header = std::string(31, 'n') + "... (2/2)";
  ASSERT_EQ(text_length(font, header.c_str()), SCREEN_W);
  EXPECT_EQ(places_of(drawn, header), (std::vector<std::pair<int, int>>{
                                          {0, 40}
  }));
  destroy_bitmap(drawn);
}

// The buttons for every count the library allows, with and without a text line of a stick above
// them, named as the library's Linux driver names them ("A", "B", ...) or wider ("B1" to "B32"):
// each shows whole, once, clear of the others, of the header and of the footer, in reading
// order; up to twelve they stand two to a line 20 pixels apart.
TEST_F(Joystick, ButtonsFitAboveTheFooterForEveryCount) {
  static char names[2][MAX_JOYSTICK_BUTTONS][16];
  for (int b = 0; b < MAX_JOYSTICK_BUTTONS; b++) {
    snprintf(names[0][b], sizeof names[0][b], "%c", 'A' + b);
    snprintf(names[1][b], sizeof names[1][b], "B%d", b + 1);
  }
  for (int naming = 0; naming < 2; naming++) {
    for (int throttle = 0; throttle < 2; throttle++) {
      for (int n = 1; n <= MAX_JOYSTICK_BUTTONS; n++) {
        SCOPED_TRACE(std::string(names[naming][0]) + (throttle ? ", a throttle, " : ", ") +
                     std::to_string(n) + " buttons");
        fake_joysticks(2, &test_pad);
        for (int i = 0; i < 2; i++) {
          if (throttle) {
            set_stick(joy[i].stick[0], "Throttle", JOYFLAG_ANALOGUE, 1);
            joy[i].num_sticks = 1;
          }
          joy[i].num_buttons = n;
          for (int b = 0; b < n; b++) joy[i].button[b] = {b % 3 == 0, names[naming][b]};
        }
        BITMAP *drawn = drawn_state(1);
        ASSERT_EQ(places_of(drawn, "Test pad (2/2)").size(), 1u);
        const int first_y = 60 + 20 * throttle;
        int last_x = -1, last_y = -1;
        for (int b = 0; b < n; b++) {
          const std::string text = std::string(names[naming][b]) + ": " + (b % 3 ? "" : "*");
          const auto places = places_of(drawn, text);
          ASSERT_EQ(places.size(), 1u) << text;
          const int x = places[0].first, y = places[0].second;
          EXPECT_GE(y, first_y) << text;
          EXPECT_LE(y + text_height(font), SCREEN_H - 16) << text;  // above the footer
          EXPECT_TRUE(y > last_y || (y == last_y && x > last_x)) << text;
          if (n <= 12 && !throttle) {
            EXPECT_EQ(x, b % 2 ? 192 : 64) << text;
            EXPECT_EQ(y, 60 + 20 * (b / 2)) << text;
          }
          last_x = x;
          last_y = y;
        }
        destroy_bitmap(drawn);
      }
    }
  }
}

TEST_F(Joystick, TestScreenKeysMoveBetweenJoysticksOrEndTheTest) {
  struct Case {
    int num_joysticks, shown, key, shown_after, ends;
  } cases[] = {
      {2, 0, KEY_RIGHT << 8,      1, 0},
      {2, 0, KEY_UP << 8,         1, 0},
      {2, 1, KEY_RIGHT << 8,      1, 0}, // stays at the last
      {2, 1, KEY_LEFT << 8,       0, 0},
      {2, 1, KEY_DOWN << 8,       0, 0},
      {2, 0, KEY_LEFT << 8,       0, 0}, // stays at the first
      {0, 0, KEY_RIGHT << 8,      0, 0}, // no joystick: still 0
      {2, 1, KEY_F1 << 8,         1, 0}, // no character: ignored
      {2, 1, KEY_ESC << 8 | 27,   1, 1},
      {2, 1, KEY_ENTER << 8 | 13, 1, 1},
      {2, 0, KEY_Q << 8 | 'q',    0, 1},
  };
  for (const Case &c : cases) {
    num_joysticks = c.num_joysticks;
    shown_joystick = c.shown;
    EXPECT_EQ(joystick_test_key(c.key), c.ends) << "key " << c.key;
    EXPECT_EQ(shown_joystick, c.shown_after) << "key " << c.key;
  }
}

// Holds a key on the X server for about 100 ms.
void hold_key(const char *name) {
  std::string command = std::string("xdotool keydown ") + name + " sleep 0.1 keyup " + name;
  ASSERT_EQ(system(command.c_str()), 0);
}

TEST_F(Joystick, TestScreenRunsUntilAKeyWithACharacterOrAClick) {
  // The library's none driver installs and needs no calibration: the test screen comes up at once.
  struct Case {
    const char *what;
    const char *end;  // the input that must end the test, after F1, which must not
  } cases[] = {
      {"letter", "key q"},
      {"click",  "click"}
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::atomic<bool> ending_sent(false), ended(false);
    int notices_before = notices_shown();
    std::thread user([&] {
      // The test screen follows the overlay's notice at once; F1 comes once that is up.
      for (int i = 0; i < 400 && notices_shown() == notices_before; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      hold_key("F1");
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
      ending_sent = true;
      // Made again while the test runs on, so that a slow machine cannot lose it (at most 50).
      for (int i = 0; i < 50 && !ended; i++) {
        if (std::string(c.end) == "click") {
          ASSERT_EQ(system("xdotool mousedown 1 sleep 0.2 mouseup 1"), 0);
        } else {
          hold_key("q");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
      }
    });
    run_joystick_test(JOY_TYPE_NONE);
    EXPECT_TRUE(ending_sent);
    ended = true;
    user.join();
    EXPECT_TRUE(take_alerts().empty());
    EXPECT_EQ(notice_saved, nullptr);
    // The joystick that reached the test screen stays installed.
    EXPECT_EQ(joystick_driver, &joystick_none);
  }
}

TEST_F(Joystick, PageListsThePlatformTypesAndPreselectsTheDetectedOne) {
  int size = -1;
  EXPECT_EQ(joystick_getter(-1, &size), nullptr);
  // The platform's list: analogue joysticks (which need /dev/js0), then none.
  ASSERT_EQ(size, 2);
  EXPECT_STREQ(joystick_getter(0, nullptr), "Linux analogue joystick(s)");
  EXPECT_STREQ(joystick_getter(1, nullptr), "No joystick");
  joystick_dialog[2].d1 = 0;
  EXPECT_EQ(open_joystick_page(), HANDLER_STAY);
  // Autodetection finds no analogue joystick and settles on none.
  EXPECT_EQ(joystick_dialog[2].d1, 1);
  EXPECT_EQ(joystick_driver, nullptr);
  EXPECT_EQ(num_joysticks, 0);
  ASSERT_TRUE(leave_page());
}

// The list draws every type whole: inside the list, its rows look exactly as in a list with room
// to spare on the right.
TEST_F(Joystick, ListShowsEveryTypeWhole) {
  DIALOG list = joystick_dialog[2];
  list.x = list.y = 0;
  list.d1 = -1;  // no entry highlighted, so every row is text on the list's background
  list.d2 = 0;
  const int w = list.w;
  auto draw = [&list](int width) {
    BITMAP *bmp = create_bitmap(SCREEN_W, SCREEN_H);
    clear_to_color(bmp, 200);
    DIALOG copy = list;
    copy.w = width;
    BITMAP *real_screen = screen;
    screen = bmp;
    object_message(&copy, MSG_DRAW, 0);
    screen = real_screen;
    return bmp;
  };
  BITMAP *shown = draw(w);
  BITMAP *roomy = draw(w + 100);
  int size = 0;
  joystick_getter(-1, &size);
  // Inside the border and its one-pixel gap, rows 0 to size - 1 of text_height each.
  int cut = 0;
  for (int y = 2; y < 2 + size * text_height(font) && y < list.h - 2; y++)
    for (int x = 2; x < w - 2; x++) cut += getpixel(shown, x, y) != getpixel(roomy, x, y);
  EXPECT_EQ(cut, 0) << "a type's name is cut at the list's right edge";
  destroy_bitmap(shown);
  destroy_bitmap(roomy);
}

TEST_F(Joystick, FailedInstallShowsTheLibraryErrorAndLeavesNoJoystick) {
  ASSERT_EQ(open_joystick_page(), HANDLER_STAY);
  ASSERT_TRUE(run_until_running());
  joystick_dialog[2].d1 = 0;  // analogue joysticks, without a device here
  EXPECT_EQ(joystick_handler(0), HANDLER_CLOSE);
  std::vector<std::string> alerts = take_alerts();
  ASSERT_EQ(alerts.size(), 1u);
  // "Error:", then the library's text broken in two lines that each fit the screen.
  size_t first = alerts[0].find('|'), second = alerts[0].find('|', first + 1);
  ASSERT_NE(second, std::string::npos) << alerts[0];
  EXPECT_EQ(alerts[0].substr(0, first), "Error:");
  std::string line1 = alerts[0].substr(first + 1, second - first - 1);
  std::string line2 = alerts[0].substr(second + 1);
  EXPECT_EQ(line1 + " " + line2, allegro_error);
  EXPECT_EQ(line1.rfind("Unable to open /dev/js0", 0), 0u) << line1;
  EXPECT_LT(text_length(font, line1.c_str()), SCREEN_W);
  EXPECT_LT(text_length(font, line2.c_str()), SCREEN_W);
  EXPECT_EQ(_joy_type, 0);
  EXPECT_EQ(joystick_driver, nullptr);
  ASSERT_TRUE(leave_page());
}

// A joystick driver of the test's own, put at the head of the platform's list: one joystick
// with a digital pad and two buttons that asks for two calibration steps, or fails the first.
const int CALIBRATED_PAD = AL_ID('C', 'A', 'L', 'I');
int steps_left;
bool fail_calibration;
std::vector<bool> notice_up_while_calibrating;

int calibrated_pad_init(void) {
  num_joysticks = 1;
  joy[0] = JOYSTICK_INFO();
  // The library asks for calibration while a stick carries a JOYFLAG_CALIB_ flag.
  joy[0].flags = JOYFLAG_DIGITAL;
  joy[0].num_sticks = 1;
  set_stick(joy[0].stick[0], "Pad", JOYFLAG_DIGITAL | JOYFLAG_CALIB_DIGITAL, 2);
  joy[0].num_buttons = 2;
  joy[0].button[0].name = "B1";
  joy[0].button[1].name = "B2";
  steps_left = 2;
  return 0;
}
void calibrated_pad_exit(void) {}
int calibrated_pad_poll(void) {
  return 0;
}
const char *calibrated_pad_step_name(int) {
  return steps_left == 2 ? "Centre the pad" : "Push it to a corner";
}
int calibrated_pad_calibrate(int n) {
  notice_up_while_calibrating.push_back(notice_saved != nullptr);
  if (fail_calibration) return -1;
  if (--steps_left == 0) joy[n].stick[0].flags &= ~JOYFLAG_CALIB_DIGITAL;
  return 0;
}

// clang-format off
JOYSTICK_DRIVER calibrated_pad = {CALIBRATED_PAD, "Calibrated pad", "Calibrated pad", "Calibrated pad",
                                  calibrated_pad_init, calibrated_pad_exit, calibrated_pad_poll,
                                  nullptr, nullptr, calibrated_pad_step_name, calibrated_pad_calibrate};
_DRIVER_INFO drivers_with_calibrated_pad[] = {
  {CALIBRATED_PAD, &calibrated_pad, FALSE},
  {JOY_TYPE_NONE,  &joystick_none,  TRUE },
  {0,              nullptr,         0    },
};
// clang-format on
_DRIVER_INFO *list_with_calibrated_pad(void) {
  return drivers_with_calibrated_pad;
}

class Calibration : public Joystick {
 protected:
  void SetUp() override {
    Joystick::SetUp();
    platform_list = system_driver->joystick_drivers;
    system_driver->joystick_drivers = list_with_calibrated_pad;
    notice_up_while_calibrating.clear();
    take_notices();
  }
  void TearDown() override {
    Joystick::TearDown();
    system_driver->joystick_drivers = platform_list;
  }
  _DRIVER_INFO *(*platform_list)(void) = nullptr;
};

TEST_F(Calibration, EachStepIsANoticeConfirmedByAKeyThenTheTestScreenRuns) {
  fail_calibration = false;
  {
    key_repeater confirm("space");  // confirms each step, then ends the test screen
    run_joystick_test(CALIBRATED_PAD);
  }
  EXPECT_EQ(take_notices(), (std::vector<std::string>{"Centre the pad|and press a button",
                                                      "Push it to a corner|and press a button"}));
  EXPECT_EQ(notice_up_while_calibrating, (std::vector<bool>{true, true}));
  EXPECT_TRUE(take_alerts().empty());
  EXPECT_EQ(notice_saved, nullptr);
  EXPECT_EQ(joystick_driver, &calibrated_pad);  // installed and calibrated, kept for the save
  EXPECT_EQ(_joy_type, CALIBRATED_PAD);
}

TEST_F(Calibration, FailedStepIsReportedAndLeavesNoJoystick) {
  fail_calibration = true;
  {
    key_repeater confirm("space");
    run_joystick_test(CALIBRATED_PAD);
  }
  EXPECT_EQ(take_notices(), std::vector<std::string>{"Centre the pad|and press a button"});
  EXPECT_EQ(take_alerts(), std::vector<std::string>{"Error calibrating joystick"});
  EXPECT_EQ(notice_saved, nullptr);
  EXPECT_EQ(joystick_driver, nullptr);
  EXPECT_EQ(_joy_type, 0);
}

TEST_F(Calibration, DriverWithoutStepsGoesStraightToTheTestScreen) {
  {
    key_repeater accept("q");
    run_joystick_test(JOY_TYPE_NONE);
  }
  // The test screen draws over the overlay's wiped screen: a notice without lines.
  EXPECT_EQ(take_notices(), std::vector<std::string>{"-|-"});
}

}  // namespace
