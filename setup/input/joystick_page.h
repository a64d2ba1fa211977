// The Joystick page: type list, install, calibration and the live test screen.
#pragma once
#include <allegro.h>

extern DIALOG joystick_dialog[];
int open_joystick_page(void);
void draw_joystick_state(BITMAP *bmp, int i);
