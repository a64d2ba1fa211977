// The picture on the real X server while only the changed rectangles are made and sent: over a
// recorded game played with the built datafile, at the screen this test runs on and in every look,
// the X server's pixels after each run of frames are those a whole present of the same frame
// shows, and the program's screen holds the frame presented; and with the pointer shown and moved
// by real input, after every frame.

// GoogleTest first: the X headers define names such as None and Bool that it uses.
#include <gtest/gtest.h>
// clang-format off
#include <allegro.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bitmap_font.h"
#include "game_loop.h"
#include "play_rules.h"
#include "present/display_choice.h"
#include "present/present.h"
#include "replay.h"
#include "startup.h"

namespace {

Display *x_display;

// The X server's picture: the whole root window.
std::vector<unsigned> grab_screen(void) {
  int w, h;
  get_desktop_resolution(&w, &h);
  std::vector<unsigned> pixels;
  XSync(x_display, False);
  XImage *image = XGetImage(x_display, DefaultRootWindow(x_display), 0, 0, static_cast<unsigned>(w),
                            static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (!image) return pixels;
  pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
          static_cast<unsigned>(XGetPixel(image, x, y)) & 0xffffff;
  XDestroyImage(image);
  return pixels;
}

// What the present last handed to the X server, once the server has it: the library sends it on
// a connection of its own, so the grab is taken again (bounded) until two in a row agree.
std::vector<unsigned> settled_screen(void) {
  std::vector<unsigned> last = grab_screen();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::vector<unsigned> again = grab_screen();
    if (again == last) break;
    last.swap(again);
  }
  return last;
}

// Where two grabs of the screen differ: the count, and the first such pixel in *at.
int differing(const std::vector<unsigned> &a, const std::vector<unsigned> &b, std::string *at) {
  int w, h;
  get_desktop_resolution(&w, &h);
  if (a.size() != b.size()) return -1;
  int count = 0;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && count++ == 0)
      *at = std::to_string(i % static_cast<size_t>(w)) + "," +
            std::to_string(i / static_cast<size_t>(w));
  return count;
}

// The recorded game's mouse x for each step.
std::vector<int> recorded_steps(uint64_t *seed) {
  recording rec;
  std::string error;
  if (!load_recording(REPLAY_DIR "/perfect.rec", &rec, &error)) return {};
  *seed = rec.seed;
  return rec.mouse_x;
}

class ChangedPicture : public ::testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() {
    setenv("XDG_CONFIG_HOME", "/nonexistent-vell-test", 1);
    ASSERT_EQ(install_allegro(SYSTEM_AUTODETECT, &errno, atexit), 0) << allegro_error;
    install_keyboard();
    install_timer();
    x_display = XOpenDisplay(nullptr);
    ASSERT_NE(x_display, nullptr);
  }
  void SetUp() override {
    display_options = {0, 0, 0, 0, GetParam()};
    present_setup s = game_present_setup();
    s.announce = false;
    s.choice_file = nullptr;
    ASSERT_EQ(present_start(s), 0) << allegro_error;
    if (!game_data) game_data = load_datafile(VELL_DATAFILE);
    ASSERT_NE(game_data, nullptr) << "the built vellres/vell.dat";
    init_game_font();
    game_font.visible = -1;
    if (!back_buffer) back_buffer = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
    steps = recorded_steps(&seed);
    ASSERT_GT(steps.size(), 400u);
    seed_random(&play, seed);
    begin_game(&play);
    const present_state now = present_now();
    int w, h;
    get_desktop_resolution(&w, &h);
    name = std::string(LOOK_NAMES[GetParam()]) + " " + std::to_string(now.picture.w) + "x" +
           std::to_string(now.picture.h) + " on " + std::to_string(w) + "x" + std::to_string(h);
  }
  void TearDown() override { present_stop(); }

  // The next step of the recorded game, drawn and presented as the game loop does.
  void play_frame(size_t step) {
    if (play.tries < 1) begin_game(&play);
    game_step(&play, steps[step % steps.size()]);
    draw_play_frame(&play);
    present_blit(back_buffer);
  }

  // The program's `screen` holds the frame presented last, though only what changed was copied.
  void expect_screen_is_back_buffer(const std::string &when) {
    const size_t row = static_cast<size_t>(SCREEN_WIDTH) *
                       static_cast<size_t>(bitmap_color_depth(back_buffer) / 8);
    int rows = 0;
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
      rows += std::memcmp(screen->line[y], back_buffer->line[y], row) != 0;
    EXPECT_EQ(rows, 0) << name << ", " << when << ": rows of screen unlike the frame presented";
  }

  // The X server's picture now against the one a whole present of the same frame shows.
  void expect_whole_present(const std::string &when) {
    const std::vector<unsigned> changed = settled_screen();
    present_force();
    const std::vector<unsigned> whole = settled_screen();
    std::string at;
    EXPECT_EQ(differing(changed, whole, &at), 0) << name << ", " << when << ": first at " << at;
  }

  play_state play = {};
  uint64_t seed = 0;
  std::vector<int> steps;
  std::string name;
};

// Objects launched, flying, bouncing and lost over 600 steps; checked after every run of frames,
// so that a stale pixel left by any frame of the run shows.
TEST_P(ChangedPicture, EveryRunOfFramesShowsTheWholePresentsPicture) {
  for (size_t step = 0; step < 600; ++step) {
    play_frame(step);
    if (step % 40 != 39) continue;
    expect_screen_is_back_buffer("step " + std::to_string(step + 1));
    expect_whole_present("step " + std::to_string(step + 1));
    if (HasFailure()) return;
  }
}

// The pointer shown on the picture and moved by the X server's pointer, its old place mended.
TEST_P(ChangedPicture, ThePointerMovedOverChangingFramesLeavesNoTrace) {
  install_mouse();
  show_mouse(screen);
  int w, h;
  get_desktop_resolution(&w, &h);
  for (size_t step = 0; step < 24; ++step) {
    const int x = static_cast<int>((step * 97) % static_cast<size_t>(w));
    const int y = static_cast<int>((step * 61) % static_cast<size_t>(h));
    XWarpPointer(x_display, None, DefaultRootWindow(x_display), 0, 0, 0, 0, x, y);
    XSync(x_display, False);
    // Until the library has the move (bounded): the frame is presented with the pointer there.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((mouse_x != x || mouse_y != y) && std::chrono::steady_clock::now() < end) {
      poll_mouse();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    play_frame(step);
    expect_whole_present("pointer at " + std::to_string(x) + "," + std::to_string(y));
    if (HasFailure()) break;
  }
  show_mouse(nullptr);
  remove_mouse();
}

INSTANTIATE_TEST_SUITE_P(Looks, ChangedPicture,
                         ::testing::Values(LOOK_SHARP, LOOK_INTEGER, LOOK_SMOOTH),
                         [](const ::testing::TestParamInfo<int> &look) {
                           return std::string(LOOK_NAMES[look.param]);
                         });

}  // namespace
