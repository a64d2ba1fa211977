// The picture on the real X server, for the screen this test runs on: both programs' frames, each
// look, full screen and in a window. The frame holds solid blocks of distinct colours; the X
// server's pixels must show each block where the rule puts it, the looks' edges between blocks,
// and black around the picture. On a screen of the frame's own size the picture must be the one
// a plain copy to a screen of the frame's mode shows, byte for byte.

// GoogleTest first: the X headers define names such as None and Bool that it uses.
#include <gtest/gtest.h>
// clang-format off
#include <allegro.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xalleg.h>
// clang-format on

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "present/display_choice.h"
#include "present/present.h"

namespace {

struct frame_kind {
  const char *name;
  int w, h, depth, block;
};
const frame_kind GAME = {"game", 800, 600, 16, 10};
const frame_kind SETUP = {"setup", 320, 200, 8, 8};

Display *x_display;

struct grab {
  int w = 0, h = 0;
  std::vector<unsigned> pixels;  // 0xRRGGBB
  unsigned at(int x, int y) const { return pixels[static_cast<size_t>(y) * w + x]; }
};

// The X server's pixels of w x h at (x, y) of the root window.
grab grab_root(int x, int y, int w, int h) {
  grab g;
  XImage *image = XGetImage(x_display, DefaultRootWindow(x_display), x, y, static_cast<unsigned>(w),
                            static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (!image) return g;
  g.w = w, g.h = h;
  g.pixels.resize(static_cast<size_t>(w) * h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      g.pixels[static_cast<size_t>(j) * w + i] =
          static_cast<unsigned>(XGetPixel(image, i, j)) & 0xffffff;
  XDestroyImage(image);
  return g;
}

// Where the program's drawing window is on the root window, and its size.
void window_place(int *x, int *y, int *w, int *h) {
  Window child;
  XLOCK();
  XTranslateCoordinates(_xwin.display, _xwin.window, DefaultRootWindow(_xwin.display), 0, 0, x, y,
                        &child);
  XWindowAttributes a;
  XGetWindowAttributes(_xwin.display, _xwin.window, &a);
  XUNLOCK();
  *w = a.width, *h = a.height;
}

int block_colour(const frame_kind &k, int bx, int by) {
  if (k.depth == 8) return 1 + (bx + 7 * by) % 255;
  return makecol16(16 + (bx % 30) * 8, 16 + (by % 30) * 8, 128);
}

void set_block_palette(void) {
  PALETTE p;
  p[0].r = p[0].g = p[0].b = 0;
  for (int i = 1; i < PAL_SIZE; ++i) {
    p[i].r = static_cast<unsigned char>(3 + (i * 5) % 60);
    p[i].g = static_cast<unsigned char>(3 + (i * 11) % 60);
    p[i].b = static_cast<unsigned char>(3 + (i * 17) % 60);
  }
  set_palette(p);
}

void draw_blocks(const frame_kind &k) {
  if (k.depth == 8) set_block_palette();
  for (int by = 0; by * k.block < k.h; ++by)
    for (int bx = 0; bx * k.block < k.w; ++bx)
      rectfill(screen, bx * k.block, by * k.block, bx * k.block + k.block - 1,
               by * k.block + k.block - 1, block_colour(k, bx, by));
}

// The colour the library's own conversion gives a frame pixel, as 0xRRGGBB.
unsigned expected_colour(const frame_kind &k, int c) {
  if (k.depth == 8) {
    BITMAP *one = create_bitmap_ex(8, 1, 1);
    BITMAP *out = create_bitmap_ex(32, 1, 1);
    putpixel(one, 0, 0, c);
    blit(one, out, 0, 0, 0, 0, 1, 1);
    const int v = getpixel(out, 0, 0);
    destroy_bitmap(one);
    destroy_bitmap(out);
    return static_cast<unsigned>(getr32(v) << 16 | getg32(v) << 8 | getb32(v));
  }
  return static_cast<unsigned>(getr16(c) << 16 | getg16(c) << 8 | getb16(c));
}

bool between(unsigned v, unsigned a, unsigned b) {
  for (int shift = 0; shift < 24; shift += 8) {
    const unsigned x = (v >> shift) & 255, p = (a >> shift) & 255, q = (b >> shift) & 255;
    if (x + 1 < (p < q ? p : q) || x > (p > q ? p : q) + 1) return false;
  }
  return true;
}

// Grabs the picture's area until the block in the middle shows (bounded): the library hands
// the picture to the X server on its own connection.
grab grab_shown(const frame_kind &k, int ox, int oy, int w, int h, const present_rect &r) {
  const int bx = k.w / k.block / 2, by = k.h / k.block / 2;
  const int cx = map_from_frame(bx * k.block + k.block / 2, r.x, r.w, k.w);
  const int cy = map_from_frame(by * k.block + k.block / 2, r.y, r.h, k.h);
  const unsigned want = expected_colour(k, block_colour(k, bx, by));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  grab g;
  do {
    XSync(_xwin.display, False);
    g = grab_root(ox, oy, w, h);
    if (g.w && g.at(cx, cy) == want) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < end);
  return g;
}

// Every check of one case; what is wrong is told with the case's name.
void check_picture(const frame_kind &k, const grab &g, const present_rect &r, int look,
                   const std::string &name) {
  ASSERT_GT(g.w, 0) << name << ": nothing grabbed";
  // Black around the picture, the picture's own edge pixels not (no block is black).
  int stray = 0;
  for (int y = 0; y < g.h; ++y)
    for (int x = 0; x < g.w; ++x) {
      const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
      if (!inside && g.at(x, y) != 0) ++stray;
      if (inside && (x == r.x || y == r.y || x == r.x + r.w - 1 || y == r.y + r.h - 1) &&
          g.at(x, y) == 0)
        ++stray;
    }
  EXPECT_EQ(stray, 0) << name << ": pixels outside the picture not black, or its edge black";

  // Each block's colour at the middle of where it is drawn.
  int wrong = 0;
  for (int by = 0; by * k.block < k.h; ++by)
    for (int bx = 0; bx * k.block < k.w; ++bx) {
      const int fx = bx * k.block + k.block / 2, fy = by * k.block + k.block / 2;
      const int x = (map_from_frame(fx, r.x, r.w, k.w) + map_from_frame(fx + 1, r.x, r.w, k.w)) / 2;
      const int y = (map_from_frame(fy, r.y, r.h, k.h) + map_from_frame(fy + 1, r.y, r.h, k.h)) / 2;
      if (g.at(x, y) != expected_colour(k, block_colour(k, bx, by))) ++wrong;
    }
  EXPECT_EQ(wrong, 0) << name << ": blocks not shown in their colour where they belong";

  // Across a row of blocks: from one block's colour to the next, integer shows no pixel between,
  // sharp at most one, and that one mixes the two.
  if (look == LOOK_SMOOTH || r.w < k.w) return;
  const int by = k.h / k.block / 2;
  const int y = map_from_frame(by * k.block + k.block / 2, r.y, r.h, k.h);
  for (int bx = 0; (bx + 1) * k.block < k.w; ++bx) {
    const unsigned a = expected_colour(k, block_colour(k, bx, by));
    const unsigned b = expected_colour(k, block_colour(k, bx + 1, by));
    const int edge = map_from_frame((bx + 1) * k.block, r.x, r.w, k.w);
    int mixed = 0;
    for (int x = edge - 2; x <= edge + 1; ++x) {
      const unsigned v = g.at(x, y);
      if (v == a || v == b) continue;
      ++mixed;
      EXPECT_TRUE(between(v, a, b)) << name << ": x " << x << " mixes other colours";
    }
    EXPECT_EQ(g.at(edge - 2, y), a) << name << ": block " << bx << " ends early";
    EXPECT_EQ(g.at(edge + 1, y), b) << name << ": block " << bx + 1 << " starts late";
    EXPECT_LE(mixed, look == LOOK_INTEGER ? 0 : 1) << name << ": edge of block " << bx;
  }
}

// The frame of blocks copied to a screen of the frame's own mode, as the programs did before the
// present: what the X server shows.
grab plain_copy(const frame_kind &k, int windowed, int ox, int oy) {
  set_color_depth(k.depth);
  if (set_gfx_mode(windowed ? GFX_AUTODETECT_WINDOWED : GFX_AUTODETECT_FULLSCREEN, k.w, k.h, 0,
                   0) != 0) {
    ADD_FAILURE() << "no " << k.w << "x" << k.h << " mode: " << allegro_error;
    return grab();
  }
  draw_blocks(k);
  return grab_shown(k, ox, oy, k.w, k.h, {0, 0, k.w, k.h});
}

present_setup setup_for(const frame_kind &k) {
  present_setup s = {};
  s.program = "present_test";
  s.choice_file = nullptr;
  s.frame_w = k.w;
  s.frame_h = k.h;
  s.frame_depth = k.depth;
  s.fallback_depth = k.depth == 16 ? 15 : 0;
  s.minimum_w = k.w / 2;
  s.minimum_h = k.h / 2;
  return s;
}

class Screens : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // No settings file of the user's is read or written.
    setenv("XDG_CONFIG_HOME", "/nonexistent-vell-test", 1);
    ASSERT_EQ(install_allegro(SYSTEM_AUTODETECT, &errno, atexit), 0) << allegro_error;
    install_timer();
    x_display = XOpenDisplay(nullptr);
    ASSERT_NE(x_display, nullptr);
    get_desktop_resolution(&sw, &sh);
  }
  static int sw, sh;
};
int Screens::sw, Screens::sh;

// One case: the options as asked on the command line, the frame of blocks, the X server's pixels.
void run_case(const frame_kind &k, int windowed, int look, int window_w, int window_h) {
  display_options = {windowed, 0, window_w, window_h, look};
  ASSERT_EQ(present_start(setup_for(k)), 0) << allegro_error;
  draw_blocks(k);
  present_force();
  const present_state now = present_now();
  int ox = 0, oy = 0, w = 0, h = 0;
  if (windowed) {
    window_place(&ox, &oy, &w, &h);
  } else {
    get_desktop_resolution(&w, &h);
  }
  const std::string name =
      std::string(k.name) +
      (windowed ? " window at " + std::to_string(ox) + "," + std::to_string(oy) + " "
                : " full screen ") +
      LOOK_NAMES[look] + " " + std::to_string(w) + "x" + std::to_string(h);
  EXPECT_EQ(now.windowed, windowed != 0) << name;
  const present_rect want = picture_rect(look, k.w, k.h, w, h);
  const present_rect got = now.picture;
  EXPECT_TRUE(got.x == want.x && got.y == want.y && got.w == want.w && got.h == want.h)
      << name << ": picture at " << got.x << "," << got.y << " " << got.w << "x" << got.h;
  const grab g = grab_shown(k, ox, oy, w, h, got);
  const bool one_to_one = now.one_to_one;
  present_stop();
  // A window of the frame's size is a screen of the frame's mode: the frame as a plain copy there
  // shows it, in the X server's own conversion of the frame's depth.
  if (one_to_one) {
    EXPECT_TRUE(g.pixels == plain_copy(k, windowed, ox, oy).pixels)
        << name << ": not the plain copy";
    return;
  }
  check_picture(k, g, got, look, name);
}

TEST_F(Screens, FullScreenEveryLookBothFrames) {
  for (const frame_kind *k : {&GAME, &SETUP})
    for (int look = 0; look < LOOK_COUNT; ++look) run_case(*k, 0, look, 0, 0);
}

TEST_F(Screens, WindowsEveryLookBothFrames) {
  for (const frame_kind *k : {&GAME, &SETUP}) {
    if (k->w > sw || k->h > sh) continue;  // no window of the frame's size fits the screen
    // The largest whole multiple that fits, and a window of three quarters of the screen.
    for (int look = 0; look < LOOK_COUNT; ++look) run_case(*k, 1, look, 0, 0);
    for (int look = 0; look < LOOK_COUNT; ++look) run_case(*k, 1, look, sw * 3 / 4, sh * 3 / 4);
  }
}

// On a screen of the frame's own size the frame is copied, not scaled.
TEST_F(Screens, FrameSizeScreenCopiesTheFrame) {
  for (const frame_kind *k : {&GAME, &SETUP}) {
    if (sw != k->w || sh != k->h) continue;
    display_options = {0, 0, 0, 0, LOOK_SHARP};
    ASSERT_EQ(present_start(setup_for(*k)), 0) << allegro_error;
    EXPECT_TRUE(present_now().one_to_one) << k->name;
    present_stop();
    run_case(*k, 0, LOOK_SHARP, 0, 0);
  }
}

// The setup's pointer grows with the picture by its whole scale: on a screen of the frame's own
// size it is the sprite's own size, on a larger one the sprite's size times the picture's scale
// (5 on 1920x1080, 10 on 3840x2160), as large against the picture's text as at 1x.
TEST_F(Screens, SetupPointerGrowsWithThePicture) {
  display_options = {0, 0, 0, 0, LOOK_SHARP};
  ASSERT_EQ(present_start(setup_for(SETUP)), 0) << allegro_error;
  ASSERT_GE(install_mouse(), 0);
  set_block_palette();
  clear_to_color(screen, 1);
  enum { SPRITE_W = 6, SPRITE_H = 9, SPRITE_COLOUR = 2 };
  BITMAP *sprite = create_bitmap_ex(8, SPRITE_W, SPRITE_H);
  clear_to_color(sprite, SPRITE_COLOUR);
  set_mouse_sprite(sprite);
  set_mouse_sprite_focus(0, 0);
  const present_rect r = present_now().picture;
  // The real pointer onto the picture's middle, and the library's reading of it there.
  const int mx = r.x + r.w / 2, my = r.y + r.h / 2;
  XWarpPointer(x_display, None, DefaultRootWindow(x_display), 0, 0, 0, 0, mx, my);
  XSync(x_display, False);
  // Reading it through the present holds the library's range to the real screen.
  for (int i = 0; i < 500 && (present_mouse_x() != SETUP.w / 2 ||
                              present_mouse_y() != SETUP.h / 2 || mouse_x != mx || mouse_y != my);
       ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(mouse_x, mx);
  ASSERT_EQ(mouse_y, my);
  show_mouse(screen);
  const int scale = r.h / SETUP.h > 1 ? r.h / SETUP.h : 1;
  // The pointer's box: the rows and columns of the picture (all of one colour, as its corner
  // shows) that differ from it, polled for with a bound.
  int left = 0, right = -1, top = 0, bottom = -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  do {
    present_force();
    XSync(_xwin.display, False);
    const grab g = grab_root(0, 0, sw, sh);
    left = sw, right = -1, top = sh, bottom = -1;
    if (!g.w) continue;
    const unsigned picture = g.at(r.x, r.y);
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x)
        if (g.at(x, y) != picture) {
          left = x < left ? x : left, right = x > right ? x : right;
          top = y < top ? y : top, bottom = y > bottom ? y : bottom;
        }
    if (right - left + 1 == SPRITE_W * scale) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < end);
  show_mouse(nullptr);
  set_mouse_sprite(nullptr);
  destroy_bitmap(sprite);
  remove_mouse();
  present_stop();
  EXPECT_EQ(right - left + 1, SPRITE_W * scale) << "on a picture of " << r.w << "x" << r.h;
  EXPECT_EQ(bottom - top + 1, SPRITE_H * scale) << "on a picture of " << r.w << "x" << r.h;
  EXPECT_EQ(left, mx) << "the pointer's tip is not where the real pointer is";
  EXPECT_EQ(top, my);
  EXPECT_TRUE(sw != SETUP.w || sh != SETUP.h || scale == 1);
  EXPECT_TRUE(sw != 1920 || sh != 1080 || scale == 5);
}

// A game that starts in full screen on a deeper desktop makes its pictures in the library's
// default 15/16-bit layout, red and blue the other way round from a 16-bit mode's: a switch to a
// window of the frame's size shows every block in the colour it had. (Run on its own: once a
// 16-bit mode has been set in a process, the library keeps that mode's layout.)
TEST_F(Screens, SwitchToAFrameSizeWindowKeepsTheColours) {
  if (sw <= GAME.w || sh <= GAME.h) GTEST_SKIP() << "needs a screen larger than the game's frame";
  display_options = {0, 0, GAME.w, GAME.h,
                     LOOK_SHARP};  // full screen; the window of the frame's size
  ASSERT_EQ(present_start(setup_for(GAME)), 0) << allegro_error;
  draw_blocks(GAME);
  std::vector<unsigned> want;
  for (int by = 0; by * GAME.block < GAME.h; ++by)
    for (int bx = 0; bx * GAME.block < GAME.w; ++bx)
      want.push_back(expected_colour(GAME, block_colour(GAME, bx, by)));
  present_toggle();
  present_poll();
  present_force();
  const present_state now = present_now();
  ASSERT_TRUE(now.windowed);
  int ox, oy, w, h;
  window_place(&ox, &oy, &w, &h);
  ASSERT_EQ(w, GAME.w);
  ASSERT_EQ(h, GAME.h);
  const present_rect r = now.picture;
  grab g;
  const int middle = GAME.w / GAME.block / 2 + (GAME.h / GAME.block / 2) * (GAME.w / GAME.block);
  const int mx = map_from_frame(GAME.w / 2 + GAME.block / 2, r.x, r.w, GAME.w);
  const int my = map_from_frame(GAME.h / 2 + GAME.block / 2, r.y, r.h, GAME.h);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  do {  // until the middle block shows in its colour, or the bound
    XSync(_xwin.display, False);
    g = grab_root(ox, oy, w, h);
    if (g.w && g.at(mx, my) == want[static_cast<size_t>(middle)]) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < end);
  present_stop();
  ASSERT_GT(g.w, 0) << "nothing grabbed";
  int wrong = 0;
  size_t i = 0;
  for (int by = 0; by * GAME.block < GAME.h; ++by)
    for (int bx = 0; bx * GAME.block < GAME.w; ++bx, ++i) {
      const int x = map_from_frame(bx * GAME.block + GAME.block / 2, r.x, r.w, GAME.w);
      const int y = map_from_frame(by * GAME.block + GAME.block / 2, r.y, r.h, GAME.h);
      if (g.at(x, y) != want[i]) ++wrong;
    }
  EXPECT_EQ(wrong, 0) << "blocks not in their colours after the switch to an 800x600 window";
}

}  // namespace
