// The programs' one way onto the real screen. Each program draws its frame as it always has, on
// `screen`, which is a memory bitmap of the frame's own size and depth; the present scales that
// frame onto the real screen at the desktop's resolution and depth (no mode switch), in a window
// or full screen, maps the mouse back onto the frame and draws the pointer itself.
#pragma once

#include <allegro.h>

#include "present_geometry.h"

struct present_setup {
  const char *program;      // the name that starts its lines on stderr
  bool announce;            // one line on stderr tells the mode set, or why none could be
  const char *choice_file;  // the settings file's name in the program's config folder
  int frame_w, frame_h;
  int frame_depth;           // 8 or 16
  int fallback_depth;        // tried when a screen of the frame's size refuses frame_depth, or 0
  int minimum_w, minimum_h;  // the smallest window the window manager may make
  void (*after_mode)(void);  // marks the window again after every mode set (title, focus)
  // Told the window's new size after each Ctrl+Plus or Ctrl+Minus, to show it briefly; may be null.
  void (*window_stepped)(int w, int h);
};

// Reads the settings file and the command line's options, sets the real mode and makes `screen`
// the frame. 0, or -1 after one line on stderr when no mode could be set.
int present_start(const present_setup &setup);
// Gives the library its real screen back.
void present_stop(void);

// Makes source, of the frame's size, the frame on `screen` and shows it now, unless it is the
// frame shown last. Only what differs from the frame shown is copied onto `screen`, so a program
// that draws on `screen` itself shows that (present_show) before it presents another bitmap
// here. The game's loop calls it once a frame.
void present_blit(BITMAP *source);
// Asks for a switch between window and full screen, as Alt+Enter and F11 do (tests).
void present_toggle(void);
// Main-thread work that cannot wait for the next frame: a switch that a key asked for, a window
// the window manager resized.
void present_poll(void);
// A point where the program's frame on `screen` is whole: present_poll's work, and the frame
// shown if it, the palette or the pointer changed. The library's retrace wait (vsync, a palette
// set with the retrace) and the dialog player's pointer reads are such points too, so that it
// runs inside every loop of both programs; a program that draws on `screen` and then waits
// elsewhere calls it itself.
void present_show(void);

// The pointer over the frame, in frame pixels, held inside the range below.
int present_mouse_x(void);
int present_mouse_y(void);
// The frame pixels the pointer may reach (set_mouse_range on the frame).
void present_mouse_range(int x1, int y1, int x2, int y2);

// What is on the real screen now, for tests and benchmarks.
struct present_state {
  BITMAP *real_screen;
  present_rect picture;
  bool windowed;
  int look;
  bool one_to_one;  // the real screen is the frame's size and depth: frames are copied
};
present_state present_now(void);
// Shows the frame now whether or not it changed (tests and benchmarks).
void present_force(void);
