// Joystick and gamepad play through the library's joystick driver, read as edge-triggered presses.
#include "joystick_play.h"

#include <allegro.h>

namespace {

// What the joysticks hold at one poll: a horizontal direction and the first two buttons.
struct joystick_held {
  int direction;  // -1 left, 0 none (or both ways at once), +1 right
  int first_button;
  int second_button;
};

joystick_held last_held;

// Every stick with a horizontal axis counts: the analogue sticks and a pad's hat. A stick of one
// axis is a throttle or rudder, which is no left or right. The axis's digital flags carry the
// dead zone of the driver and its calibration.
joystick_held read_held(void) {
  joystick_held held = {0, 0, 0};
  if (num_joysticks == 0 || poll_joystick() != 0) return held;
  bool left = false;
  bool right = false;
  for (int j = 0; j < num_joysticks; ++j) {
    const JOYSTICK_INFO &pad = joy[j];
    for (int s = 0; s < pad.num_sticks; ++s) {
      const JOYSTICK_STICK_INFO &stick = pad.stick[s];
      if (stick.num_axis < 2) continue;
      left = left || stick.axis[0].d1;
      right = right || stick.axis[0].d2;
    }
    if (pad.num_buttons > 0 && pad.button[0].b) held.first_button = 1;
    if (pad.num_buttons > 1 && pad.button[1].b) held.second_button = 1;
  }
  held.direction = left == right ? 0 : left ? -1 : 1;
  return held;
}

}  // namespace

void start_joystick_play(void) {
  // A failed load leaves the joystick state undefined: it starts again from nothing.
  if (load_joystick_data(nullptr) != 0) {
    remove_joystick();
    install_joystick(JOY_TYPE_AUTODETECT);
  }
  last_held = read_held();
}

joystick_actions poll_joystick_actions(void) {
  const joystick_held held = read_held();
  joystick_actions actions = {0, 0, 0};
  if (held.direction != last_held.direction) actions.lane_step = held.direction;
  if (held.first_button && !last_held.first_button) actions.start = -1;
  if (held.second_button && !last_held.second_button) actions.pause = -1;
  last_held = held;
  return actions;
}
