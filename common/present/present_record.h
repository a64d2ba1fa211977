// The present's whole state, one record in static storage, shared by the present's own files only.
#pragma once

#include <allegro.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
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
  bool layout_changed;  // a new real screen: everything is drawn again
};

// The pointer as the library asked for it through the driver's hooks, and how it was drawn.
struct present_pointer {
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
  BITMAP *mouse_range_for;          // the real screen the library's mouse range was set for
  MOUSE_DRIVER *real_mouse_driver;  // the library's mouse driver
  MOUSE_DRIVER mouse_driver;        // a copy in its place that tells the present of range calls
  bool ranging;                     // the range call is the present's own
};

// What the present's own files call back into the entry points from the library's hooks.
struct present_calls {
  void (*poll)(void);  // main-thread work at each retrace wait and each dialog pointer read
  int (*mouse_x)(void), (*mouse_y)(void);
};

// The part read or written by more than one thread: the presenter thread reads the rest of the
// record under lock; the library's input thread asks for switches from its key callback. Every
// field here is an atomic or the lock itself.
struct present_threads {
  std::mutex lock;
  std::thread presenter;
  std::atomic<bool> stopping{false};
  std::atomic<long long> last_sync_present{0};  // ms of the last frame the program showed
  std::atomic<int> toggle_asked{0};             // Alt+Enter and F11 since the last poll
  std::atomic<int> step_asked{0};               // Ctrl+Plus less Ctrl+Minus since the last poll
  std::atomic<bool> pointer_shown{false};
  std::atomic<int> range_x1{0}, range_y1{0}, range_x2{0}, range_y2{0};  // the frame's mouse range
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
  present_threads threads;
};

extern present_record present;
