// A session recorded through the real game loop, with catch-ups of many steps and every way a game
// starts and ends, played back through the loop again, timed and watched.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "bitmap_font.h"
#include "demo_format.h"
#include "demo_player.h"
#include "demo_recorder.h"
#include "game_loop.h"
#include "startup.h"
#include "support/game_fixture.h"
#include "support/scratch_folder.h"

namespace {

// The game on the screen, as the program holds it.
game_session session;

constexpr uint64_t SEED = 424242;

std::string state_text(void) {
  return play_state_text(session.play);
}

demo played;

class DemoLoop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    start_game_on_screen();
    remove_int(tick_handler);  // the ticks are set by the tests alone
  }
  static void TearDownTestSuite() { free_game_data(); }
  void SetUp() override {
    ASSERT_FALSE(scratch.path().empty());
    fresh_program();
  }
  void TearDown() override { session.hooks = {}; }

  // The play state of a program that has just started.
  static void fresh_program(void) {
    session.hooks = {};
    session.play = {};
    reset_bouncers(&session.play);
    logic_ticks = 0;
    for (int k : {KEY_P, KEY_Q, KEY_ESC, KEY_PAUSE, KEY_LEFT, KEY_RIGHT}) key[k] = 0;
    game_state = STATE_TITLE;
  }

  // The demo `played` timed from a fresh program to its end.
  static demo_result time_played(void) {
    fresh_program();
    seed_random(&session.play, played.seed);
    start_demo_playback(&played, DEMO_TIME, &session.hooks);
    for (int n = 0; game_state != STATE_QUIT && n < 100000; ++n) run_loop_iteration(&session);
    EXPECT_EQ(game_state, STATE_QUIT);
    return finish_demo_playback();
  }

  // One frame with these keys held and this many ticks come in.
  static void frame(std::initializer_list<int> keys, int ticks = 0) {
    for (int k : keys) key[k] = 1;
    logic_ticks = ticks;
    run_loop_iteration(&session);
    for (int k : keys) key[k] = 0;
  }

  // Records a session: a game lost with catch-ups of up to nine steps and the mouse away from
  // the objects; P at once on the game-over screen; a short game played by mouse, then by keys,
  // paused by P over ticks that must not play and resumed by Pause, ended by Esc; P and Q
  // together, which start a game and go to the title in one frame; Esc to quit. Returns the state
  // at the end.
  static std::string record_session(const std::string &path) {
    seed_random(&session.play, SEED);
    start_demo_recording(path.c_str(), SEED, "vell test", &session.hooks);
    session.hooks.no_retrace = true;  // the pace of the recorded frames plays no part
    frame({KEY_P});
    EXPECT_EQ(game_state, STATE_PLAY);
    for (int n = 0; game_state == STATE_PLAY && n < 20000; ++n) {
      mouse_x = (n / 40) % 2 ? 700 : -5;  // lane 3, then no lane at all
      frame({}, n % 10);
    }
    EXPECT_EQ(game_state, STATE_GAME_OVER) << "the first game was not lost";
    EXPECT_LT(session.play.tries, 1);
    frame({KEY_P});
    for (int n = 0; n < 300; ++n) {
      mouse_x = 160 + n;
      frame({}, n % 3);
    }
    frame({KEY_LEFT}, 1);
    frame({}, 2);
    frame({KEY_RIGHT}, 0);
    frame({});
    frame({KEY_RIGHT}, 1);
    frame({}, 2);
    frame({KEY_P}, 3);  // the pause comes before the frame's steps
    frame({}, 20);
    frame({KEY_PAUSE}, 2);
    frame({KEY_LEFT}, 1);
    frame({}, 2);
    frame({KEY_ESC}, 2);
    EXPECT_EQ(game_state, STATE_GAME_OVER);
    EXPECT_GE(session.play.tries, 1);
    frame({KEY_P, KEY_Q});
    EXPECT_EQ(game_state, STATE_TITLE);
    frame({KEY_ESC});
    EXPECT_EQ(game_state, STATE_QUIT);
    return state_text();
  }

  static void load(const std::string &path) {
    char error[DEMO_ERROR_SIZE];
    ASSERT_EQ(load_demo(path.c_str(), &played, error, sizeof error), 0) << error;
  }

  const scratch_folder scratch{"demo-loop"};
};

TEST_F(DemoLoop, RecordedSessionTimesToItsState) {
  const std::string path = scratch.file("session.demo");
  const std::string recorded = record_session(path);
  ASSERT_EQ(finish_demo_recording(session.play), 0);
  load(path);
  EXPECT_EQ(played.seed, SEED);
  // Three games; only the one ended by Esc says so. P with Q is kept as the start it was. The
  // pause and its resume come with no step between; the keys' lanes are there as their middle x.
  int starts = 0, escapes = 0, pauses = 0, lane_3_steps = 0;
  for (int i = 0; i < played.entry_count; ++i) {
    const demo_entry &e = played.entries[i];
    starts += e.kind == DEMO_KEY_P;
    escapes += e.kind == DEMO_KEY_ESC;
    pauses += e.kind == DEMO_KEY_PAUSE;
    if (e.kind == DEMO_KEY_PAUSE && pauses == 1) {
      ASSERT_LT(i + 1, played.entry_count);
      EXPECT_EQ(played.entries[i + 1].kind, DEMO_KEY_PAUSE) << "steps between pause and resume";
      EXPECT_EQ(played.entries[i - 1].x, 652) << "the steps before the pause were not in lane 3";
    }
    if (e.kind == DEMO_STEPS && e.x == 652) lane_3_steps += e.count;
  }
  EXPECT_EQ(starts, 3);
  EXPECT_EQ(escapes, 1);
  EXPECT_EQ(pauses, 2);
  EXPECT_EQ(lane_3_steps, 5);

  fresh_program();
  seed_random(&session.play, played.seed);
  start_demo_playback(&played, DEMO_TIME, &session.hooks);
  int paused_frames = 0;
  for (int n = 0; game_state != STATE_QUIT && n < 100000; ++n) {
    run_loop_iteration(&session);
    paused_frames += game_state == STATE_PLAY && shows_paused_line();
  }
  const demo_result r = finish_demo_playback();
  EXPECT_EQ(game_state, STATE_QUIT);
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(paused_frames, 1) << "timed, a pause stands one frame";
  EXPECT_EQ(r.steps, played.total_steps);
  // One step a frame, but for the steps of a catch-up that ran after the last try was lost.
  EXPECT_GE(r.frames, r.steps - 9);
  EXPECT_GT(r.seconds, 0.0);
  EXPECT_EQ(state_text(), recorded);
}

// Watching takes one step per tick that has come in, and stands on the title and the game-over
// screens for a moment before the demo's keys act.
TEST_F(DemoLoop, WatchingStepsByTheTicks) {
  const std::string path = scratch.file("watched.demo");
  const std::string recorded = record_session(path);
  ASSERT_EQ(finish_demo_recording(session.play), 0);
  load(path);

  fresh_program();
  seed_random(&session.play, played.seed);
  start_demo_playback(&played, DEMO_WATCH, &session.hooks);
  const int title_since = retrace_count;
  int n = 0;
  for (; game_state == STATE_TITLE && n < 2000; ++n) run_loop_iteration(&session);
  EXPECT_EQ(game_state, STATE_PLAY);
  EXPECT_GE(retrace_count - title_since, 70) << "the title was not shown for a moment";

  // No tick, no step; three ticks, three steps.
  const int before = session.play.tries;
  logic_ticks = 0;
  run_loop_iteration(&session);
  demo_result r = finish_demo_playback();
  EXPECT_EQ(r.steps, 0);
  logic_ticks = 3;
  run_loop_iteration(&session);
  r = finish_demo_playback();
  EXPECT_EQ(r.steps, 3);
  EXPECT_EQ(session.play.tries, before);

  int paused_since = 0, paused_retraces = 0;
  for (n = 0; game_state != STATE_QUIT && n < 200000; ++n) {
    if (game_state == STATE_PLAY) logic_ticks = 4;
    // Read before the pass: the player takes its own time of the pause within the pass.
    const int pass_start = retrace_count;
    run_loop_iteration(&session);
    const bool paused = game_state == STATE_PLAY && shows_paused_line();
    if (paused && !paused_since) paused_since = pass_start;
    if (!paused && paused_since && !paused_retraces) paused_retraces = retrace_count - paused_since;
  }
  EXPECT_EQ(game_state, STATE_QUIT);
  EXPECT_GE(paused_retraces, 70) << "the pause was not shown for a moment";
  EXPECT_EQ(finish_demo_playback().steps, played.total_steps);
  EXPECT_EQ(state_text(), recorded);
}

// Esc on the real keyboard ends the playback wherever it is.
TEST_F(DemoLoop, RealEscStopsThePlayback) {
  const std::string path = scratch.file("stopped.demo");
  record_session(path);
  ASSERT_EQ(finish_demo_recording(session.play), 0);
  load(path);
  fresh_program();
  seed_random(&session.play, played.seed);
  start_demo_playback(&played, DEMO_TIME, &session.hooks);
  for (int n = 0; n < 50; ++n) run_loop_iteration(&session);
  EXPECT_EQ(game_state, STATE_PLAY);
  frame({KEY_ESC});
  EXPECT_EQ(game_state, STATE_QUIT);
  const demo_result r = finish_demo_playback();
  EXPECT_TRUE(r.stopped);
  EXPECT_LT(r.steps, played.total_steps);
}

// A demo whose game runs on long after its last try (no game records that) is played only as far
// as the game would: the frame that loses the last try runs at most one second of catch-up after
// it, the game is then over, and the steps beyond are passed over, counted.
TEST_F(DemoLoop, StepsAfterTheGameIsOverRunNoLongerThanTheGamesCatchUp) {
  enum { X = -5 };  // in no lane: every object is lost
  // The play rules alone: the step that loses the last try, and the state a second later.
  fresh_program();
  seed_random(&session.play, SEED);
  start_new_game(&session);
  int losing_step = 0;
  while (session.play.tries >= 1 && losing_step < DEMO_MAX_RUN) {
    game_step(&session.play, X);
    ++losing_step;
  }
  ASSERT_LT(session.play.tries, 1);
  for (int n = 0; n < TICKS_PER_SECOND; ++n) game_step(&session.play, X);
  const std::string a_second_later = state_text();

  const std::string text = "vell-demo 1\nprogram vell test\nseed " + std::to_string(SEED) +
                           "\nkey P\n" + std::to_string(DEMO_MAX_RUN) + " " + std::to_string(X) +
                           "\nend " + std::to_string(DEMO_MAX_RUN) + "\n";
  char error[DEMO_ERROR_SIZE];
  ASSERT_EQ(parse_demo(text.data(), text.size(), &played, error, sizeof error), 0) << error;
  const demo_result r = time_played();
  EXPECT_EQ(r.steps, losing_step + TICKS_PER_SECOND);
  EXPECT_EQ(r.passed_over, DEMO_MAX_RUN - r.steps);
  EXPECT_EQ(state_text(), a_second_later);
}

// Pause lines that follow each other with no step between cost no more frames than steps: past
// the first pause and resume of a run, pairs are passed over and counted, and the game ends as
// it would with that first pair alone.
TEST_F(DemoLoop, RunsOfPauseLinesCostNoMoreFramesThanTheirSteps) {
  enum { X = 400, STEPS = 100 };
  const int runs[] = {2, 3, 4, 30094};  // pause lines in a row, each run after STEPS steps
  auto demo_text = [&](bool first_pair_only) {
    std::string text = "vell-demo 2\nprogram vell test\nseed " + std::to_string(SEED) + "\nkey P\n";
    int64_t steps = 0;
    for (const int run : runs) {
      text += std::to_string(STEPS) + " " + std::to_string(X) + "\n";
      steps += STEPS;
      const int lines = first_pair_only ? 2 - run % 2 : run;
      for (int n = 0; n < lines; ++n) text += "key Pause\n";
      if (run % 2) text += "key Pause\n";  // resumed, so that steps follow
    }
    text += std::to_string(STEPS) + " " + std::to_string(X) + "\n";
    steps += STEPS;
    return text + "key Esc\nend " + std::to_string(steps) + "\n";
  };
  char error[DEMO_ERROR_SIZE];
  std::string states[2];
  demo_result results[2];
  for (const bool first_pair_only : {true, false}) {
    SCOPED_TRACE(first_pair_only ? "first pairs only" : "long runs");
    const std::string text = demo_text(first_pair_only);
    ASSERT_EQ(parse_demo(text.data(), text.size(), &played, error, sizeof error), 0) << error;
    results[first_pair_only] = time_played();
    states[first_pair_only] = state_text();
  }
  const demo_result &pairs = results[1], &runs_played = results[0];
  EXPECT_EQ(pairs.pauses_passed_over, 0);
  // Runs of 4, of 3 with its resume, and of 30094 keep only their first pair.
  EXPECT_EQ(runs_played.pauses_passed_over, 0 + 2 + 2 + 30092);
  EXPECT_EQ(runs_played.steps, pairs.steps);
  EXPECT_EQ(runs_played.frames, pairs.frames);
  EXPECT_LE(runs_played.frames, runs_played.steps + 20);
  EXPECT_EQ(states[0], states[1]);
}

// A session that never started a game leaves no demo, and says so.
TEST_F(DemoLoop, NoGameNoDemo) {
  const std::string path = scratch.file("never.demo");
  std::remove(path.c_str());
  start_demo_recording(path.c_str(), SEED, "vell test", &session.hooks);
  frame({});
  frame({KEY_ESC});
  EXPECT_EQ(game_state, STATE_QUIT);
  EXPECT_EQ(finish_demo_recording(session.play), -1);
  EXPECT_EQ(std::fopen(path.c_str(), "r"), nullptr);
}

}  // namespace
