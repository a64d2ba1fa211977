// The field's three lanes, by the x of the mouse or of an object's centre, and the left edge of the
// player's catcher in each; the pictures put their mats and posts by the same table.
#pragma once

struct lane_span {
  int lane;
  int low;  // both ends included; an x between two spans lies in none
  int high;
  int catcher_left;
};

enum { LANE_COUNT = 3 };

inline constexpr lane_span LANES[LANE_COUNT] = {
    {1, 0,   314, 170},
    {2, 315, 504, 360},
    {3, 505, 800, 540},
};
