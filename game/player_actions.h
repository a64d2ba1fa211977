// What the player asks for in a frame, read from every device in one place.
#pragma once

// Truth values are -1 (true) and 0, as the library stores them.
struct player_actions {
  int lane_step;  // -1, 0 or +1: a press moving the catcher one lane left or right
  int start;      // held: starts a game on the title and game-over screens (P)
  int pause;      // pressed in this frame: pauses or resumes play (P or Pause)
  int back;       // held: from the game-over screen to the title (Q)
  int quit;       // held: ends a game in play, quits from the title (Esc)
  int table;      // pressed in this frame: shows or hides the best games on the title (T)
};

// The actions of this frame; call once a frame, after polling the keyboard. A press is a key
// down now that was up in the frame before, so a key held over several frames presses once.
player_actions read_player_actions(void);
// Adds a device's lane step, start and pause to the frame's actions; two steps the same way in one
// frame still move one lane.
void add_device_actions(player_actions *frame, int lane_step, int start, int pause);
