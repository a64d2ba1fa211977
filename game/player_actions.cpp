// The frame's actions from the keyboard: held keys for starting and leaving, presses for the
// catcher's lanes and for pause.
#include "player_actions.h"

#include <allegro.h>

namespace {

// A key held now and not in the frame before, over a set of keys that mean the same.
struct press_keys {
  int keys[2];
  bool held_before;
};

press_keys left_keys = {
    {KEY_LEFT, KEY_A},
    false
};
press_keys right_keys = {
    {KEY_RIGHT, KEY_D},
    false
};
press_keys pause_keys = {
    {KEY_P, KEY_PAUSE},
    false
};

bool pressed(press_keys *set) {
  const bool held = key[set->keys[0]] || key[set->keys[1]];
  const bool press = held && !set->held_before;
  set->held_before = held;
  return press;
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
  // Both edges are taken every frame, so that a key held through another is not a press later.
  const int step = (pressed(&right_keys) ? 1 : 0) - (pressed(&left_keys) ? 1 : 0);
  const bool pause = pressed(&pause_keys);
  add_device_actions(&frame, step, key[KEY_P], pause);
  frame.back = truth(key[KEY_Q]);
  frame.quit = truth(key[KEY_ESC]);
  return frame;
}
