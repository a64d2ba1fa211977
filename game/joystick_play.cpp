// Joystick and gamepad play through the library's joystick driver, read as edge-triggered presses.
#include "joystick_play.h"

#include <allegro.h>

#include "game_settings.h"

namespace {

enum { HELD_BUTTONS = PAD_BUTTONS };

// What the joysticks hold at one poll: a horizontal direction and the buttons.
struct joystick_held {
  int direction;  // -1 left, 0 none (or both ways at once), +1 right
  bool button[HELD_BUTTONS];
};

joystick_held last_held;

// Every stick with a horizontal axis counts: the analogue sticks and a pad's hat. A stick of one
// axis is a throttle or rudder, which is no left or right. The axis's digital flags carry the
// dead zone of the driver and its calibration. Button n of every joystick counts as the one button
// n.
joystick_held read_held(void) {
  joystick_held held = {};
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
    for (int b = 0; b < pad.num_buttons && b < HELD_BUTTONS; ++b)
      if (pad.button[b].b) held.button[b] = true;
  }
  held.direction = left == right ? 0 : left ? -1 : 1;
  return held;
}

// Whether the button of a pad action (numbered from 1 in the settings) went down since the poll
// before.
int action_pressed(const joystick_held &held, int action) {
  const int b = current_game_settings().pad[action] - 1;
  return b >= 0 && b < HELD_BUTTONS && held.button[b] && !last_held.button[b] ? -1 : 0;
}

}  // namespace

void start_joystick_play(void) {
  // A failed load leaves the joystick state undefined: it starts again from nothing.
  if (load_joystick_data(nullptr) != 0) {
    remove_joystick();
    install_joystick(JOY_TYPE_AUTODETECT);
  }
  take_held_joystick();
}

void take_held_joystick(void) {
  last_held = read_held();
}

bool joystick_present(void) {
  return num_joysticks > 0;
}

joystick_actions poll_joystick_actions(void) {
  const joystick_held held = read_held();
  joystick_actions actions = {};
  if (held.direction != last_held.direction) actions.lane_step = held.direction;
  actions.start = action_pressed(held, PAD_START);
  actions.pause = action_pressed(held, PAD_PAUSE);
  actions.end = action_pressed(held, PAD_END);
  actions.back = action_pressed(held, PAD_BACK);
  for (int b = 0; b < HELD_BUTTONS; ++b)
    if (held.button[b] && !last_held.button[b]) actions.any = -1;
  last_held = held;
  return actions;
}
