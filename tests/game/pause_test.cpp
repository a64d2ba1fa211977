// Play waits while the player has paused it by key or another window has the focus, and a stall's
// pile of ticks is cut to one second; on a real screen, with the focus moved by a second X client
// as a window manager would.
#include <gtest/gtest.h>

#include <string>

#include "bitmap_font.h"
#include "game_loop.h"
#include "play_rules.h"
#include "startup.h"
#include "support/game_fixture.h"
#include "support/game_screen_test.h"
#include "window_focus.h"

// The X headers after the others: their macros (None, Bool, Status) would break the ones above.
#include <allegro.h>
#include <xalleg.h>

namespace {

// The game on the screen, as the program holds it.
game_session session;

int steps_run;

// Counts the steps the loop runs; answers as the loop would alone.
int count_step(const play_state &, int tick_due, int *) {
  if (tick_due) ++steps_run;
  return tick_due;
}

// A window of a second client, which takes the focus away from the game's.
class other_client {
 public:
  other_client() : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 50, 50, 0, 0, 0);
    XMapWindow(display_, window_);
    XSync(display_, False);
  }
  ~other_client() {
    if (display_) XCloseDisplay(display_);
  }
  bool ready() const { return display_ != nullptr; }
  void focus(Window window) {
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
  }
  void take_focus() { focus(window_); }

 private:
  Display *display_;
  Window window_ = 0;
};

// Polls, bounded, until the library has reported the focus as wanted.
bool focus_becomes(bool wanted) {
  for (int i = 0; i < 500; ++i) {
    if (window_has_focus() == wanted) return true;
    rest(10);
  }
  return false;
}

class Pause : public game_screen_test {
 protected:
  void SetUp() override {
    game_screen_test::SetUp();
    start_new_game(&session);
    logic_ticks = 0;
    run_loop_iteration(&session);  // a frame with every key up: the next key down is a press
    session.hooks.before_step = count_step;
    steps_run = 0;
  }
  void TearDown() override {
    session.hooks.before_step = nullptr;
    release_keys();
  }
  static void release_keys(void) {
    for (int k : {KEY_P, KEY_Q, KEY_ESC, KEY_PAUSE}) key[k] = 0;
  }
  // One frame with `held` down (or none) and this many ticks come in.
  static void frame(int held, int ticks) {
    if (held) key[held] = 1;
    logic_ticks = ticks;
    run_loop_iteration(&session);
  }
};

bool shows_paused(void) {
  return shows_paused_line();
}

TEST_F(Pause, TicksBeyondOneSecondAreDropped) {
  struct tick_case {
    int waiting;
    int steps;
  };
  // A few waiting ticks all run, as before; a stall (827 ticks are 25 s) runs one second.
  const tick_case cases[] = {
      {1,   1 },
      {4,   4 },
      {32,  32},
      {33,  33},
      {34,  33},
      {827, 33}
  };
  for (const tick_case &c : cases) {
    start_new_game(&session);
    steps_run = 0;
    logic_ticks = c.waiting;
    run_loop_iteration(&session);
    EXPECT_EQ(steps_run, c.steps) << c.waiting << " ticks waiting";
    EXPECT_EQ(logic_ticks.load(), 0) << c.waiting << " ticks waiting";
    EXPECT_EQ(game_state, STATE_PLAY);
  }
}

TEST_F(Pause, PlayWaitsWithoutFocusAndGoesOnWhenItReturns) {
  other_client other;
  ASSERT_TRUE(other.ready());
  ASSERT_TRUE(window_has_focus());
  logic_ticks = 3;
  run_loop_iteration(&session);
  ASSERT_EQ(steps_run, 3);

  other.take_focus();
  ASSERT_TRUE(focus_becomes(false)) << "the library never reported the focus lost";
  const std::string before = play_state_text(session.play);
  for (int frame = 0; frame < 3; ++frame) {
    logic_ticks = 20;
    run_loop_iteration(&session);
    EXPECT_EQ(logic_ticks.load(), 0) << "ticks counted while paused are kept";
  }
  EXPECT_EQ(steps_run, 3) << "a step ran while another window had the focus";
  EXPECT_EQ(game_state, STATE_PLAY);
  EXPECT_EQ(play_state_text(session.play), before) << "the play state changed";

  // "Paused" centred on the play frame: each glyph is a bar of its own colour at its cell's left.
  const int field = background_colour(DAT_PLAYFIELD);
  const int left = 400 - text_width(&game_font, "Paused") / 2;
  const int top = 300 - game_font.cell_h / 2;
  EXPECT_EQ(getpixel(back_buffer, left - 1, top), field);
  EXPECT_EQ(getpixel(back_buffer, left, top), glyph_colour('P' - 32));
  EXPECT_EQ(getpixel(back_buffer, left, top - 1), field);
  EXPECT_EQ(getpixel(screen, left, top), glyph_colour('P' - 32));
  int pen = left;
  for (const char *c = "Paused"; *c; ++c) {
    EXPECT_EQ(getpixel(back_buffer, pen, top + game_font.cell_h - 1), glyph_colour(*c - 32)) << *c;
    pen += FONT_WIDTHS[*c - FONT_FIRST_CHAR] + 1;
  }

  // Below it, how play goes on: the focus, not a key.
  EXPECT_TRUE(shows_centred_line("Click the game to resume.", top + game_font.cell_h + 10));

  // Back to the game's window: play goes on from the same state, without the ticks of the pause.
  other.focus(_xwin.window);
  ASSERT_TRUE(focus_becomes(true)) << "the library never reported the focus back";
  logic_ticks = 2;
  run_loop_iteration(&session);
  EXPECT_EQ(steps_run, 5);
  EXPECT_EQ(getpixel(back_buffer, left, top), field) << "\"Paused\" is still shown";
}

TEST_F(Pause, TitleAndGameOverDoNotWaitForFocus) {
  other_client other;
  ASSERT_TRUE(other.ready());
  other.take_focus();
  ASSERT_TRUE(focus_becomes(false));
  game_state = STATE_TITLE;
  key[KEY_P] = 1;
  run_loop_iteration(&session);
  EXPECT_EQ(game_state, STATE_PLAY) << "P on the title did not start a game";
  key[KEY_P] = 0;
  other.focus(_xwin.window);
  ASSERT_TRUE(focus_becomes(true));
}

// P and Pause each pause on a press and resume on the next; while paused no step runs, the ticks
// that come in are dropped and "Paused" stands over the field, as on a loss of focus.
TEST_F(Pause, PAndPausePauseAndResumeOnEachPress) {
  for (int pause_key : {KEY_P, KEY_PAUSE}) {
    SCOPED_TRACE(pause_key == KEY_P ? "P" : "Pause");
    start_new_game(&session);
    steps_run = 0;
    frame(0, 3);
    ASSERT_EQ(steps_run, 3);
    ASSERT_FALSE(shows_paused());

    frame(pause_key, 5);  // the press pauses before the frame's steps
    EXPECT_EQ(steps_run, 3);
    EXPECT_TRUE(shows_paused());
    const std::string paused_state = play_state_text(session.play);
    for (int n = 0; n < 3; ++n) frame(pause_key, 20);  // held: still one press
    release_keys();
    frame(0, 20);
    EXPECT_EQ(steps_run, 3) << "a step ran while paused";
    EXPECT_EQ(logic_ticks.load(), 0) << "ticks counted while paused are kept";
    EXPECT_EQ(play_state_text(session.play), paused_state);
    EXPECT_TRUE(shows_paused());
    EXPECT_TRUE(shows_centred_line("Press @P' to resume.", 300 - game_font.cell_h / 2 + 40));
    EXPECT_EQ(game_state, STATE_PLAY);

    frame(pause_key, 2);  // the next press resumes, without the ticks of the pause
    EXPECT_EQ(steps_run, 5);
    EXPECT_FALSE(shows_paused());
    release_keys();
  }
}

// The P held from the title into play started the game and does not pause it; once let go, P
// pauses.
TEST_F(Pause, ThePThatStartedTheGameDoesNotPauseIt) {
  game_state = STATE_TITLE;
  frame(KEY_P, 0);
  ASSERT_EQ(game_state, STATE_PLAY);
  for (int n = 0; n < 5; ++n) frame(KEY_P, 2);
  EXPECT_EQ(steps_run, 10);
  EXPECT_FALSE(shows_paused());
  release_keys();
  frame(0, 1);
  frame(KEY_P, 1);
  EXPECT_EQ(steps_run, 11);
  EXPECT_TRUE(shows_paused());
}

// Esc ends a paused game as any other; the game P starts next is not paused.
TEST_F(Pause, EscEndsAPausedGameAndTheNextIsNotPaused) {
  frame(KEY_PAUSE, 1);
  release_keys();
  ASSERT_TRUE(shows_paused());
  frame(KEY_ESC, 1);
  release_keys();
  EXPECT_EQ(game_state, STATE_GAME_OVER);
  frame(KEY_P, 0);
  release_keys();
  ASSERT_EQ(game_state, STATE_PLAY);
  frame(0, 4);
  EXPECT_EQ(steps_run, 4);
  EXPECT_FALSE(shows_paused());
}

}  // namespace
