// The intro screens on a real screen with real input: centring of the logo, a key or a click ends
// a screen at once, without input every screen keeps its own time, and intro files that are FIFOs
// or too large are passed over with one line each.
#include "intro.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "close_request.h"
#include "startup.h"
#include "support/scratch_folder.h"

namespace {

using clock_type = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The animation the build makes: 42 frames of 5/70 s.
constexpr int FLI_FRAMES = 42;
constexpr int FLI_MS = FLI_FRAMES * 5 * 1000 / 70;

long long ms_between(clock_type::time_point from, clock_type::time_point to) {
  return std::chrono::duration_cast<milliseconds>(to - from).count();
}

// Runs an xdotool command line; the X server is the test's private one.
void xdotool(const std::string &words) {
  ASSERT_EQ(std::system(("xdotool " + words).c_str()), 0) << words;
}

// Polls with a bound until the library has seen what the condition asks for.
template <typename F>
bool seen_within(int ms, F condition) {
  const auto end = clock_type::now() + milliseconds(ms);
  while (!condition()) {
    if (clock_type::now() > end) return false;
    std::this_thread::sleep_for(milliseconds(2));
  }
  return true;
}

class Intro : public ::testing::Test {
 protected:
  // The game's start-up once, in a scratch folder whose vellres/ is the built one.
  static void SetUpTestSuite() {
    init_system();
    folder = std::make_unique<scratch_folder>("vell-intro");
    ASSERT_EQ(folder->enter(), 0);
    ASSERT_EQ(mkdir("vellres", 0755), 0);
    for (const char *name : {"logo2.bmp", "trellogo.bmp", "allegro.fli"})
      std::filesystem::copy_file(std::string(BUILT_GAME_DIR) + "/vellres/" + name,
                                 std::string("vellres/") + name);
    xdotool("mousemove 400 300");  // the keyboard goes to the window under the pointer
  }
  static void TearDownTestSuite() { folder.reset(); }
  static std::unique_ptr<scratch_folder> folder;
};
std::unique_ptr<scratch_folder> Intro::folder;

struct intro_screen {
  const char *name;
  void (*show)(void);
  int own_ms;         // how long it shows without input
  const char *press;  // the input made 1 s into the screen
  const char *release;
  int (*seen)(void);  // whether the library has seen the input
};

const intro_screen SCREENS[] = {
    {"logo, Space",             show_logo_screen,      5000,          "keydown space",  "keyup space",
     [] { return static_cast<int>(key[KEY_SPACE]); }                                                                                                  },
    {"compiler credits, click", show_compiler_credits, 5000,          "mousedown 1",    "mouseup 1",
     [] { return mouse_b & 1; }                                                                                                                       },
    {"library credits, Return", show_library_credits,  FLI_MS + 2000, "keydown Return",
     "keyup Return",                                                                                   [] { return static_cast<int>(key[KEY_ENTER]); }},
};

TEST_F(Intro, AKeyOrAClickOneSecondInEndsEachScreenAtOnce) {
  for (const intro_screen &s : SCREENS) {
    SCOPED_TRACE(s.name);
    const auto start = clock_type::now();
    clock_type::time_point pressed_at{}, seen_at{};
    int frame_when_seen = -1;
    bool seen = false;
    std::thread input([&] {
      std::this_thread::sleep_until(start + milliseconds(1000));
      pressed_at = clock_type::now();
      xdotool(s.press);
      seen = seen_within(5000, s.seen);
      seen_at = clock_type::now();
      frame_when_seen = fli_frame;
      std::this_thread::sleep_for(milliseconds(150));  // held, as a person presses
      xdotool(s.release);
    });
    s.show();
    const auto ended = clock_type::now();
    input.join();
    ASSERT_TRUE(seen) << "the library never saw the input";
    // It ended because of the input: not before the input was made, and before its own time was
    // over, when it would have ended by itself. (On a loaded machine the input can come seconds
    // late; it still ends the screen.)
    EXPECT_GE(ms_between(pressed_at, ended), 0);
    EXPECT_LT(ms_between(start, ended), s.own_ms);
    if (s.show == show_library_credits) {
      // The animation stopped on the frame it showed when the key came, or the next one.
      EXPECT_GE(frame_when_seen, 1);
      EXPECT_LE(fli_frame, frame_when_seen + 1);
    }
    std::printf("%s: ended %lld ms after the library saw the input\n", s.name,
                ms_between(seen_at, ended));
    ASSERT_TRUE(seen_within(5000, [&] { return !s.seen(); }));
  }
}

TEST_F(Intro, WithoutInputEveryScreenKeepsItsTime) {
  for (const intro_screen &s : SCREENS) {
    SCOPED_TRACE(s.name);
    const auto start = clock_type::now();
    s.show();
    // The animation's frames are paced by the library's timer, which may round each frame down by
    // a fraction of a millisecond.
    EXPECT_GE(ms_between(start, clock_type::now()), s.own_ms - 50);
    if (s.show == show_library_credits) {
      EXPECT_EQ(fli_frame, FLI_FRAMES);
    }
  }
}

// A key held from the screen before (the press that ended it) does not end the next one.
TEST_F(Intro, AKeyHeldFromTheScreenBeforeDoesNotEndTheNext) {
  xdotool("keydown p");
  ASSERT_TRUE(seen_within(5000, [] { return key[KEY_P] != 0; }));
  const auto start = clock_type::now();
  show_logo_screen();
  const long long shown = ms_between(start, clock_type::now());
  xdotool("keyup p");
  EXPECT_GE(shown, 5000);
}

TEST_F(Intro, OddSizedLogoIsCentredWithHalvesToEven) {
  // 301 x 151: 400 - 150.5 and 300 - 75.5 are halves, which go to 250 and 224.
  BITMAP *logo = create_bitmap(301, 151);
  const int colour = makecol(240, 200, 40);
  clear_to_color(logo, colour);
  ASSERT_EQ(save_bitmap("vellres/logo2.bmp", logo, nullptr), 0);
  destroy_bitmap(logo);
  clear_to_color(screen, makecol(0, 0, 0));

  // A click ends the screen at once and leaves what it drew; one made before the screen began
  // does not count, so clicks come until it has ended.
  std::atomic<bool> ended{false};
  std::thread input([&] {
    while (!ended.load()) {
      xdotool("click 1");
      std::this_thread::sleep_for(milliseconds(200));
    }
  });
  show_logo_screen();
  ended.store(true);
  input.join();

  const int black = makecol(0, 0, 0);
  EXPECT_EQ(getpixel(screen, 250, 224), colour);
  EXPECT_EQ(getpixel(screen, 550, 374), colour);
  EXPECT_EQ(getpixel(screen, 249, 224), black);
  EXPECT_EQ(getpixel(screen, 250, 223), black);
  EXPECT_EQ(getpixel(screen, 551, 374), black);
  EXPECT_EQ(getpixel(screen, 550, 375), black);
}

// In a child process of its own: the library's loaders would wait for ever on a FIFO, which the
// alarm ends. A close request makes each screen's wait end at once once its file is dealt with.
TEST(IntroDeathTest, FifosAndOversizedFilesArePassedOverWithOneLineEach) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  scratch_folder folder("vell-intro");
  ASSERT_EQ(folder.enter(), 0);
  ASSERT_EQ(mkdir("vellres", 0755), 0);
  ASSERT_EQ(mkfifo("vellres/logo2.bmp", 0644), 0);
  std::ofstream("vellres/trellogo.bmp").close();
  std::filesystem::resize_file("vellres/trellogo.bmp", INTRO_FILE_CAP + 1);
  ASSERT_EQ(mkfifo("vellres/allegro.fli", 0644), 0);
  EXPECT_EXIT(
      {
        alarm(20);
        init_system();
        request_close();
        show_logo_screen();
        show_compiler_credits();
        show_library_credits();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "vell: vellres/logo2.bmp: not a regular file; shown without it\n"
      "vell: vellres/trellogo.bmp: larger than 64 MB; shown without it\n"
      "vell: vellres/allegro.fli: not a regular file; shown without it\n");
}

}  // namespace
