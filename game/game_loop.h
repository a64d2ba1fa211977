// The game's main loop and its screen states.
#pragma once

#include "play_rules.h"
#include "player_actions.h"

// How a demo recorder or player takes part in the loop; each hook is null in a normal game.
struct loop_hooks {
  // Sees the frame's actions before its branch runs: playback replaces them and may set
  // game_state to end the loop; recording notes a pause, which comes before the frame's steps.
  void (*take_actions)(const play_state &play, player_actions *actions);
  // Before each step of the catch-up, told whether a tick is due and given the x the catcher is
  // to follow, which it may replace; the step runs when it answers non-zero.
  int (*before_step)(const play_state &play, int tick_due, int *input_x);
  // Recording: after the branch ran with these actions, told the state it started in.
  void (*after_branch)(const play_state &play, int state_before, const player_actions &actions);
  // Timing a demo: frames are presented at once, without waiting for the retrace.
  bool no_retrace;
};

// What the loop runs on: the game in progress and how a demo takes part in it.
struct game_session {
  play_state play;
  loop_hooks hooks;
};

void run_game_loop(game_session *session);
// Keys held now are not seen by the loop until they are released: the key that ended the intro
// does not act on the title.
void ignore_held_keys(void);
// One pass of the loop: input, the current state's branch, present. run_game_loop repeats it.
void run_loop_iteration(game_session *session);
// The play screen of state into back_buffer: field, corner, scenery, objects, catchers and the two
// counters. Each record's sprite becomes the bitmap of its frame.
void draw_play_frame(play_state *state);
// The next pass composes its screen even when nothing on it changed (the buffer was drawn over).
void compose_next_screen(void);
// A new game, not paused; the ticks that came in before it are dropped.
void start_new_game(game_session *session);
