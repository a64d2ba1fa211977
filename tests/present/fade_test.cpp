// What the present shows, at every present of the real setup: the main menu's fade in, its help
// line scrolling while it runs, and its fade out on Esc, at 1x and scaled. Each present must show
// the frame that was whole on `screen` at that moment through the palette set for it: at a palette
// set with the retrace the frame drawn before it with the palette before it, at a retrace wait
// or a pass of the dialog player the frame with the palette set last.

// GoogleTest first: the X headers define names such as None and Bool that it uses.
#include <gtest/gtest.h>
// clang-format off
#include <allegro.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xalleg.h>
// clang-format on

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frame/dialog_stack.h"
#include "frame_fixture.h"
#include "present/display_choice.h"
#include "present/present.h"

namespace {

struct capture_log {
  int captures = 0;
  int fade_captures = 0;     // captures at a palette set with the retrace
  int changed_palettes = 0;  // captures whose palette differs from the one before
  int wrong = 0;             // captures that are not the frame with its palette
  int worst_channel = 0;     // the largest difference of one channel, over every capture
  std::string first_wrong;
};

capture_log log_of_run;

// A frame as the setup's loop left it between two of its frames, with the palette set for it.
struct whole_frame {
  BITMAP *frame;
  PALETTE palette;
  unsigned rgb[256];  // its colours as the X server shows them
};
enum { KEPT = 64 };
whole_frame kept[KEPT];  // the last frames, by number modulo KEPT
int frames_kept;         // numbers given so far
int last_matched = -1;   // the number of the frame the last capture showed
bool pass_captured;      // a dialog pass has been captured since the last frame was kept

PALETTE palette_set;    // the palette the program set last, as the present keeps it
PALETTE palette_faded;  // the palette shown at the last palette set
bool fade_seen;
void (*frame_vsync)(void);
void (*frame_set_palette)(const RGB *, int, int, int);
int (*dialog_pointer_x)(void);

bool same_palette(const RGB *a, const RGB *b) {
  for (int i = 0; i < PAL_SIZE; ++i)
    if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b) return false;
  return true;
}

// The 8-bit frame's colours as the X server shows them through palette: each index drawn on a
// 32-bit bitmap through the library's own conversion.
void colours_of(const RGB *palette, unsigned *rgb) {
  select_palette(palette);
  BITMAP *values = create_bitmap_ex(8, 256, 1);
  BITMAP *wide = create_bitmap_ex(32, 256, 1);
  for (int v = 0; v < 256; ++v) values->line[0][v] = static_cast<unsigned char>(v);
  blit(values, wide, 0, 0, 0, 0, 256, 1);
  for (int v = 0; v < 256; ++v) {
    const int c = reinterpret_cast<int *>(wide->line[0])[v];
    rgb[v] = static_cast<unsigned>(getr32(c) << 16 | getg32(c) << 8 | getb32(c));
  }
  destroy_bitmap(values);
  destroy_bitmap(wide);
  unselect_palette();
}

// Between two frames of the setup's loop: the frame on `screen` is whole, and a present shows it
// with the palette set last.
void keep_whole_frame(void) {
  whole_frame &w = kept[frames_kept % KEPT];
  if (!w.frame) w.frame = create_bitmap_ex(8, SCREEN_W, SCREEN_H);
  blit(screen, w.frame, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
  std::memcpy(w.palette, palette_set, sizeof w.palette);
  colours_of(w.palette, w.rgb);
  ++frames_kept;
  pass_captured = false;
}

// The pixels of the window that differ from a kept frame; the pointer's corner of the frame is
// left out, since the present draws the pointer over the frame.
int pixels_off(XImage *image, int k, const whole_frame &w, int *worst) {
  const int px = present_mouse_x(), py = present_mouse_y();
  int off = 0;
  *worst = 0;
  for (int y = 0; y < SCREEN_H; ++y)
    for (int x = 0; x < SCREEN_W; ++x) {
      if (x >= px - 2 && x < px + 24 && y >= py - 2 && y < py + 28) continue;
      const unsigned want = w.rgb[getpixel(w.frame, x, y)];
      const unsigned got = static_cast<unsigned>(XGetPixel(image, x * k + k / 2, y * k + k / 2));
      int far = 0;
      for (int shift : {0, 8, 16}) {
        const int d = std::abs(static_cast<int>((want >> shift) & 255) -
                               static_cast<int>((got >> shift) & 255));
        far = d > far ? d : far;
      }
      *worst = far > *worst ? far : *worst;
      if (far > 0) ++off;
    }
  return off;
}

// The window's pixels must be one of the kept frames, exactly, through its own palette: the last
// one kept with newest (a retrace wait or a palette set shows the frame drawn last), else the
// last or one kept since the frame the last capture showed (a dialog pass may show the frames
// of a retrace once). A frame half drawn in the middle of a pass, or shown with another frame's
// palette, is none of them.
void capture(const char *where, bool newest) {
  ++log_of_run.captures;
  const present_rect r = present_now().picture;
  XLOCK();
  XImage *image = XGetImage(_xwin.display, _xwin.window, r.x, r.y, static_cast<unsigned>(r.w),
                            static_cast<unsigned>(r.h), AllPlanes, ZPixmap);
  XUNLOCK();
  if (!image) {
    ++log_of_run.wrong;
    return;
  }
  const int k = r.w / SCREEN_W;  // the windows of this test are whole multiples
  const int last = frames_kept - 1;
  int oldest = newest ? last : last_matched > last - KEPT + 1 ? last_matched : last - KEPT + 1;
  if (oldest < 0) oldest = 0;
  int worst = 0, off = -1;
  for (int n = last; n >= oldest; --n) {
    int far;
    const int o = pixels_off(image, k, kept[n % KEPT], &far);
    if (n == last) off = o, worst = far;
    if (o == 0) {
      last_matched = n;
      off = 0;
      break;
    }
  }
  XDestroyImage(image);
  if (off == 0) return;
  if (worst > log_of_run.worst_channel) log_of_run.worst_channel = worst;
  if (log_of_run.wrong++ == 0)
    log_of_run.first_wrong = std::string(where) + " capture " +
                             std::to_string(log_of_run.captures) + ": " + std::to_string(off) +
                             " pixels off the last frame, by up to " + std::to_string(worst);
}

void capture_vsync(void) {
  frame_vsync();
  capture("retrace wait", true);
}

void capture_set_palette(const RGB *p, int from, int to, int retracesync) {
  frame_set_palette(p, from, to, retracesync);
  if (retracesync) {
    ++log_of_run.fade_captures;
    const RGB *shown = kept[(frames_kept - 1) % KEPT].palette;
    if (!fade_seen || !same_palette(shown, palette_faded)) ++log_of_run.changed_palettes;
    std::memcpy(palette_faded, shown, sizeof palette_faded);
    fade_seen = true;
    capture("palette set", true);
  }
  // From here on the frames drawn are meant for this palette.
  for (int i = from; i <= to; ++i) palette_set[i] = p[i];
}

// The first pointer read of each pass: what a present shows stays on the window until the next
// one, so a capture a pass sees every present of the dialog passes but the last of a pass.
int capture_pointer_x(void) {
  const int x = dialog_pointer_x();
  if (!pass_captured) capture("dialog pass", false);
  pass_captured = true;
  return x;
}

// Every present goes through one of the three hooks: the captures wrap them.
void watch_presents(void) {
  get_palette(palette_set);
  frame_vsync = gfx_driver->vsync;
  frame_set_palette = gfx_driver->set_palette;
  gfx_driver->vsync = capture_vsync;
  gfx_driver->set_palette = capture_set_palette;
  dialog_pointer_x = gui_mouse_x;
  gui_mouse_x = capture_pointer_x;
}

void run_menu(int scale) {
  display_options = {1, scale * 100, 0, 0, LOOK_SHARP};  // the scale in percent
  ASSERT_FALSE(start_setup_in_temp_folder().empty());
  const present_state now = present_now();
  ASSERT_EQ(now.picture.w, SCREEN_W * scale);
  ASSERT_EQ(now.one_to_one, scale == 1);
  watch_presents();
  keep_whole_frame();
  // The fade in, then the running menu, its help line scrolling, then Esc and the fade out, to
  // the end of the setup's loop. The transitions' clock is moved one retrace on before each
  // frame (the library's own timer adds its ticks too), so that a slow machine sees every fade
  // in as many frames as a fast one.
  int tick = 0;
  for (int i = 0; i < 2000 && dialog_stack[0].state != DIALOG_RUNNING; ++i) {
    retrace_count = dialog_stack[0].start_time + tick++;
    update_frame();
    keep_whole_frame();
  }
  ASSERT_EQ(dialog_stack[0].state, DIALOG_RUNNING) << "the menu never ran";
  const int fades_in = log_of_run.changed_palettes;
  for (int i = 0; i < 300; ++i) {
    update_frame();
    keep_whole_frame();
  }
  simulate_keypress(KEY_ESC << 8 | 27);
  tick = 0;
  for (int i = 0; i < 2000 && dialog_depth > 0; ++i) {
    if (dialog_stack[0].state == DIALOG_CLOSING)
      retrace_count = dialog_stack[0].start_time + tick++;
    if (!update_frame()) break;
    keep_whole_frame();
  }
  EXPECT_EQ(dialog_depth, 0) << "the menu did not close on Esc";
  EXPECT_GT(fades_in, 10) << "the fade in showed too few palettes";
  EXPECT_GT(log_of_run.changed_palettes - fades_in, 10) << "the fade out showed too few palettes";
  EXPECT_GT(log_of_run.captures, 300);
  EXPECT_EQ(log_of_run.wrong, 0) << log_of_run.first_wrong << " (" << log_of_run.wrong << " of "
                                 << log_of_run.captures << " captures wrong)";
  std::fprintf(stderr, "%d captures, %d at palette sets, %d frames kept\n", log_of_run.captures,
               log_of_run.fade_captures, frames_kept);
}

TEST(Fade, EveryPresentShowsTheFrameWithItsPaletteAt1x) {
  run_menu(1);
}

TEST(Fade, EveryPresentShowsTheFrameWithItsPaletteAt2x) {
  run_menu(2);
}

TEST(Fade, EveryPresentShowsTheFrameWithItsPaletteAt5x) {
  run_menu(5);
}

}  // namespace
