// The Joystick page: type list, install, calibration and the live test screen.
#pragma once
#include <allegro.h>

extern DIALOG joystick_dialog[];
int open_joystick_page(void);
int joystick_handler(int object_index);
// The platform's joystick driver list (the library's default list when it has none).
void get_joystick_drivers(_DRIVER_INFO **list, int *count);
const char *joystick_getter(int index, int *list_size);

// Installs the type, calibrates it through the notice overlay and runs the test screen.
void run_joystick_test(int type);
// The joystick the test screen shows.
extern int shown_joystick;
// One key of the test screen (readkey's value): moves shown_joystick or ends the test (nonzero).
int joystick_test_key(int pressed);
void draw_joystick_state(BITMAP *bmp, int i);
