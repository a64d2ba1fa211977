// Joystick and gamepad play: the library's joystick, as the setup saved it, read as presses.
#pragma once

// What the joystick asks for in one frame. Each is a press: a push or button that was not there at
// the poll before, so a stick or button held over many frames acts once. Truth values are -1 and 0.
// The buttons of start, pause, end and back are those of the game's settings file.
struct joystick_actions {
  int lane_step;  // -1, 0 or +1: a stick or pad pushed left or right past its dead zone
  int start;      // starts a game on the title and game-over screens
  int pause;      // pauses or resumes play
  int end;        // ends a game in play
  int back;       // from the game-over screen to the title; twice on the title quits
  int any;        // any button at all
};

// Installs the joystick that allegro.cfg names, with its saved calibration; when the file holds no
// joystick data, the library's autodetection (which follows a saved joytype) picks one. Without a
// joystick nothing changes and nothing is printed: poll_joystick_actions then answers no action.
// What is held while it starts is taken as already pressed.
void start_joystick_play(void);
// What is held now is taken as already pressed: a button held from one screen into the next acts
// only once released and pressed again.
void take_held_joystick(void);
joystick_actions poll_joystick_actions(void);
// Whether a joystick or pad is installed.
bool joystick_present(void);
