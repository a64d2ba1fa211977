// Playing a demo back through the game loop: in real time for watching, or as fast as the
// machine allows for timing.
#include "demo_player.h"

#include <allegro.h>

#include <chrono>

#include "game_loop.h"
#include "startup.h"

namespace {

using clock_type = std::chrono::steady_clock;

// While watching, the title before the first game and each game-over screen stay this long
// (in retraces, about 70 a second); the last game-over screen twice as long.
constexpr int MOMENT_RETRACES = 70;

const demo *playing;
int play_mode;
int entry;             // the entry being played
int used;              // steps of a DEMO_STEPS entry already played
int steps_after_loss;  // steps run in this frame after its last try was lost
int last_state;
int shown_since;   // retrace_count when last_state began
bool paused;       // the demo has paused its game
int paused_since;  // retrace_count when it did
bool stepped_this_frame;
demo_result result;
clock_type::time_point started;
bool clock_running;

bool at_end(void) {
  return entry >= playing->entry_count;
}

const demo_entry &current(void) {
  return playing->entries[entry];
}

void advance(void) {
  ++entry;
  used = 0;
}

// Whether the screen now shown has stood for `moments` moments; always so when timing.
bool shown_for(int moments) {
  return play_mode == DEMO_TIME || retrace_count - shown_since >= moments * MOMENT_RETRACES;
}

// Whether a paused game has stood for a moment; always so when timing.
bool paused_for_a_moment(void) {
  return play_mode == DEMO_TIME || retrace_count - paused_since >= MOMENT_RETRACES;
}

void take_demo_actions(const play_state &, player_actions *actions) {
  if (!clock_running) {
    started = clock_type::now();
    clock_running = true;
  }
  ++result.frames;
  stepped_this_frame = false;
  steps_after_loss = 0;
  const bool real_esc = actions->quit;
  *actions = {};
  if (real_esc) {
    result.stopped = true;
    game_state = STATE_QUIT;
    return;
  }
  if (game_state != last_state) {
    last_state = game_state;
    shown_since = retrace_count;
  }
  // A game that is over takes no more steps: steps waiting outside play are passed over, so
  // that the playback always moves on.
  while (game_state != STATE_PLAY && !at_end() && current().kind == DEMO_STEPS) {
    result.passed_over += current().count - used;
    advance();
  }
  if (at_end()) {
    if (game_state == STATE_PLAY)
      actions->quit = -1;  // the demo's end ends its game
    else if (shown_for(2))
      game_state = STATE_QUIT;
    return;
  }
  // Pause lines that follow each other with no step between undo each other in pairs. A game
  // recorded pauses and resumes with no step between (none is recorded while it is paused), so
  // the first pair is played; the pairs after it are passed over, so that a demo's pauses cost no
  // more frames than its steps.
  int pauses = 0;
  while (entry + pauses < playing->entry_count &&
         playing->entries[entry + pauses].kind == DEMO_KEY_PAUSE)
    ++pauses;
  const int undone = pauses >= 2 ? (pauses - 2) / 2 * 2 : 0;
  for (int line = 0; line < undone; ++line) advance();
  result.pauses_passed_over += undone;
  if (at_end()) return;
  const int kind = current().kind;
  if (kind == DEMO_STEPS) return;
  if (game_state != STATE_PLAY && !shown_for(1)) return;
  // A paused game is shown paused for a moment before it goes on.
  if (kind == DEMO_KEY_PAUSE && paused && !paused_for_a_moment()) return;
  if (kind == DEMO_KEY_PAUSE) {
    actions->pause = -1;
    paused = !paused;
    paused_since = retrace_count;
  } else {
    (kind == DEMO_KEY_P ? actions->start : actions->quit) = -1;
    paused = false;  // a new game or the end of one is not paused
  }
  advance();
}

// A recorded game runs the steps recorded after its last try was lost in the catch-up that lost
// it, since the game is over only at the end of that frame. The real game's catch-up never runs
// more than a second of ticks, so neither does this one: a demo that runs on beyond that was not
// made by the game, and the steps it holds past the end of its game are passed over.
int take_demo_step(const play_state &play, int tick_due, int *input_x) {
  if (at_end() || current().kind != DEMO_STEPS) return 0;
  const bool wanted = play_mode == DEMO_TIME ? !stepped_this_frame : tick_due != 0;
  if (play.tries < 1) {
    if (steps_after_loss == TICKS_PER_SECOND) return 0;
    ++steps_after_loss;
  } else if (!wanted) {
    return 0;
  }
  *input_x = current().x;
  if (++used == current().count) advance();
  stepped_this_frame = true;
  ++result.steps;
  return 1;
}

}  // namespace

void start_demo_playback(const demo *d, int mode, loop_hooks *hooks) {
  playing = d;
  play_mode = mode;
  entry = 0;
  used = 0;
  last_state = -1;
  paused = false;
  result = {};
  clock_running = false;
  hooks->take_actions = take_demo_actions;
  hooks->before_step = take_demo_step;
  hooks->no_retrace = mode == DEMO_TIME;
}

demo_result finish_demo_playback(void) {
  if (clock_running)
    result.seconds = std::chrono::duration<double>(clock_type::now() - started).count();
  return result;
}
