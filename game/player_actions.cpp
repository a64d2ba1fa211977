// The frame's actions from the keyboard: held keys for starting and leaving, presses for the
// catcher's lanes and for pause.
#include "player_actions.h"

#include <allegro.h>

namespace {

enum { PRESS_LEFT, PRESS_RIGHT, PRESS_PAUSE, PRESS_TABLE, PRESS_COUNT };

// The two keys of each press, either of which makes it.
constexpr int PRESS_KEYS[PRESS_COUNT][2] = {
    {KEY_LEFT,  KEY_A    },
    {KEY_RIGHT, KEY_D    },
    {KEY_P,     KEY_PAUSE},
    {KEY_T,     KEY_T    },
};

bool held_before[PRESS_COUNT];

// Whether one of the press's keys is down now and none was in the frame before.
bool pressed(int press) {
  const bool held = key[PRESS_KEYS[press][0]] || key[PRESS_KEYS[press][1]];
  const bool is_press = held && !held_before[press];
  held_before[press] = held;
  return is_press;
}

int clamp_step(int step) {
  return step < -1 ? -1 : step > 1 ? 1 : step;
}

int truth(bool value) {
  return value ? -1 : 0;
}

}  // namespace

void add_device_actions(player_actions *frame, int lane_step, int start, int pause) {
  frame->lane_step = clamp_step(frame->lane_step + lane_step);
  frame->start = truth(frame->start || start);
  frame->pause = truth(frame->pause || pause);
}

player_actions read_player_actions(void) {
  player_actions frame = {};
  // Every press is read in every frame, so that the keys of the frame before are always known.
  const bool left = pressed(PRESS_LEFT), right = pressed(PRESS_RIGHT);
  const bool pause = pressed(PRESS_PAUSE);
  frame.table = truth(pressed(PRESS_TABLE));
  const int step = (right ? 1 : 0) - (left ? 1 : 0);
  add_device_actions(&frame, step, key[KEY_P], pause);
  frame.back = truth(key[KEY_Q]);
  frame.quit = truth(key[KEY_ESC]);
  return frame;
}
