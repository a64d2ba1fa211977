// The programs' entry points into the present: start and stop, a frame shown, the main thread's
// presents, and the pointer mapped back onto the frame. Everything runs on the main thread, at
// the points where the program's frame is whole.
#include "present.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "present_hooks.h"
#include "present_mode.h"
#include "present_record.h"
#include "present_render.h"

present_record present;

namespace {

// Main-thread work that cannot wait for the next frame: a switch that a key asked for, a window
// the window manager resized, the key filter and the mouse range kept in place.
bool take_requests(void) {
  if (!present.screen.real_driver || screen != present.picture.frame) return false;
  keep_real_mouse_range();
  hook_input();
  if (present.asked.toggles.exchange(0) % 2 != 0) toggle_mode();
  step_window(present.asked.steps.exchange(0));
  follow_window_size();
  return true;
}

// The dialog player reads the pointer many times a pass, and passes many times a retrace: its
// frames are shown as a screen would show them, one a retrace.
void dialog_pass(void) {
  if (!take_requests() || retrace_count == present.picture.shown_at) return;
  present.picture.shown_at = retrace_count;
  render(present.picture.frame, false);
}

// A --scale whose window is larger than the desktop's work area gets the largest window that
// fits; one line says so.
void tell_scale_that_does_not_fit(void) {
  const display_choice &choice = present.choice;
  int aw, ah;
  work_area(&aw, &ah);
  if (choice.window_w <= aw && choice.window_h <= ah) return;
  window_size_step sizes[WINDOW_STEPS_MAX];
  const present_setup &s = present.setup;
  const int n =
      window_steps(s.frame_w, s.frame_h, s.minimum_w, s.minimum_h, aw, ah, sizes, WINDOW_STEPS_MAX);
  const int percent = display_options.scale_percent;
  char scale[16];  // as it was given, without trailing zeros
  if (percent % 100 == 0)
    std::snprintf(scale, sizeof scale, "%d", percent / 100);
  else if (percent % 10 == 0)
    std::snprintf(scale, sizeof scale, "%d.%d", percent / 100, percent % 100 / 10);
  else
    std::snprintf(scale, sizeof scale, "%d.%02d", percent / 100, percent % 100);
  std::fprintf(stderr,
               "%s: --scale %s gives a %dx%d window, larger than the desktop's work area of "
               "%dx%d; the largest that fits, %dx%d, is used.\n",
               s.program, scale, choice.window_w, choice.window_h, aw, ah, sizes[n - 1].w,
               sizes[n - 1].h);
}

}  // namespace

int present_start(const present_setup &s) {
  present.setup = s;
  present.choice = {false, 0, 0, LOOK_SHARP};
  present.choice_path = s.choice_file ? display_choice_path(s.choice_file) : std::string();
  display_choice &choice = present.choice;
  std::string error;
  if (!present.choice_path.empty() &&
      read_display_choice(present.choice_path.c_str(), &choice, &error) != 0)
    std::fprintf(stderr, "%s: %s; the default display is used.\n", s.program, error.c_str());
  const display_request &asked = display_options;
  if (asked.windowed >= 0) choice.windowed = asked.windowed != 0;
  if (asked.scale_percent > 0) {
    choice.window_w = (s.frame_w * asked.scale_percent + 50) / 100;
    choice.window_h = (s.frame_h * asked.scale_percent + 50) / 100;
  }
  if (asked.window_w > 0) choice.window_w = asked.window_w, choice.window_h = asked.window_h;
  if (asked.look >= 0) choice.look = asked.look;

  if (asked.scale_percent > 0) tell_scale_that_does_not_fit();
  if (set_choice_mode(s.announce) != 0) return -1;
  const int first_depth = bitmap_color_depth(screen);
  present.screen.frame_layout_from_mode =
      first_depth == s.frame_depth || first_depth == s.fallback_depth;
  set_color_depth(s.frame_depth);
  present_picture &p = present.picture;
  // Left by a present the library's exit took down: made again below.
  for (BITMAP *left : {p.frame, p.last_frame, p.compose})
    if (left) destroy_bitmap(left);
  p.frame = create_bitmap_ex(s.frame_depth, s.frame_w, s.frame_h);
  p.last_frame = create_bitmap_ex(s.frame_depth, s.frame_w, s.frame_h);
  p.compose = create_bitmap_ex(s.frame_depth, s.frame_w, s.frame_h);
  if (!p.frame || !p.last_frame || !p.compose) {
    std::snprintf(allegro_error, ALLEGRO_ERROR_SIZE, "not enough memory for the frame");
    return -1;
  }
  clear_bitmap(p.frame);
  clear_bitmap(p.last_frame);
  present_mouse_range(0, 0, s.frame_w - 1, s.frame_h - 1);
  get_palette(p.palette);
  present.calls = {present_show, dialog_pass, present_mouse_x, present_mouse_y};
  enter_frame();
  lay_out();
  hook_gui_pointer();
  // Before the library's own exit hook, registered earlier, takes the screen down.
  if (!present.stop_registered) std::atexit(present_stop);
  present.stop_registered = true;
  return 0;
}

void present_stop(void) {
  unhook_input();
  // Once the library has taken its screen down (its own exit, on a signal too) there is nothing
  // to give back, and nothing is freed: a signal may have stopped the main thread inside the
  // allocator, whose lock an exit handler must not wait for.
  if (!present.screen.real_driver) return;
  leave_frame();
  present.screen.real_driver = nullptr;
  // The frame's bitmaps go with the present; a later start makes them again.
  present_picture &p = present.picture;
  for (BITMAP **bitmap : {&p.frame, &p.last_frame, &p.compose}) {
    if (*bitmap) destroy_bitmap(*bitmap);
    *bitmap = nullptr;
  }
}

void present_blit(BITMAP *source) {
  take_requests();
  if (!present.picture.frame) return;  // stopped: the program is on its way out
  render(source, false);
}

void present_force(void) {
  if (!present.picture.frame) return;
  render(present.picture.frame, true);
}

void present_toggle(void) {
  present.asked.toggles.fetch_add(1);
}

void present_poll(void) {
  take_requests();
}

void present_show(void) {
  if (take_requests()) render(present.picture.frame, false);
}

int present_mouse_x(void) {
  const present_rect &picture = present.picture.place;
  if (picture.w <= 0) return mouse_x;  // before the present starts: the library's own
  keep_real_mouse_range();
  return map_to_frame(mouse_x, picture.x, picture.w, present.setup.frame_w,
                      present.pointer.range_x1, present.pointer.range_x2);
}

int present_mouse_y(void) {
  const present_rect &picture = present.picture.place;
  if (picture.h <= 0) return mouse_y;
  keep_real_mouse_range();
  return map_to_frame(mouse_y, picture.y, picture.h, present.setup.frame_h,
                      present.pointer.range_y1, present.pointer.range_y2);
}

void present_mouse_range(int x1, int y1, int x2, int y2) {
  present_pointer &p = present.pointer;
  p.range_x1 = x1, p.range_y1 = y1, p.range_x2 = x2, p.range_y2 = y2;
}

present_state present_now(void) {
  return {present.screen.real, present.picture.place, present.screen.windowed, present.choice.look,
          present.screen.one_to_one};
}
