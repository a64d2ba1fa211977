// The real screen's mode: window or full screen at the desktop's resolution and depth, the
// window's size in the work area, and the switches that keep the frame and save the choice.
#include "present_mode.h"

#include <cstdio>
#include <string>

#include "present_hooks.h"
#include "present_record.h"
#include "present_render.h"

namespace {

// The window sizes of the steps in the work area, smallest first; the count.
int steps_in_work_area(window_size_step *sizes) {
  const present_setup &setup = present.setup;
  int aw, ah;
  work_area(&aw, &ah);
  return window_steps(setup.frame_w, setup.frame_h, setup.minimum_w, setup.minimum_h, aw, ah, sizes,
                      WINDOW_STEPS_MAX);
}

// The window of the choice: its remembered (or asked) size while it fits the work area, else the
// largest of the frame's shape that does; without one, the largest whole multiple that fits.
void window_size(int *w, int *h) {
  const display_choice &choice = present.choice;
  const present_setup &setup = present.setup;
  int aw, ah;
  work_area(&aw, &ah);
  if (choice.window_w > 0 && choice.window_h > 0 && choice.window_w <= aw &&
      choice.window_h <= ah) {
    *w = choice.window_w, *h = choice.window_h;
    return;
  }
  if (choice.window_w > 0 && choice.window_h > 0) {
    window_size_step sizes[WINDOW_STEPS_MAX];
    const int n = steps_in_work_area(sizes);
    *w = sizes[n - 1].w, *h = sizes[n - 1].h;
    return;
  }
  const int n = whole_multiple(setup.frame_w, setup.frame_h, aw, ah);
  *w = n * setup.frame_w, *h = n * setup.frame_h;
}

// The dialogs' colours as a mode of the frame's depth sets them, for the library's dialogs and
// alerts, which draw on the frame: in 256 colours the palette entries 255, 8 and 0 (text,
// disabled, ground), in more black, grey and white. The library sets them at every mode for the
// mode's own depth, which is the desktop's for a scaled picture.
void frame_gui_colours(void) {
  const int depth = present.setup.frame_depth;
  if (depth == 8) {
    gui_fg_color = 255, gui_mg_color = 8, gui_bg_color = 0;
    return;
  }
  gui_fg_color = makecol_depth(depth, 0, 0, 0);
  gui_mg_color = makecol_depth(depth, 128, 128, 128);
  gui_bg_color = makecol_depth(depth, 255, 255, 255);
}

// The screen of w x h: in the frame's own depth when it is the frame's size (the frame is then
// copied as it is), else in the desktop's. The library's 15 and 16-bit pixel layouts are its own
// defaults, red and blue the other way round, until a mode of that depth is set: a program that
// started on a screen of the desktop's depth made its pictures in the defaults, so a mode of the
// frame's depth would show them with red and blue swapped; its frame-size screens keep the
// desktop's depth. The dialogs get the frame's colours with the first mode and keep theirs
// through every later one. 0 and the depth set, or -1.
int set_mode(int driver, int w, int h, int *depth) {
  const present_setup &setup = present.setup;
  const bool frame_size =
      w == setup.frame_w && h == setup.frame_h &&
      (setup.frame_depth == 8 || !present.picture.frame || present.screen.frame_layout_from_mode);
  const int depths[] = {frame_size ? setup.frame_depth : desktop_color_depth(),
                        frame_size ? setup.fallback_depth : 0};
  const int fg = gui_fg_color, mg = gui_mg_color, bg = gui_bg_color;
  for (int d : depths) {
    if (d <= 0) continue;
    set_color_depth(d);
    if (set_gfx_mode(driver, w, h, 0, 0) == 0) {
      keep_pointer_unwarped();
      if (present.picture.frame)
        gui_fg_color = fg, gui_mg_color = mg, gui_bg_color = bg;
      else
        frame_gui_colours();
      *depth = d;
      return 0;
    }
  }
  return -1;
}

// "an 800x600 window", "a 1600x1200 window".
const char *article(int w) {
  return std::to_string(w)[0] == '8' ? "an" : "a";
}

void save_choice(void) {
  if (present.choice_path.empty()) return;
  std::string error;
  const int written = write_display_choice(present.choice_path.c_str(), present.choice, &error);
  if (written < 0)
    std::fprintf(stderr, "%s: the display choice was not saved: %s\n", present.setup.program,
                 error.c_str());
  if (written > 0) std::fprintf(stderr, "%s: %s\n", present.setup.program, error.c_str());
}

// A new mode for the choice, the frame and everything on it kept; the choice is saved.
void switch_mode(void) {
  PALETTE palette;
  get_palette(palette);
  const bool was_shown = pointer_on_screen();
  leave_frame();
  const bool wanted = present.choice.windowed;
  if (set_choice_mode(false) != 0 || present.screen.windowed != wanted)
    std::fprintf(stderr, "%s: the %s could not be set: %s\n", present.setup.program,
                 wanted ? "window" : "full screen", allegro_error);
  present.choice.windowed = present.screen.windowed;
  enter_frame();
  lay_out();
  set_palette(palette);
  if (present.setup.after_mode) present.setup.after_mode();
  if (was_shown) show_mouse(screen);
  render(present.picture.frame, true);
  save_choice();
}

}  // namespace

int set_choice_mode(bool announce) {
  const present_setup &setup = present.setup;
  int depth = 0;
  char refusal[ALLEGRO_ERROR_SIZE] = "";
  // A window manager that makes windows full screen is asked to; it then gives the window the
  // keyboard as it gives any window. Without one the library's own full screen, a window above
  // everything that takes the keyboard and the pointer, is the full screen.
  const bool managed = wm_offers_full_screen();
  const int full_driver = managed ? GFX_AUTODETECT_WINDOWED : GFX_AUTODETECT_FULLSCREEN;
  int w, h;
  bool full = !present.choice.windowed;
  if (full) {
    get_desktop_resolution(&w, &h);
    // Before the mode: the window is mapped full screen when it is not shown yet.
    if (managed) ask_wm_full_screen(true);
    if (set_mode(full_driver, w, h, &depth) != 0) {
      std::snprintf(refusal, sizeof refusal, "%s", allegro_error);
      full = false;
    }
  }
  if (!full) {
    window_size(&w, &h);
    if (managed) ask_wm_full_screen(false);
    if (set_mode(GFX_AUTODETECT_WINDOWED, w, h, &depth) != 0) {
      if (refusal[0]) {
        if (announce)
          std::fprintf(stderr, "%s: no screen: full screen (%s), window of %dx%d (%s).\n",
                       setup.program, refusal, w, h, allegro_error);
        return -1;
      }
      std::snprintf(refusal, sizeof refusal, "%s", allegro_error);
      get_desktop_resolution(&w, &h);
      if (set_mode(full_driver, w, h, &depth) != 0) {
        if (announce)
          std::fprintf(stderr, "%s: no screen: window (%s), full screen (%s).\n", setup.program,
                       refusal, allegro_error);
        return -1;
      }
      full = true;
    }
  }
  present_screen &screen_now = present.screen;
  screen_now.windowed = !full;
  screen_now.wm_full = full && managed;
  if (!full || managed) let_window_resize(setup.minimum_w, setup.minimum_h);
  // A window shown already (a switch), or one the mode set took out of the full screen (some
  // window managers do on each mode set), is asked again.
  if (screen_now.wm_full) ask_wm_full_screen(true);
  if (announce) {
    if (full && refusal[0])
      std::fprintf(stderr, "%s: window refused (%s); ", setup.program, refusal);
    else if (!full && refusal[0])
      std::fprintf(stderr, "%s: full screen refused (%s); ", setup.program, refusal);
    else
      std::fprintf(stderr, "%s: ", setup.program);
    if (full)
      std::fprintf(stderr, "playing full screen, %dx%d at %d bits per pixel.\n", w, h, depth);
    else
      std::fprintf(stderr, "playing in %s %dx%d window at %d bits per pixel.\n", article(w), w, h,
                   depth);
  }
  return 0;
}

void toggle_mode(void) {
  present.choice.windowed = !present.screen.windowed;
  switch_mode();
}

void step_window(int step) {
  if (step == 0 || !present.screen.windowed) return;
  const BITMAP *real = present.screen.real;
  window_size_step sizes[WINDOW_STEPS_MAX];
  const int n = steps_in_work_area(sizes);
  // From a window between two steps (resized by hand), the nearer one in the asked direction; at
  // either end the window stays as it is.
  int to = -1;
  if (step > 0) {
    for (int i = 0; i < n && to < 0; ++i)
      if (sizes[i].w > real->w) to = i;
  } else {
    for (int i = n - 1; i >= 0 && to < 0; --i)
      if (sizes[i].w < real->w) to = i;
  }
  if (to >= 0) {
    present.choice.window_w = sizes[to].w;
    present.choice.window_h = sizes[to].h;
    switch_mode();
  }
  if (present.setup.window_stepped)
    present.setup.window_stepped(present.screen.real->w, present.screen.real->h);
}

void follow_window_size(void) {
  present_screen &s = present.screen;
  if (!s.windowed && !s.wm_full) return;
  if (static_cast<unsigned>(retrace_count - s.resize_poll_time) < 14u) return;
  s.resize_poll_time = retrace_count;
  int w, h;
  if (!managed_window_size(&w, &h)) return;
  // The full screen's size is the window manager's: the picture is laid out again in it.
  const bool same = s.wm_full ? w == s.area_w && h == s.area_h : w == s.real->w && h == s.real->h;
  if (same) {
    s.resize_pending_w = s.resize_pending_h = 0;
    return;
  }
  if (w != s.resize_pending_w || h != s.resize_pending_h) {
    s.resize_pending_w = w, s.resize_pending_h = h;
    return;
  }
  s.resize_pending_w = s.resize_pending_h = 0;
  if (s.wm_full) {
    lay_out();
    render(present.picture.frame, true);
    return;
  }
  const present_setup &setup = present.setup;
  present.choice.window_w = w < setup.minimum_w ? setup.minimum_w : w;
  present.choice.window_h = h < setup.minimum_h ? setup.minimum_h : h;
  switch_mode();
}
