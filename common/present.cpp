// The present: the frame on a memory `screen`, scaled onto the real screen by a thread of its own
// whenever it changed, the mouse mapped back, the pointer drawn at the desktop's size, and the
// switches between window and full screen done on the main thread.
#include "present.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <allegro/internal/aintern.h>
#include <xalleg.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "present_scale.h"

namespace {

using clock_type = std::chrono::steady_clock;

present_setup setup;
display_choice choice;
std::string choice_path;

// The library's own screen and driver, and the copy of the driver that reports the frame's size
// and routes the retrace wait, the palette and the pointer through the present.
BITMAP *real_screen;
GFX_DRIVER *real_driver;
GFX_DRIVER frame_driver;
BITMAP *frame;

bool windowed;
bool one_to_one;
bool frame_layout_from_mode;  // the first mode was in the frame's depth (or its fallback)
present_rect picture;
scale_plan plan;
BITMAP *canvas;      // the scaled picture, 32 bits
BITMAP *compose;     // frame and pointer, for a screen of the frame's size
BITMAP *last_frame;  // the frame shown last
PALETTE last_palette;
std::vector<uint32_t> colours;      // frame pixel to 32 bits
std::vector<uint8_t> changed_rows;  // frame rows that differ from the frame shown last
PALETTE colours_palette;
bool layout_changed;

// The pointer as the library asked for it through the driver's hooks.
std::atomic<bool> pointer_shown{false};
BITMAP *pointer_sprite;
int pointer_focus_x, pointer_focus_y;
BITMAP *pointer_wide;     // the sprite in 32 bits, pointer_scale times larger
BITMAP *pointer_wide_of;  // the sprite pointer_wide was made from
PALETTE pointer_palette;
int pointer_scale = 1;
int last_pointer_x = -1, last_pointer_y = -1;
bool last_pointer_shown;
BITMAP *mouse_range_for;  // the real screen the library's mouse range was set for
std::atomic<int> range_x1{0}, range_y1{0}, range_x2{0}, range_y2{0};

std::mutex lock;
std::thread presenter;
std::atomic<bool> stopping{false};
std::atomic<long long> last_sync_present{0};

std::atomic<int> toggle_asked{0};
std::atomic<int> step_asked{0};
int (*program_key_filter)(int key);
int resize_poll_time;
int resize_pending_w, resize_pending_h;

long long now_ms(void) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now().time_since_epoch())
      .count();
}

bool same_palette(const RGB *a, const RGB *b) {
  for (int i = 0; i < PAL_SIZE; ++i)
    if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b) return false;
  return true;
}

void real_vsync(void) {
  if (real_driver && real_driver->vsync) {
    real_driver->vsync();
    return;
  }
  const int start = retrace_count;
  const auto end = clock_type::now() + std::chrono::milliseconds(40);
  while (retrace_count == start && clock_type::now() < end) rest(1);
}

// The driver hooks of the frame's screen.
void frame_vsync(void) {
  present_poll();
  real_vsync();
}

void frame_set_palette(const RGB *p, int from, int to, int retracesync) {
  if (retracesync) real_vsync();
  std::lock_guard<std::mutex> hold(lock);
  if (real_driver->set_palette) real_driver->set_palette(p, from, to, 0);
}

int frame_set_mouse_sprite(BITMAP *sprite, int xfocus, int yfocus) {
  std::lock_guard<std::mutex> hold(lock);
  pointer_sprite = sprite;
  pointer_focus_x = xfocus;
  pointer_focus_y = yfocus;
  return 0;
}

int frame_show_mouse(BITMAP *, int, int) {
  pointer_shown.store(true);
  return 0;
}

void frame_hide_mouse(void) {
  pointer_shown.store(false);
}

void frame_move_mouse(int, int) {}

// The library takes its screen down by itself when the program ends on a signal: it is given its
// own screen and driver back first, with the present thread stopped.
void frame_exit(BITMAP *) {
  stopping.store(true);
  const auto end = clock_type::now() + std::chrono::milliseconds(200);
  while (!lock.try_lock() && clock_type::now() < end) std::this_thread::yield();
  // The thread waits on the lock held here until the process is gone; a joinable thread left at
  // exit would abort it.
  if (presenter.joinable()) presenter.detach();
  gfx_driver = real_driver;
  screen = real_screen;
  if (real_driver->exit) real_driver->exit(real_screen);
  real_driver = nullptr;
}

// `screen` and the driver become the frame's; the library keeps drawing where it always did.
void enter_frame(void) {
  real_screen = screen;
  real_driver = gfx_driver;
  frame_driver = *gfx_driver;
  frame_driver.w = setup.frame_w;
  frame_driver.h = setup.frame_h;
  frame_driver.vsync = frame_vsync;
  frame_driver.set_palette = frame_set_palette;
  frame_driver.set_mouse_sprite = frame_set_mouse_sprite;
  frame_driver.show_mouse = frame_show_mouse;
  frame_driver.hide_mouse = frame_hide_mouse;
  frame_driver.move_mouse = frame_move_mouse;
  frame_driver.exit = frame_exit;
  gfx_driver = &frame_driver;
  gfx_capabilities |= GFX_HW_CURSOR;
  screen = frame;
  set_color_depth(setup.frame_depth);
  mouse_range_for = nullptr;
}

// The library answers a position_mouse (its own after every mode set, and ours) by warping the X
// pointer there some input passes later. The pointer is where the X server has it already, and on
// Xwayland a warp under the hidden cursor makes it move its pointer by relative motion, away from
// the desktop's: the warp is called off.
void keep_pointer_unwarped(void) {
  if (!_xwin.display) return;
  XLOCK();
  _xwin.mouse_warped = 0;
  XUNLOCK();
}

// The whole real screen reports the pointer; the frame's range is applied when it is mapped.
// The library sets the range from the screen's size when the mouse is installed, which is the
// frame's once the present runs, so it is set again once the mouse is there.
void keep_real_mouse_range(void) {
  if (!_mouse_installed || mouse_range_for == real_screen || !real_screen) return;
  set_mouse_range(0, 0, real_screen->w - 1, real_screen->h - 1);
  mouse_range_for = real_screen;
  // The library held the pointer inside the frame's size until now: it is put back where the
  // X server has it.
  if (!_xwin.display) return;
  Window root, child;
  int root_x, root_y, x, y;
  unsigned buttons;
  XLOCK();
  const Bool got =
      XQueryPointer(_xwin.display, _xwin.window, &root, &child, &root_x, &root_y, &x, &y, &buttons);
  XUNLOCK();
  if (got && x >= 0 && y >= 0 && x < real_screen->w && y < real_screen->h) {
    XLOCK();
    position_mouse(x, y);
    keep_pointer_unwarped();
    XUNLOCK();
  }
}

void leave_frame(void) {
  if (!real_driver) return;
  if (_mouse_screen) show_mouse(nullptr);
  gfx_driver = real_driver;
  screen = real_screen;
}

// The desktop's work area: the root window's _NET_WORKAREA, else the whole desktop.
void work_area(int *w, int *h) {
  get_desktop_resolution(w, h);
  if (!_xwin.display) return;
  XLOCK();
  const Atom workarea = XInternAtom(_xwin.display, "_NET_WORKAREA", True);
  if (workarea != None) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(_xwin.display, DefaultRootWindow(_xwin.display), workarea, 0, 4, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data && format == 32 && count >= 4) {
      const long *area = reinterpret_cast<const long *>(data);
      if (area[2] > 0 && area[3] > 0)
        *w = static_cast<int>(area[2]), *h = static_cast<int>(area[3]);
    }
    if (data) XFree(data);
  }
  XUNLOCK();
}

// The window of the choice: its remembered size while it fits the work area, else the largest
// whole multiple that does.
void window_size(int *w, int *h) {
  int aw, ah;
  work_area(&aw, &ah);
  if (choice.window_w > 0 && choice.window_h > 0 && choice.window_w <= aw &&
      choice.window_h <= ah) {
    *w = choice.window_w, *h = choice.window_h;
    return;
  }
  const int n = whole_multiple(setup.frame_w, setup.frame_h, aw, ah);
  *w = n * setup.frame_w, *h = n * setup.frame_h;
}

// The window manager may resize the window, down to the program's smallest size.
void let_window_resize(void) {
  if (!_xwin.display || _xwin.wm_window == None) return;
  XLOCK();
  XSizeHints *hints = XAllocSizeHints();
  if (hints) {
    hints->flags = PMinSize;
    hints->min_width = setup.minimum_w;
    hints->min_height = setup.minimum_h;
    XSetWMNormalHints(_xwin.display, _xwin.wm_window, hints);
    XFree(hints);
  }
  XFlush(_xwin.display);
  XUNLOCK();
}

// The screen of w x h: in the frame's own depth when it is the frame's size (the frame is then
// copied as it is), else in the desktop's. The library's 15 and 16-bit pixel layouts are its own
// defaults, red and blue the other way round, until a mode of that depth is set: a program that
// started on a screen of the desktop's depth made its pictures in the defaults, so a mode of the
// frame's depth would show them with red and blue swapped; its frame-size screens keep the
// desktop's depth. 0 and the depth set, or -1.
int set_mode(int driver, int w, int h, int *depth) {
  const bool frame_size = w == setup.frame_w && h == setup.frame_h &&
                          (setup.frame_depth == 8 || !frame || frame_layout_from_mode);
  const int depths[] = {frame_size ? setup.frame_depth : desktop_color_depth(),
                        frame_size ? setup.fallback_depth : 0};
  for (int d : depths) {
    if (d <= 0) continue;
    set_color_depth(d);
    if (set_gfx_mode(driver, w, h, 0, 0) == 0) {
      keep_pointer_unwarped();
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

// Makes the picture's bitmaps for the real screen now set and blackens it.
void lay_out(void) {
  const int sw = real_screen->w, sh = real_screen->h;
  const int depth = bitmap_color_depth(real_screen);
  one_to_one = sw == setup.frame_w && sh == setup.frame_h &&
               (depth == setup.frame_depth || depth == setup.fallback_depth);
  picture = one_to_one ? present_rect{0, 0, sw, sh}
                       : picture_rect(choice.look, setup.frame_w, setup.frame_h, sw, sh);
  if (canvas) destroy_bitmap(canvas);
  canvas = nullptr;
  if (!one_to_one) {
    plan_scale(&plan, choice.look, setup.frame_w, setup.frame_h, picture.w, picture.h);
    canvas = create_bitmap_ex(32, picture.w, picture.h);
  }
  // A mode sets the library's pixel layouts, so the conversion is made again for each.
  colours.clear();
  pointer_scale = sh / 720 > 1 ? sh / 720 : 1;
  if (pointer_wide) destroy_bitmap(pointer_wide);
  pointer_wide = nullptr;
  clear_to_color(real_screen, 0);
  layout_changed = true;
}

// Sets the screen of the choice, falling back from a refused full screen to a window and back.
// 0, or -1 with the library's error.
int set_choice_mode(bool announce) {
  int depth = 0;
  char refusal[ALLEGRO_ERROR_SIZE] = "";
  const int full_driver = GFX_AUTODETECT_FULLSCREEN;
  int w, h;
  bool full = !choice.windowed;
  if (full) {
    get_desktop_resolution(&w, &h);
    if (set_mode(full_driver, w, h, &depth) != 0) {
      std::snprintf(refusal, sizeof refusal, "%s", allegro_error);
      full = false;
    }
  }
  if (!full) {
    window_size(&w, &h);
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
  windowed = !full;
  if (windowed) let_window_resize();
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

// The pointer's sprite in 32 bits at the pointer's scale, made again when it or the palette
// changed.
BITMAP *wide_pointer(void) {
  if (!pointer_sprite) return nullptr;
  PALETTE now;
  get_palette(now);
  if (pointer_wide && pointer_wide_of == pointer_sprite && same_palette(now, pointer_palette))
    return pointer_wide;
  if (pointer_wide) destroy_bitmap(pointer_wide);
  const int k = pointer_scale;
  pointer_wide = create_bitmap_ex(32, pointer_sprite->w * k, pointer_sprite->h * k);
  if (!pointer_wide) return nullptr;
  BITMAP *plain = create_bitmap_ex(32, pointer_sprite->w, pointer_sprite->h);
  if (!plain) return nullptr;
  const int mask = bitmap_mask_color(pointer_sprite);
  const int depth = bitmap_color_depth(pointer_sprite);
  for (int y = 0; y < pointer_sprite->h; ++y)
    for (int x = 0; x < pointer_sprite->w; ++x) {
      const int c = getpixel(pointer_sprite, x, y);
      putpixel(plain, x, y,
               c == mask
                   ? MASK_COLOR_32
                   : makecol32(getr_depth(depth, c), getg_depth(depth, c), getb_depth(depth, c)));
    }
  stretch_blit(plain, pointer_wide, 0, 0, plain->w, plain->h, 0, 0, pointer_wide->w,
               pointer_wide->h);
  destroy_bitmap(plain);
  pointer_wide_of = pointer_sprite;
  std::memcpy(pointer_palette, now, sizeof now);
  return pointer_wide;
}

// Where the pointer is drawn on the real screen: the mouse, held inside the part of the picture
// that the frame's mouse range allows.
void pointer_position(int *x, int *y) {
  const int fx =
      map_to_frame(mouse_x, picture.x, picture.w, setup.frame_w, range_x1.load(), range_x2.load());
  const int fy =
      map_to_frame(mouse_y, picture.y, picture.h, setup.frame_h, range_y1.load(), range_y2.load());
  const int left = map_from_frame(fx, picture.x, picture.w, setup.frame_w);
  const int right = map_from_frame(fx + 1, picture.x, picture.w, setup.frame_w) - 1;
  const int top = map_from_frame(fy, picture.y, picture.h, setup.frame_h);
  const int bottom = map_from_frame(fy + 1, picture.y, picture.h, setup.frame_h) - 1;
  *x = mouse_x < left ? left : mouse_x > right ? right : mouse_x;
  *y = mouse_y < top ? top : mouse_y > bottom ? bottom : mouse_y;
}

// Marks the frame rows that differ from the frame shown last; true when any does.
bool mark_changed_rows(void) {
  const size_t bytes =
      static_cast<size_t>(frame->w) * static_cast<size_t>(BYTES_PER_PIXEL(setup.frame_depth));
  bool any = false;
  for (int y = 0; y < frame->h; ++y) {
    changed_rows[static_cast<size_t>(y)] =
        std::memcmp(frame->line[y], last_frame->line[y], bytes) != 0;
    any = any || changed_rows[static_cast<size_t>(y)];
  }
  return any;
}

// Shows the frame when it, the palette, the pointer or the layout changed; a scaled picture is
// made again, and copied, only in the rows that changed. Called with the lock.
void render(bool force) {
  if (!real_screen || !frame) return;
  PALETTE palette;
  get_palette(palette);
  const bool shown = pointer_shown.load() && pointer_sprite;
  int px = -1, py = -1;
  if (shown) pointer_position(&px, &py);
  const bool palette_same = setup.frame_depth != 8 || same_palette(palette, last_palette);
  const bool pointer_same =
      shown == last_pointer_shown && (!shown || (px == last_pointer_x && py == last_pointer_y));
  changed_rows.resize(static_cast<size_t>(frame->h));
  const bool frame_changed = mark_changed_rows();
  if (!force && !layout_changed && palette_same && pointer_same && !frame_changed) return;
  // Every row is made again when more than the frame's pixels changed: a pointer is drawn on the
  // picture (or was, and is to go), and a palette or a new screen changes every pixel.
  const bool whole = force || layout_changed || !palette_same || shown || last_pointer_shown;
  blit(frame, last_frame, 0, 0, 0, 0, frame->w, frame->h);
  std::memcpy(last_palette, palette, sizeof palette);
  last_pointer_shown = shown;
  last_pointer_x = px, last_pointer_y = py;
  layout_changed = false;

  if (one_to_one) {
    BITMAP *source = frame;
    if (shown) {
      blit(frame, compose, 0, 0, 0, 0, frame->w, frame->h);
      draw_sprite(compose, pointer_sprite, px - pointer_focus_x, py - pointer_focus_y);
      source = compose;
    }
    blit(source, real_screen, 0, 0, 0, 0, frame->w, frame->h);
    return;
  }
  if (!canvas) return;
  if (colours.empty() || (setup.frame_depth == 8 && !same_palette(palette, colours_palette))) {
    fill_colour_table(setup.frame_depth, &colours);
    std::memcpy(colours_palette, palette, sizeof palette);
  }
  int first = 0, last = -1;
  scale_frame(frame, colours.data(), &plan, canvas, whole ? nullptr : changed_rows.data(), &first,
              &last);
  if (shown) {
    BITMAP *sprite = wide_pointer();
    if (sprite)
      draw_sprite(canvas, sprite, px - picture.x - pointer_focus_x * pointer_scale,
                  py - picture.y - pointer_focus_y * pointer_scale);
  }
  if (last >= first)
    blit(canvas, real_screen, 0, first, picture.x, picture.y + first, picture.w, last - first + 1);
}

void present_loop(void) {
  while (!stopping.load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(12));
    // While a program shows its own frames, the thread only covers the gaps between them.
    if (now_ms() - last_sync_present.load() < 200) continue;
    std::lock_guard<std::mutex> hold(lock);
    render(false);
  }
}

void save_choice(void) {
  if (choice_path.empty()) return;
  std::string error;
  const int written = write_display_choice(choice_path.c_str(), choice, &error);
  if (written < 0)
    std::fprintf(stderr, "%s: the display choice was not saved: %s\n", setup.program,
                 error.c_str());
  if (written > 0) std::fprintf(stderr, "%s: %s\n", setup.program, error.c_str());
}

// A new mode for the choice, the frame and everything on it kept; the choice is saved.
void switch_mode(void) {
  PALETTE palette;
  get_palette(palette);
  const bool was_shown = _mouse_screen != nullptr;
  {
    std::lock_guard<std::mutex> hold(lock);
    leave_frame();
    const bool wanted = choice.windowed;
    if (set_choice_mode(false) != 0 || windowed != wanted)
      std::fprintf(stderr, "%s: the %s could not be set: %s\n", setup.program,
                   wanted ? "window" : "full screen", allegro_error);
    choice.windowed = windowed;
    enter_frame();
    lay_out();
  }
  set_palette(palette);
  if (setup.after_mode) setup.after_mode();
  if (was_shown) show_mouse(screen);
  {
    std::lock_guard<std::mutex> hold(lock);
    render(true);
  }
  save_choice();
}

// Alt+Enter, F11, Ctrl+Plus and Ctrl+Minus are taken before the program sees them.
int filter_key(int k) {
  const int scancode = k >> 8;
  const bool alt = (key_shifts & KB_ALT_FLAG) != 0;
  const bool ctrl = (key_shifts & KB_CTRL_FLAG) != 0;
  if (scancode == KEY_F11 || (alt && (scancode == KEY_ENTER || scancode == KEY_ENTER_PAD))) {
    toggle_asked.fetch_add(1);
    return 0;
  }
  if (ctrl && (scancode == KEY_EQUALS || scancode == KEY_PLUS_PAD)) {
    step_asked.fetch_add(1);
    return 0;
  }
  if (ctrl && (scancode == KEY_MINUS || scancode == KEY_MINUS_PAD)) {
    step_asked.fetch_sub(1);
    return 0;
  }
  return program_key_filter ? program_key_filter(k) : k;
}

// A window the window manager resized, once its size has held for one poll, gets a mode of that
// size.
void follow_window_size(void) {
  if (!windowed || !_xwin.display || _xwin.wm_window == None) return;
  if (static_cast<unsigned>(retrace_count - resize_poll_time) < 14u) return;
  resize_poll_time = retrace_count;
  XWindowAttributes attributes;
  XLOCK();
  const Status got = XGetWindowAttributes(_xwin.display, _xwin.wm_window, &attributes);
  XUNLOCK();
  if (!got) return;
  const int w = attributes.width, h = attributes.height;
  if (w == real_screen->w && h == real_screen->h) {
    resize_pending_w = resize_pending_h = 0;
    return;
  }
  if (w != resize_pending_w || h != resize_pending_h) {
    resize_pending_w = w, resize_pending_h = h;
    return;
  }
  resize_pending_w = resize_pending_h = 0;
  choice.window_w = w < setup.minimum_w ? setup.minimum_w : w;
  choice.window_h = h < setup.minimum_h ? setup.minimum_h : h;
  switch_mode();
}

// The dialog player reads the pointer on every pass of every loop: a switch asked for runs there.
int gui_pointer_x(void) {
  present_poll();
  return present_mouse_x();
}

}  // namespace

int present_start(const present_setup &s) {
  setup = s;
  choice = {false, 0, 0, LOOK_SHARP};
  choice_path = setup.choice_file ? display_choice_path(setup.choice_file) : std::string();
  std::string error;
  if (!choice_path.empty() && read_display_choice(choice_path.c_str(), &choice, &error) != 0)
    std::fprintf(stderr, "%s: %s; the default display is used.\n", setup.program, error.c_str());
  const display_request &asked = display_options;
  if (asked.windowed >= 0) choice.windowed = asked.windowed != 0;
  if (asked.scale > 0)
    choice.window_w = asked.scale * setup.frame_w, choice.window_h = asked.scale * setup.frame_h;
  if (asked.window_w > 0) choice.window_w = asked.window_w, choice.window_h = asked.window_h;
  if (asked.look >= 0) choice.look = asked.look;

  if (set_choice_mode(setup.announce) != 0) return -1;
  const int first_depth = bitmap_color_depth(screen);
  frame_layout_from_mode = first_depth == setup.frame_depth || first_depth == setup.fallback_depth;
  set_color_depth(setup.frame_depth);
  frame = create_bitmap_ex(setup.frame_depth, setup.frame_w, setup.frame_h);
  last_frame = create_bitmap_ex(setup.frame_depth, setup.frame_w, setup.frame_h);
  compose = create_bitmap_ex(setup.frame_depth, setup.frame_w, setup.frame_h);
  if (!frame || !last_frame || !compose) {
    std::snprintf(allegro_error, ALLEGRO_ERROR_SIZE, "not enough memory for the frame");
    return -1;
  }
  clear_bitmap(frame);
  clear_bitmap(last_frame);
  range_x1 = 0, range_y1 = 0, range_x2 = setup.frame_w - 1, range_y2 = setup.frame_h - 1;
  enter_frame();
  lay_out();
  gui_mouse_x = gui_pointer_x;
  gui_mouse_y = present_mouse_y;
  stopping.store(false);
  presenter = std::thread(present_loop);
  // Before the library's own exit hook, registered earlier, takes the screen down.
  static bool stop_registered = false;
  if (!stop_registered) std::atexit(present_stop);
  stop_registered = true;
  return 0;
}

void present_stop(void) {
  if (presenter.joinable()) {
    stopping.store(true);
    presenter.join();
  }
  std::lock_guard<std::mutex> hold(lock);
  leave_frame();
  real_driver = nullptr;
  if (keyboard_callback == filter_key) keyboard_callback = program_key_filter;
  // The frame's bitmaps go with the present; a later start makes them again.
  for (BITMAP **bitmap : {&frame, &last_frame, &compose}) {
    if (*bitmap) destroy_bitmap(*bitmap);
    *bitmap = nullptr;
  }
}

void present_blit(BITMAP *source) {
  present_poll();
  std::lock_guard<std::mutex> hold(lock);
  if (!frame) return;  // stopped: the program is on its way out
  blit(source, frame, 0, 0, 0, 0, setup.frame_w, setup.frame_h);
  render(false);
  last_sync_present.store(now_ms());
}

void present_force(void) {
  std::lock_guard<std::mutex> hold(lock);
  if (!frame) return;
  render(true);
}

void present_toggle(void) {
  toggle_asked.fetch_add(1);
}

void present_poll(void) {
  if (!real_driver || screen != frame) return;
  keep_real_mouse_range();
  if (keyboard_driver && keyboard_callback != filter_key) {
    program_key_filter = keyboard_callback;
    keyboard_callback = filter_key;
  }
  if (toggle_asked.exchange(0) % 2 != 0) {
    choice.windowed = !windowed;
    switch_mode();
  }
  const int step = step_asked.exchange(0);
  if (step != 0 && windowed) {
    int aw, ah;
    work_area(&aw, &ah);
    const int most = whole_multiple(setup.frame_w, setup.frame_h, aw, ah);
    const int below = whole_multiple(setup.frame_w, setup.frame_h, real_screen->w, real_screen->h);
    const bool exact =
        below * setup.frame_w == real_screen->w && below * setup.frame_h == real_screen->h;
    // A window between two multiples steps to the nearer one in the asked direction.
    int n = step > 0 ? below + step : (exact ? below : below + 1) + step;
    n = n < 1 ? 1 : n > most ? most : n;
    choice.window_w = n * setup.frame_w;
    choice.window_h = n * setup.frame_h;
    if (choice.window_w != real_screen->w || choice.window_h != real_screen->h) switch_mode();
  }
  follow_window_size();
}

int present_mouse_x(void) {
  if (picture.w <= 0) return mouse_x;  // before the present starts: the library's own
  keep_real_mouse_range();
  return map_to_frame(mouse_x, picture.x, picture.w, setup.frame_w, range_x1.load(),
                      range_x2.load());
}

int present_mouse_y(void) {
  if (picture.h <= 0) return mouse_y;
  keep_real_mouse_range();
  return map_to_frame(mouse_y, picture.y, picture.h, setup.frame_h, range_y1.load(),
                      range_y2.load());
}

void present_mouse_range(int x1, int y1, int x2, int y2) {
  range_x1 = x1, range_y1 = y1, range_x2 = x2, range_y2 = y2;
}

present_state present_now(void) {
  std::lock_guard<std::mutex> hold(lock);
  return {real_screen, picture, windowed, choice.look, one_to_one};
}
