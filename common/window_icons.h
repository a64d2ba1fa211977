// The programs' window icons, made at build time from the drawn desktop icons.
#pragma once

// Values of the X property _NET_WM_ICON: for each size, width, height, then the pixels as
// 0xAARRGGBB row by row.
struct window_icon {
  const unsigned long *values;
  unsigned long count;
};

extern const window_icon GAME_WINDOW_ICON;
extern const window_icon SETUP_WINDOW_ICON;
