// The programs' entry points into the present: start and stop, a frame shown, the main thread's
// poll for switches, and the pointer mapped back onto the frame. A thread of its own shows the
// frame whenever it changed between the program's own presents.
#include "present.h"

#include <chrono>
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

long long now_ms(void) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void present_loop(void) {
  present_threads &t = present.threads;
  while (!t.stopping.load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(12));
    // While a program shows its own frames, the thread only covers the gaps between them.
    if (now_ms() - t.last_sync_present.load() < 200) continue;
    std::lock_guard<std::mutex> hold(t.lock);
    render(false);
  }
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
  if (asked.scale > 0)
    choice.window_w = asked.scale * s.frame_w, choice.window_h = asked.scale * s.frame_h;
  if (asked.window_w > 0) choice.window_w = asked.window_w, choice.window_h = asked.window_h;
  if (asked.look >= 0) choice.look = asked.look;

  if (set_choice_mode(s.announce) != 0) return -1;
  const int first_depth = bitmap_color_depth(screen);
  present.screen.frame_layout_from_mode =
      first_depth == s.frame_depth || first_depth == s.fallback_depth;
  set_color_depth(s.frame_depth);
  present_picture &p = present.picture;
  p.frame = create_bitmap_ex(s.frame_depth, s.frame_w, s.frame_h);
  p.last_frame = create_bitmap_ex(s.frame_depth, s.frame_w, s.frame_h);
  p.compose = create_bitmap_ex(s.frame_depth, s.frame_w, s.frame_h);
  if (!p.frame || !p.last_frame || !p.compose) {
    std::snprintf(allegro_error, ALLEGRO_ERROR_SIZE, "not enough memory for the frame");
    return -1;
  }
  clear_bitmap(p.frame);
  clear_bitmap(p.last_frame);
  present_threads &t = present.threads;
  t.range_x1 = 0, t.range_y1 = 0, t.range_x2 = s.frame_w - 1, t.range_y2 = s.frame_h - 1;
  present.calls = {present_poll, present_mouse_x, present_mouse_y};
  enter_frame();
  lay_out();
  hook_gui_pointer();
  t.stopping.store(false);
  t.presenter = std::thread(present_loop);
  // Before the library's own exit hook, registered earlier, takes the screen down.
  static bool stop_registered = false;
  if (!stop_registered) std::atexit(present_stop);
  stop_registered = true;
  return 0;
}

void present_stop(void) {
  present_threads &t = present.threads;
  if (t.presenter.joinable()) {
    t.stopping.store(true);
    t.presenter.join();
  }
  std::lock_guard<std::mutex> hold(t.lock);
  leave_frame();
  present.screen.real_driver = nullptr;
  unhook_input();
  // The frame's bitmaps go with the present; a later start makes them again.
  present_picture &p = present.picture;
  for (BITMAP **bitmap : {&p.frame, &p.last_frame, &p.compose}) {
    if (*bitmap) destroy_bitmap(*bitmap);
    *bitmap = nullptr;
  }
}

void present_blit(BITMAP *source) {
  present_poll();
  std::lock_guard<std::mutex> hold(present.threads.lock);
  if (!present.picture.frame) return;  // stopped: the program is on its way out
  blit(source, present.picture.frame, 0, 0, 0, 0, present.setup.frame_w, present.setup.frame_h);
  render(false);
  present.threads.last_sync_present.store(now_ms());
}

void present_force(void) {
  std::lock_guard<std::mutex> hold(present.threads.lock);
  if (!present.picture.frame) return;
  render(true);
}

void present_toggle(void) {
  present.threads.toggle_asked.fetch_add(1);
}

void present_poll(void) {
  if (!present.screen.real_driver || screen != present.picture.frame) return;
  keep_real_mouse_range();
  hook_input();
  if (present.threads.toggle_asked.exchange(0) % 2 != 0) toggle_mode();
  step_window(present.threads.step_asked.exchange(0));
  follow_window_size();
}

int present_mouse_x(void) {
  const present_rect &picture = present.picture.place;
  if (picture.w <= 0) return mouse_x;  // before the present starts: the library's own
  keep_real_mouse_range();
  return map_to_frame(mouse_x, picture.x, picture.w, present.setup.frame_w,
                      present.threads.range_x1.load(), present.threads.range_x2.load());
}

int present_mouse_y(void) {
  const present_rect &picture = present.picture.place;
  if (picture.h <= 0) return mouse_y;
  keep_real_mouse_range();
  return map_to_frame(mouse_y, picture.y, picture.h, present.setup.frame_h,
                      present.threads.range_y1.load(), present.threads.range_y2.load());
}

void present_mouse_range(int x1, int y1, int x2, int y2) {
  present_threads &t = present.threads;
  t.range_x1 = x1, t.range_y1 = y1, t.range_x2 = x2, t.range_y2 = y2;
}

present_state present_now(void) {
  std::lock_guard<std::mutex> hold(present.threads.lock);
  return {present.screen.real, present.picture.place, present.screen.windowed, present.choice.look,
          present.screen.one_to_one};
}
