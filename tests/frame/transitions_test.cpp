// The dialog stack: transition arithmetic, and the stack itself driven on real dialogs.
#include <gtest/gtest.h>

#include "app/main_menu.h"
#include "data/setup_data.h"
#include "frame/dialog_stack.h"
#include "frame/help_line.h"
#include "frame_fixture.h"

namespace {

// Brings the eased value, which runs from 0 to 4096, down to 0 to 256. The integer division rounds
// down, so 256 comes out only when the ease has reached its full 4096; at 4095 the result is still
// 255.
int progress(int elapsed, int speed) {
  return transition_ease(elapsed, speed) / 16;
}

// A speed is the share of 4096 covered in one tick, so 64 needs 64 ticks and 128 needs 32. In
// these rows the depth matters for entering and closing: the first dialog on the stack moves more
// slowly than one opened above it.
TEST(TransitionArithmetic, SpeedByStateAndDepth) {
  struct Case {
    int state, depth, speed;
  } cases[] = {
      {DIALOG_ENTERING,  1, 64 },
      {DIALOG_CLOSING,   1, 48 },
      {DIALOG_ENTERING,  2, 96 },
      {DIALOG_CLOSING,   2, 128},
      {DIALOG_RETURNING, 1, 128},
      {DIALOG_COVERING,  1, 128},
      {DIALOG_REPLACING, 2, 128},
  };
  for (const Case &c : cases)
    EXPECT_EQ(transition_speed(c.state, c.depth), c.speed) << c.state << " at depth " << c.depth;
}

// The expected values follow 256 * (1 - (1 - t)^2) with t = elapsed * speed / 4096, rounded down.
// For speed 64 at tick 16, t is 1/4 and the result is 256 * 7/16 = 112. Speed 48 at tick 20 and
// speed 96 at tick 10 both cover 960, hence the same 105.
TEST(TransitionArithmetic, EaseOutProgress) {
  struct Case {
    int speed, elapsed, p;
  } cases[] =
      {
          {64,  0,  0  },
          {64,  16, 112},
          {64,  32, 192},
          {64,  48, 240},
          {128, 8,  112},
          {128, 16, 192},
          {128, 24, 240},
          {48,  20, 105},
          {96,  10, 105},
          {64,  -5, 0  }, // a clock behind the start shows the first picture
  };
  for (const Case &c : cases)
    EXPECT_EQ(progress(c.elapsed, c.speed), c.p) << "speed " << c.speed << " at " << c.elapsed;
}

TEST(TransitionArithmetic, EachSpeedEndsAtItsTick) {
  struct Case {
    int speed, last_tick;
  } cases[] = {
      {64,  64},
      {48,  85},
      {96,  43},
      {128, 32}
  };
  for (const Case &c : cases) {
    // One tick earlier the transition must still be short of its end, which pins last_tick as the
    // first finished tick. Speed 48 covers 4080 of 4096 at tick 85; the missing 16, squared and
    // divided by 4096, rounds away, so it already counts as finished there and not at tick 86.
    EXPECT_LE(progress(c.last_tick - 1, c.speed), 255) << "speed " << c.speed;
    EXPECT_EQ(progress(c.last_tick, c.speed), 256) << "speed " << c.speed;
  }
  // A stalled program finds its transition over at once, however long the stall.
  EXPECT_EQ(progress(1 << 30, 48), 256);
}

// Here e is the eased value, 0 to 4096, for a 320x200 screen. An entering picture starts 1024
// pixels too wide and too high and shrinks to fit; a returning one grows from the top left corner;
// covered and replaced ones shrink to the centre, a closing one to the bottom right corner. The
// level rises to 256 for pictures that appear and falls to 0 for those that leave.
TEST(TransitionArithmetic, PictureRectanglePerState) {
  struct Case {
    int state, e, x, y, w, h, level;
  } cases[] = {
      {DIALOG_ENTERING,  0,    0,   0,   1344, 1224, 0  },
      {DIALOG_ENTERING,  2048, 0,   0,   832,  712,  128},
      {DIALOG_ENTERING,  4096, 0,   0,   320,  200,  256},
      {DIALOG_RETURNING, 0,    0,   0,   0,    0,    0  },
      {DIALOG_RETURNING, 2048, 0,   0,   160,  100,  128},
      {DIALOG_RETURNING, 4096, 0,   0,   320,  200,  256},
      {DIALOG_COVERING,  0,    0,   0,   320,  200,  256},
      {DIALOG_COVERING,  2048, 80,  50,  160,  100,  128},
      {DIALOG_REPLACING, 2048, 80,  50,  160,  100,  128},
      {DIALOG_REPLACING, 4096, 160, 100, 0,    0,    0  },
      {DIALOG_CLOSING,   0,    0,   0,   320,  200,  256},
      {DIALOG_CLOSING,   2048, 160, 100, 160,  100,  128},
      {DIALOG_CLOSING,   4096, 320, 200, 0,    0,    0  },
      {DIALOG_RUNNING,   2048, 0,   0,   0,    0,    0  },
  };
  for (const Case &c : cases) {
    int x, y, w, h;
    int level = transition_picture(c.state, c.e, 320, 200, &x, &y, &w, &h);
    // Comparing all five numbers as one vector shows the whole rectangle when a case fails. The
    // DIALOG_RUNNING row also requires the four outputs to be written as 0 when there is no
    // picture, since x, y, w and h start out unset.
    EXPECT_EQ((std::vector<int>{x, y, w, h, level}),
              (std::vector<int>{c.x, c.y, c.w, c.h, c.level}))
        << "state " << c.state << " at e " << c.e;
  }
}

// Pages for the stack: one exit button, the help line and the yield object.
int close_handler(int) {
  return HANDLER_CLOSE;
}
// Runs on for the life of the program and is not set back, so the count expected below relies on a
// single test using stay_handler.
int stay_calls = 0;
int stay_handler(int) {
  return ++stay_calls, HANDLER_STAY;
}
int redraw_handler(int) {
  return HANDLER_REDRAW;
}

// The box covers the whole screen in one colour, so a pixel of that colour shows where the page's
// picture lies. The button carries the page's name as its help text in dp3, and the entry with a
// null proc ends the array, as the library requires.
#define PAGE(name, fill)                                                                \
  DIALOG name[] = {                                                                     \
      {d_box_proc,     0,   0,  320, 200, fill, fill, 0, 0,      0, 0, nullptr,      nullptr, nullptr},  \
      {d_button_proc,  100, 80, 120, 23,  -1,   16,   0, D_EXIT, 0, 0, (void *)"Ok", nullptr, \
       (void *)#name                                                                                 },                                                                  \
      {help_line_proc, 0,   0,  0,   0,   0,    0,    0, 0,      0, 0, nullptr,      nullptr, nullptr},        \
      {d_yield_proc,   0,   0,  0,   0,   0,    0,    0, 0,      0, 0, nullptr,      nullptr, nullptr},          \
      {nullptr,        0,   0,  0,   0,   0,    0,    0, 0,      0, 0, nullptr,      nullptr, nullptr},               \
  }
PAGE(page_a, 200);
PAGE(page_b, 201);

// Esc stops the running top's player; frames run until its handler has acted.
void press_esc_on_top(void) {
  // Keys left over from earlier would otherwise reach the dialog before the Esc, and keypressed()
  // below would not tell when the Esc itself was taken.
  clear_keybuf();
  simulate_keypress((KEY_ESC << 8) | 27);
  // The limit of 200 frames keeps a key that is never read from hanging the test.
  for (int i = 0; i < 200 && keypressed(); i++) update_frame();
  update_frame();
}

void open_page_a(void) {
  // The last argument chooses what happens to the current top: 0 covers it and keeps it
  // underneath, 1 as in replace_with_b puts the new dialog in its place.
  open_dialog(page_a, close_handler, 0);
}
void replace_with_b(void) {
  open_dialog(page_b, close_handler, 1);
}

// The setup is started once and the stack carries over from test to test, so the tests depend on
// their order: the first expects the main menu still entering, the next ones expect it running
// alone, and a later one empties the stack.
class DialogStack : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_FALSE(start_setup_in_temp_folder().empty()); }
};

TEST_F(DialogStack, EnterCoverReplaceCloseReturn) {
  struct Step {
    const char *what;
    void (*act)(void);
    // The depth changes when a transition ends, not when it is asked for: opening page A leaves it
    // at 1 until the main menu is covered, and closing page B leaves it at 2 until the picture is
    // gone. The covered main menu already waits in DIALOG_RETURNING.
    int depth, main_state;
    DIALOG *page;
    int page_state;
  } steps[] = {
  // clang-format off
    {"main menu enters",  finish_transition, 1, DIALOG_RUNNING,   nullptr, 0               },
    {"page A opens",      open_page_a,       1, DIALOG_COVERING,  page_a,  DIALOG_ENTERING },
    {"main menu covered", finish_transition, 2, DIALOG_RETURNING, page_a,  DIALOG_ENTERING },
    {"page A enters",     finish_transition, 2, DIALOG_RETURNING, page_a,  DIALOG_RUNNING  },
    {"page B replaces A", replace_with_b,    2, DIALOG_RETURNING, page_a,  DIALOG_REPLACING},
    {"page A replaced",   finish_transition, 2, DIALOG_RETURNING, page_b,  DIALOG_ENTERING },
    {"page B enters",     finish_transition, 2, DIALOG_RETURNING, page_b,  DIALOG_RUNNING  },
    {"Esc on page B",     press_esc_on_top,  2, DIALOG_RETURNING, page_b,  DIALOG_CLOSING  },
    {"page B closed",     finish_transition, 1, DIALOG_RETURNING, nullptr, 0               },
    {"main menu returns", finish_transition, 1, DIALOG_RUNNING,   nullptr, 0               },
  // clang-format on
  };
  EXPECT_EQ(dialog_stack[0].dialog, main_dialog);
  EXPECT_EQ(dialog_stack[0].state, DIALOG_ENTERING);
  for (const Step &s : steps) {
    s.act();
    SCOPED_TRACE(s.what);
    ASSERT_EQ(dialog_depth, s.depth);
    EXPECT_EQ(dialog_stack[0].dialog, main_dialog);
    EXPECT_EQ(dialog_stack[0].state, s.main_state);
    // This also looks at slot 1 while the depth is still 1: the opened page has its player and
    // snapshot there before it becomes the top.
    if (s.page) {
      EXPECT_EQ(dialog_stack[1].dialog, s.page);
      EXPECT_EQ(dialog_stack[1].state, s.page_state);
      EXPECT_NE(dialog_stack[1].player, nullptr);
      EXPECT_NE(dialog_stack[1].snapshot, nullptr);
    }
    // finish_transition has just pushed the clock far ahead, so a start time taken earlier would
    // make the next transition end at once. The margin of 2 allows for ticks counted in the
    // background meanwhile.
    if (s.act == finish_transition && dialog_stack[dialog_depth - 1].state != DIALOG_RUNNING) {
      // The transition that starts now starts its clock now.
      EXPECT_GE(dialog_stack[dialog_depth - 1].start_time, retrace_count - 2);
    }
  }
}

TEST_F(DialogStack, HandlerResultsOnARunningPage) {
  ASSERT_EQ(dialog_stack[0].state, DIALOG_RUNNING);
  open_dialog(page_a, stay_handler, 0);
  // The first call ends the covering of the main menu, the second the entry of page A.
  finish_transition();
  finish_transition();
  ASSERT_EQ(dialog_depth, 2);
  ASSERT_EQ(dialog_stack[1].state, DIALOG_RUNNING);

  // HANDLER_STAY without a new dialog: the same player runs on and can stop again.
  DIALOG_PLAYER *player = dialog_stack[1].player;
  press_esc_on_top();
  press_esc_on_top();
  EXPECT_EQ(stay_calls, 2);
  EXPECT_EQ(dialog_stack[1].state, DIALOG_RUNNING);
  EXPECT_EQ(dialog_stack[1].player, player);

  // HANDLER_REDRAW keeps it running with a full redraw pending.
  dialog_stack[1].handler = redraw_handler;
  clear_keybuf();
  simulate_keypress((KEY_ESC << 8) | 27);
  // No extra frame follows here, unlike in press_esc_on_top: the next update of the player would
  // carry out the redraw and clear the flag tested below.
  for (int i = 0; i < 200 && keypressed(); i++) update_frame();
  EXPECT_EQ(dialog_stack[1].state, DIALOG_RUNNING);
  EXPECT_TRUE(dialog_stack[1].player->res & D_REDRAW);

  // No handler acts as HANDLER_CLOSE.
  dialog_stack[1].handler = nullptr;
  press_esc_on_top();
  EXPECT_EQ(dialog_stack[1].state, DIALOG_CLOSING);
  // The first call removes the page and the second lets the main menu finish its return.
  finish_transition();
  finish_transition();
  EXPECT_EQ(dialog_depth, 1);
  EXPECT_EQ(dialog_stack[0].state, DIALOG_RUNNING);
}

TEST_F(DialogStack, FrameShowsTheShrinkingPictureOverTheBackdrop) {
  ASSERT_EQ(dialog_stack[0].state, DIALOG_RUNNING);
  open_dialog(page_a, close_handler, 0);
  finish_transition();
  finish_transition();
  ASSERT_EQ(dialog_stack[1].state, DIALOG_RUNNING);
  press_esc_on_top();
  ASSERT_EQ(dialog_stack[1].state, DIALOG_CLOSING);

  // Eight ticks into closing (speed 128): the picture fills x 140..319, y 88..199; one tick
  // more of the library's clock leaves the points below on the same side.
  retrace_count = dialog_stack[1].start_time + 8;
  update_frame();
  EXPECT_EQ(getpixel(screen, 200, 150), 200);
  EXPECT_EQ(getpixel(screen, 319, 180), 200);
  // This point lies left of the picture and the next one above it. Even at nine ticks the picture
  // starts near x 154 and y 96, so the two points tested before stay inside.
  EXPECT_NE(getpixel(screen, 120, 150), 200);
  EXPECT_NE(getpixel(screen, 200, 70), 200);
  // The help line fades out during transitions.
  EXPECT_EQ(help_text, empty_string);
  finish_transition();
  finish_transition();
  ASSERT_EQ(dialog_depth, 1);
}

TEST_F(DialogStack, FocusedObjectGivesTheHelpText) {
  static DIALOG page[] = {
      {d_button_proc,  20,  60, 120, 40, -1, 16, 0, D_EXIT, 0, 0, (void *)"With",    nullptr,
       (void *)"help of the first"                                                                   },
      {d_button_proc,  180, 60, 120, 40, -1, 16, 0, D_EXIT, 0, 0, (void *)"Without", nullptr,
       nullptr                                                                                       },
      {help_line_proc, 0,   0,  0,   0,  0,  0,  0, 0,      0, 0, nullptr,           nullptr, nullptr},
      {d_yield_proc,   0,   0,  0,   0,  0,  0,  0, 0,      0, 0, nullptr,           nullptr, nullptr},
      {nullptr,        0,   0,  0,   0,  0,  0,  0, 0,      0, 0, nullptr,           nullptr, nullptr},
  };
  ASSERT_EQ(dialog_stack[0].state, DIALOG_RUNNING);
  open_dialog(page, close_handler, 0);
  finish_transition();
  finish_transition();
  ASSERT_EQ(dialog_stack[1].state, DIALOG_RUNNING);
  auto hover = [](int x, int y) {
    position_mouse(x, y);
    // The new position may be reported late, so the mouse is polled for up to half a second before
    // the frames let the focus follow it.
    for (int i = 0; i < 100 && !(mouse_x == x && mouse_y == y); i++) rest(5), poll_mouse();
    for (int i = 0; i < 20; i++) update_frame();
  };
  // The position is read after opening, so the point is on the button even if centring has moved
  // it.
  hover(page[0].x + 60, page[0].y + 20);
  EXPECT_STREQ(help_text, "help of the first");
  hover(page[1].x + 60, page[1].y + 20);  // no help text of its own: the line keeps the last
  // Shows that the pointer did reach the second button, so the unchanged text comes from its null
  // dp3 and not from a missed move.
  EXPECT_EQ(find_dialog_focus(page), 1);
  EXPECT_STREQ(help_text, "help of the first");
  press_esc_on_top();
  finish_transition();
  finish_transition();
  ASSERT_EQ(dialog_depth, 1);
}

TEST_F(DialogStack, LastDialogFadesToBlackAndTheStackEmpties) {
  ASSERT_EQ(dialog_depth, 1);
  PALETTE current;
  get_palette(current);
  const RGB *setup_palette = static_cast<RGB *>(setup_data[SETUP_PALETTE].dat);
  // Proves that the setup's colours are in place first, so that the black found later is the work
  // of the closing transition.
  EXPECT_EQ(current[255].r, setup_palette[255].r);
  EXPECT_EQ(current[31].g, setup_palette[31].g);

  ASSERT_EQ(dialog_stack[0].state, DIALOG_RUNNING);
  dialog_stack[0].handler = close_handler;
  press_esc_on_top();
  ASSERT_EQ(dialog_stack[0].state, DIALOG_CLOSING);
  finish_transition();
  EXPECT_EQ(dialog_depth, 0);
  get_palette(current);
  // The components are unsigned, so a sum of 0 means that all three are 0.
  for (int i = 0; i < 256; i++) ASSERT_EQ(current[i].r + current[i].g + current[i].b, 0) << i;
  EXPECT_EQ(update_frame(), 0);

  // A first dialog opened on an empty stack shows only once the caller makes it the top.
  open_dialog(page_b, close_handler, 0);
  EXPECT_EQ(update_frame(), 0);
  // Opening fills slot 0 but leaves the depth alone, and with no top to cover there is no
  // transition whose end would raise it.
  dialog_depth = 1;
  EXPECT_NE(update_frame(), 0);
  EXPECT_EQ(dialog_stack[0].dialog, page_b);
}

TEST_F(DialogStack, CentringStopsAtTheHelpLine) {
  // Positions as stored: only the buttons move, one pixel to the left at 320x200.
  EXPECT_EQ(main_dialog[0].x, 29);
  EXPECT_EQ(main_dialog[8].x, 165);
  EXPECT_EQ(main_dialog[0].y, 32);
  EXPECT_EQ(main_dialog[9].proc, help_line_proc);
  EXPECT_EQ(main_dialog[9].x, 0);
  // The object after the help line keeps its place as well: the shift stops at the help line and
  // does not merely skip it.
  EXPECT_EQ(main_dialog[10].x, 0);
  // An already centred page is not moved.
  EXPECT_EQ(page_a[0].x, 0);
  // The button is 120 wide and leaves 100 pixels on both sides of a 320 pixel screen, so there is
  // nothing to shift.
  EXPECT_EQ(page_a[1].x, 100);
}

}  // namespace
