// Installing a joystick: calibration through the notice overlay, then the live test screen.
#include <allegro.h>
#include <allegro/internal/aintern.h>

#include "frame/help_line.h"
#include "frame/message_box.h"
#include "frame/notice.h"
#include "frame/page_alert.h"
#include "input/joystick_page.h"
#include "present/present.h"

int shown_joystick = 0;

static void text_line(BITMAP *bmp, const char *text, int x, int line) {
  textout_ex(bmp, font, text, x, SCREEN_H / 2 - 60 + 20 * line, -1, -1);
}

static void draw_cross_hair(BITMAP *bmp, const JOYSTICK_STICK_INFO &stick) {
  int x = (stick.axis[0].pos + 128) * SCREEN_W / 256;
  int y = (stick.axis[1].pos + 128) * SCREEN_H / 256;
  hline(bmp, x - 12, y, x + 12, 15);
  vline(bmp, x, y - 12, y + 12, 15);
  circle(bmp, x, y, 12, 1);
  circlefill(bmp, x, y, 4, 31);
}

// "name: up down left right", each direction only while it is pushed.
static void format_digital_stick(char *text, int size, const JOYSTICK_STICK_INFO &stick) {
  static const struct {
    int axis, positive;
    const char *word;
  } directions[] = {
      {1, 0, " up"   },
      {1, 1, " down" },
      {0, 0, " left" },
      {0, 1, " right"}
  };
  char word[16];
  ustrzcpy(text, size, stick.name);
  ustrzcat(text, size, uconvert_ascii(":", word));
  for (const auto &d : directions) {
    const JOYSTICK_AXIS_INFO &axis = stick.axis[d.axis];
    if (d.positive ? axis.d2 : axis.d1) ustrzcat(text, size, uconvert_ascii(d.word, word));
  }
}

static void format_axis(char *text, int size, const JOYSTICK_STICK_INFO &stick) {
  char format[32], left[8], right[8];
  const JOYSTICK_AXIS_INFO &axis = stick.axis[0];
  uszprintf(text, size, uconvert_ascii("%s: %s %4d %s", format), stick.name,
            uconvert_ascii(axis.d1 ? "<-" : "  ", left), axis.pos,
            uconvert_ascii(axis.d2 ? "->" : "  ", right));
}

// The driver's name, with "(i/n)" after it when there is more than one joystick: from the
// left of the text lines when it fits there, else centred; a name too wide for the screen loses
// its end to an ellipsis, so the counter always shows.
static void draw_header(BITMAP *bmp, int i, int left) {
  char text[512], empty[8], counter[32], format[16];
  const char *nothing = uconvert_ascii("", empty);
  const char *after = nothing;
  if (num_joysticks > 1) {
    uszprintf(counter, sizeof counter, uconvert_ascii(" (%d/%d)", format), i + 1, num_joysticks);
    after = counter;
  }
  fit_with_ellipsis(text, sizeof text, nothing, joystick_driver->name, after, SCREEN_W);
  const int width = text_length(font, text);
  text_line(bmp, text, width <= SCREEN_W - left ? left : (SCREEN_W - width) / 2, 0);
}

// Where the buttons stand: two to a line, 20 pixels apart, as long as they fit above the footer.
// More buttons take more columns, each at least as wide as the widest button's text and a gap of
// one character, then lines 16 pixels apart, then columns without the gap.
struct button_grid {
  int columns;
  int x0, column_step;  // x of column c: x0 + c * column_step
  int y0, row_step;     // y of row r: y0 + r * row_step
};

static button_grid place_buttons(const JOYSTICK_INFO &info, int first_line, int left) {
  const int bottom = SCREEN_H - 16;  // the footer's top
  const int y0 = SCREEN_H / 2 - 60 + 20 * first_line;
  int widest = 0;
  char text[512], format[16];
  for (int b = 0; b < info.num_buttons; b++) {
    uszprintf(text, sizeof text, uconvert_ascii("%s: *", format), info.button[b].name);
    widest = MAX(widest, text_length(font, text));
  }
  button_grid grid = {2, left, (SCREEN_W - left) / 2, y0, 20};
  const int gaps[] = {8, 0};
  const int row_steps[] = {20, text_height(font)};
  const int starts[] = {left, 0};  // the width right of the text lines' left edge, or all of it
  for (int gap : gaps) {
    for (int row_step : row_steps) {
      const int rows = (bottom - text_height(font) - y0) / row_step + 1;
      if (rows < 1) continue;
      const int columns = MAX(2, (info.num_buttons + rows - 1) / rows);
      for (int x0 : starts) {
        const int step = (SCREEN_W - x0) / columns;
        if (step >= widest + gap) return {columns, x0, step, y0, row_step};
      }
      grid = {columns, 0, SCREEN_W / columns, y0, row_step};  // the closest, should none fit
    }
  }
  return grid;
}

void draw_joystick_state(BITMAP *bmp, int i) {
  const int left = SCREEN_W / 2 - 96;
  char text[512], format[32];
  int line = 0;
  if (joystick_driver) {
    draw_header(bmp, i, left);
    line = 1;
  }
  const JOYSTICK_INFO &info = joy[i];
  for (int s = 0; s < info.num_sticks; s++) {
    const JOYSTICK_STICK_INFO &stick = info.stick[s];
    if (stick.num_axis == 2 && (stick.flags & JOYFLAG_ANALOGUE)) {
      draw_cross_hair(bmp, stick);
      continue;
    }
    if (stick.num_axis == 2)
      format_digital_stick(text, sizeof text, stick);
    else
      format_axis(text, sizeof text, stick);
    text_line(bmp, text, left, line++);
  }
  const button_grid grid = place_buttons(info, line, left);
  for (int b = 0; b < info.num_buttons; b++) {
    char mark[8];
    uszprintf(text, sizeof text, uconvert_ascii("%s: %s", format), info.button[b].name,
              uconvert_ascii(info.button[b].b ? "*" : "", mark));
    textout_ex(bmp, font, text, grid.x0 + b % grid.columns * grid.column_step,
               grid.y0 + b / grid.columns * grid.row_step, -1, -1);
  }
  textout_centre_ex(bmp, font, uconvert_ascii("- press a key to accept -", text), SCREEN_W / 2,
                    SCREEN_H - 16, 255, -1);
}

int joystick_test_key(int pressed) {
  int ends = 0;
  switch (pressed >> 8) {
    case KEY_RIGHT:
    case KEY_UP:
      shown_joystick++;
      break;
    case KEY_LEFT:
    case KEY_DOWN:
      shown_joystick--;
      break;
    default:
      ends = (pressed & 0xFF) != 0;  // a key without a character (a function key) is ignored
  }
  shown_joystick = MAX(MIN(shown_joystick, num_joysticks - 1), 0);
  return ends;
}

static int calibration_button_down(int i) {
  poll_joystick();
  return joy[i].button[0].b || joy[i].button[1].b;
}

// Walks the driver through its calibration steps for every joystick; 0 when all succeeded.
// Each step waits for button 0 or 1 (or a key) and then for both buttons to be released.
static int calibrate_joysticks(int *steps_shown) {
  char buffer[32];
  const char *second_line = uconvert_ascii("and press a button", buffer);
  for (int i = 0; i < num_joysticks; i++) {
    while (joy[i].flags & JOYFLAG_CALIBRATE) {
      show_notice(calibrate_joystick_name(i), second_line);
      *steps_shown = 1;
      rest(10);
      while (!calibration_button_down(i) && !keypressed()) rest(1);
      if (calibrate_joystick(i) != 0) return -1;
      rest(10);
      while (calibration_button_down(i)) rest(1);
      clear_keybuf();  // the key that confirmed the step
    }
  }
  return 0;
}

static void wait_for_mouse_release(void) {
  do poll_mouse();
  while (mouse_b);
}

static void run_test_screen(void) {
  shown_joystick = 0;
  while (!mouse_b) {
    poll_joystick();
    poll_mouse();
    blit(notice_saved, notice_work, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
    draw_joystick_state(notice_work, shown_joystick);
    blit(notice_work, screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
    present_show();
    if (keypressed() && joystick_test_key(readkey())) break;
  }
}

void run_joystick_test(int type) {
  char text[64];
  help_line_proc(MSG_RADIO, nullptr, 0);
  scare_mouse();
  remove_joystick();
  if (install_joystick(type) != 0) {
    // The library's text names the device and the system's reason; the alert breaks it into
    // lines that fit the screen.
    page_alert(uconvert_ascii("Error:", text), allegro_error, nullptr);
    unscare_mouse();
    return;
  }
  int steps_shown = 0;
  if (calibrate_joysticks(&steps_shown) != 0) {
    remove_joystick();
    page_alert(uconvert_ascii("Error calibrating joystick", text), nullptr, nullptr);
    hide_notice();
    unscare_mouse();
    return;
  }
  // The test screen draws over the overlay's saved screen, so the overlay must exist.
  if (!steps_shown) show_notice(nullptr, nullptr);
  wait_for_mouse_release();
  clear_keybuf();
  run_test_screen();
  hide_notice();
  wait_for_mouse_release();
  clear_keybuf();
  unscare_mouse();
}
