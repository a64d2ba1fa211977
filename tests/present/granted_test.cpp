// The full screen a window manager grants smaller than asked (a title bar kept, as mutter did):
// the test plays a window manager that offers full screen and gives the window 80 rows less than
// the screen; the picture must be laid out in what was granted, whole and centred, never cut.

// GoogleTest first: the X headers define names such as None and Bool that it uses.
#include <gtest/gtest.h>
// clang-format off
#include <allegro.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
// clang-format on

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "present/display_choice.h"
#include "present/present.h"
#include "present/present_geometry.h"

namespace {

constexpr int KEPT_ROWS = 80;  // what the manager keeps for itself

std::atomic<bool> manager_ready{false}, manager_stop{false};
std::atomic<int> full_screen_asked{0};

// A window manager on a connection of its own: announces full screen, maps what asks to be
// mapped and gives every window the screen's width and its height less KEPT_ROWS.
void run_manager(void) {
  Display *d = XOpenDisplay(nullptr);
  if (!d) return;
  const Window root = DefaultRootWindow(d);
  const int sw = DisplayWidth(d, DefaultScreen(d)), sh = DisplayHeight(d, DefaultScreen(d));
  XSelectInput(d, root, SubstructureRedirectMask | SubstructureNotifyMask);
  const Window check = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
  const Atom check_atom = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  XChangeProperty(d, check, check_atom, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char *>(&check), 1);
  XChangeProperty(d, root, check_atom, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char *>(&check), 1);
  const unsigned long supported[] = {XInternAtom(d, "_NET_WM_STATE", False),
                                     XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False)};
  XChangeProperty(d, root, XInternAtom(d, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char *>(supported), 2);
  XSync(d, False);
  manager_ready.store(true);
  while (!manager_stop.load()) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == MapRequest) {
        XMoveResizeWindow(d, e.xmaprequest.window, 0, 0, static_cast<unsigned>(sw),
                          static_cast<unsigned>(sh - KEPT_ROWS));
        XMapWindow(d, e.xmaprequest.window);
      } else if (e.type == ConfigureRequest) {
        XMoveResizeWindow(d, e.xconfigurerequest.window, 0, 0, static_cast<unsigned>(sw),
                          static_cast<unsigned>(sh - KEPT_ROWS));
      } else if (e.type == ClientMessage && e.xclient.data.l[0] == 1) {
        full_screen_asked.fetch_add(1);
      }
    }
    XFlush(d);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  XCloseDisplay(d);
}

TEST(Granted, APictureLaidOutInTheFullScreenGrantedNotInTheScreen) {
  setenv("XDG_CONFIG_HOME", "/nonexistent-vell-test", 1);
  std::thread manager(run_manager);
  const auto ready_by = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!manager_ready.load() && std::chrono::steady_clock::now() < ready_by)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(manager_ready.load()) << "the test's window manager did not start";
  ASSERT_EQ(install_allegro(SYSTEM_AUTODETECT, &errno, atexit), 0) << allegro_error;
  install_timer();
  int sw, sh;
  get_desktop_resolution(&sw, &sh);
  present_setup s = {};
  s.program = "present_test";
  s.frame_w = 800, s.frame_h = 600, s.frame_depth = 16, s.fallback_depth = 15;
  s.minimum_w = 400, s.minimum_h = 300;
  display_options = {0, 0, 0, 0, LOOK_SHARP};
  ASSERT_EQ(present_start(s), 0) << allegro_error;
  // The window manager's size reaches the present at its polls.
  const present_rect granted = picture_rect(LOOK_SHARP, 800, 600, sw, sh - KEPT_ROWS);
  present_state now = present_now();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((now.picture.h != granted.h || full_screen_asked.load() == 0) &&
         std::chrono::steady_clock::now() < end) {
    present_poll();
    rest(10);
    now = present_now();
  }
  EXPECT_FALSE(now.windowed);
  EXPECT_EQ(now.real_screen->w, sw) << "the full screen is asked at the screen's size";
  EXPECT_EQ(now.real_screen->h, sh);
  EXPECT_EQ(now.picture.x, granted.x);
  EXPECT_EQ(now.picture.y, granted.y);
  EXPECT_EQ(now.picture.w, granted.w);
  EXPECT_EQ(now.picture.h, granted.h);
  EXPECT_LE(now.picture.y + now.picture.h, sh - KEPT_ROWS) << "the picture is cut";
  EXPECT_GE(full_screen_asked.load(), 1) << "the window was not asked into full screen";
  present_stop();
  manager_stop.store(true);
  manager.join();
}

}  // namespace
