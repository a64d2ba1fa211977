// The present's whole state, one record in static storage, shared by the present's own files only.
#pragma once

#include <allegro.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "display_choice.h"
#include "frame_changes.h"
#include "present.h"
#include "present_geometry.h"
#include "present_scale.h"

// The real screen and the mode on it.
struct present_screen {
  BITMAP *real;                 // the library's own screen
  GFX_DRIVER *real_driver;      // its driver; null while the present is not in place
  GFX_DRIVER frame_driver;      // a copy that reports the frame's size and routes hooks here
  bool windowed;                // the mode set is a window
  bool wm_full;                 // the full screen is the managed window the window manager made so
  int area_w, area_h;           // the part of the real screen the window shows: the picture's room
  bool one_to_one;              // the real screen is the frame's size and depth: frames are copied
  bool frame_layout_from_mode;  // the first mode was in the frame's depth (or its fallback)
  int resize_poll_time;         // retrace_count at the last look at the window's size
  int resize_pending_w, resize_pending_h;  // a new window size seen once, not yet followed
};

// The picture made from the frame for the real screen.
struct present_picture {
  BITMAP *frame;  // the program's `screen`
  present_rect place;
  scale_plan plan;
  BITMAP *canvas;      // the scaled picture, 32 bits
  BITMAP *compose;     // frame and pointer, for a screen of the frame's size
  BITMAP *last_frame;  // the frame shown last
  PALETTE last_palette;
  std::vector<uint32_t> colours;        // frame pixel to 32 bits
  std::vector<row_span> changed_spans;  // each frame row's pixels that differ from the shown
  PALETTE colours_palette;
  PALETTE palette;      // the palette as the program set it, shown with the next frame
  bool layout_changed;  // a new real screen: everything is drawn again
  int shown_at;         // retrace_count at the last present of a dialog pass
};

// The pointer as the library asked for it through the driver's hooks, and how it was drawn.
struct present_pointer {
  bool shown;  // show_mouse put it on the frame
  BITMAP *sprite;
  int focus_x, focus_y;
  BITMAP *wide;     // the sprite in 32 bits, scale times larger
  BITMAP *wide_of;  // the sprite wide was made from
  PALETTE wide_palette;
  int scale;               // the picture's whole scale, at least 1
  int last_x, last_y;      // where it was drawn last
  present_rect last_rect;  // what it covered there, in the picture's (or the frame's) pixels
  BITMAP *last_sprite;     // the sprite drawn there
  bool last_shown;
  int range_x1, range_y1, range_x2, range_y2;  // the frame pixels it may reach
  BITMAP *mouse_range_for;          // the real screen the library's mouse range was set for
  MOUSE_DRIVER *real_mouse_driver;  // the library's mouse driver
  MOUSE_DRIVER mouse_driver;        // a copy in its place that tells the present of range calls
  bool ranging;                     // the range call is the present's own
};

// What the library's hooks call back into the entry points.
struct present_calls {
  void (*show)(void);  // a point where the frame is whole: switches asked for, the frame shown
  void (*pass)(void);  // a pass of the dialog player: the same, at most once a retrace
  int (*mouse_x)(void), (*mouse_y)(void);
};

// The only part another thread touches: the library's input thread counts the switches asked
// for from its key callback, the main thread takes them at its next present. Atomics only; the
// rest of the record belongs to the main thread.
struct present_asked {
  std::atomic<int> toggles{0};  // Alt+Enter and F11
  std::atomic<int> steps{0};    // Ctrl+Plus less Ctrl+Minus
};

struct present_record {
  present_setup setup;
  display_choice choice;
  std::string choice_path;
  present_screen screen;
  present_picture picture;
  present_pointer pointer;
  present_calls calls;
  int (*program_key_filter)(int key);  // the program's own keyboard_callback
  bool stop_registered;                // present_stop is an exit handler
  present_asked asked;
};

extern present_record present;
