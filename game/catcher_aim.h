// Where the player's catcher is sent: after the mouse, or lane by lane by key, whichever device
// was used last.
#pragma once

struct catcher_aim {
  int by_lane;      // -1 when the keys moved it last: the catcher goes to `lane`
  int lane;         // 1 to 3
  int mouse_x_was;  // the mouse x of the frame before, to tell when the mouse moves
};

// Once a frame in play: a move of the mouse hands the catcher back to the mouse; a lane step moves
// it one lane on from where it is going (by keys, the chosen lane; by mouse, the mouse's lane, else
// the catcher's, else the middle one), never past the outer lanes.
void aim_catcher(catcher_aim *aim, int lane_step, int mouse_now, int catcher_lane);
// The x the next step's catcher follows: the mouse's now, or the middle of the chosen lane.
int aimed_x(const catcher_aim &aim, int mouse_now);
