// Full screen asked of the window manager, on a real X server: the support check against a
// manager the test plays itself (its check window and list, each broken in turn), the state a
// window carries into its map, the request a mapped window sends, and a real window manager
// (openbox) granting and taking back the full screen.

// GoogleTest first: the X headers define names such as None and Bool that it uses.
#include <gtest/gtest.h>
// clang-format off
#include "present/wm_full_screen.h"
#include <X11/Xatom.h>
// clang-format on

#include <chrono>
#include <thread>
#include <vector>

namespace {

Atom atom(Display *d, const char *name) {
  return XInternAtom(d, name, False);
}

std::vector<unsigned long> atoms_of(Display *d, Window w, const char *property) {
  std::vector<unsigned long> values;
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char *data = nullptr;
  if (XGetWindowProperty(d, w, atom(d, property), 0, 64, False, XA_ATOM, &type, &format, &count,
                         &after, &data) == Success &&
      data) {
    const unsigned long *items = reinterpret_cast<const unsigned long *>(data);
    values.assign(items, items + count);
  }
  if (data) XFree(data);
  return values;
}

class Display_ : public ::testing::Test {
 protected:
  void SetUp() override {
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X display";
    root = DefaultRootWindow(display);
  }
  void TearDown() override {
    if (display) XCloseDisplay(display);
  }
  Window plain_window() { return XCreateSimpleWindow(display, root, 0, 0, 200, 100, 0, 0, 0); }
  Display *display = nullptr;
  Window root = None;
};

// The parts of a manager's announcement, each of which can be left out or made wrong.
struct announcement {
  const char *what;
  bool root_names_check;
  bool check_names_itself;  // else it names the root
  bool check_window_alive;
  bool lists_state;
  bool lists_fullscreen;
  bool grants;
};

const announcement ANNOUNCEMENTS[] = {
    {"a whole announcement",                   true,  true,  true,  true,  true,  true },
    {"no check window on the root",            false, true,  true,  true,  true,  false},
    {"a check window that names another",      true,  false, true,  true,  true,  false},
    {"a check window left by a manager gone",  true,  true,  false, true,  true,  false},
    {"full screen missing from the list",      true,  true,  true,  true,  false, false},
    {"the window state missing from the list", true,  true,  true,  false, true,  false},
};

using WmFullScreen = Display_;

TEST_F(WmFullScreen, ABareServerGrantsNone) {
  EXPECT_FALSE(wm_grants_full_screen(display));
}

TEST_F(WmFullScreen, OnlyAWholeAnnouncementOfALiveManagerCounts) {
  const Atom check = atom(display, "_NET_SUPPORTING_WM_CHECK");
  const Atom supported = atom(display, "_NET_SUPPORTED");
  for (const announcement &a : ANNOUNCEMENTS) {
    SCOPED_TRACE(a.what);
    const Window w = plain_window();
    const unsigned long self = a.check_names_itself ? w : root;
    XChangeProperty(display, w, check, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&self), 1);
    std::vector<unsigned long> list = {atom(display, "_NET_ACTIVE_WINDOW")};
    if (a.lists_state) list.push_back(atom(display, "_NET_WM_STATE"));
    if (a.lists_fullscreen) list.push_back(atom(display, "_NET_WM_STATE_FULLSCREEN"));
    XChangeProperty(display, root, supported, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(list.data()),
                    static_cast<int>(list.size()));
    const unsigned long named = w;
    if (a.root_names_check)
      XChangeProperty(display, root, check, XA_WINDOW, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char *>(&named), 1);
    else
      XDeleteProperty(display, root, check);
    if (!a.check_window_alive) XDestroyWindow(display, w);
    XSync(display, False);
    EXPECT_EQ(wm_grants_full_screen(display), a.grants);
    XDeleteProperty(display, root, check);
    XDeleteProperty(display, root, supported);
    if (a.check_window_alive) XDestroyWindow(display, w);
    XSync(display, False);
  }
}

TEST_F(WmFullScreen, TheStateBeforeTheMapKeepsTheWindowsOtherStates) {
  const Window w = plain_window();
  const unsigned long above = atom(display, "_NET_WM_STATE_ABOVE");
  const unsigned long full = atom(display, "_NET_WM_STATE_FULLSCREEN");
  XChangeProperty(display, w, atom(display, "_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char *>(&above), 1);
  EXPECT_FALSE(window_full_screen(display, w));
  ask_full_screen_at_map(display, w, true);
  ask_full_screen_at_map(display, w, true);  // asked twice, listed once
  EXPECT_EQ(atoms_of(display, w, "_NET_WM_STATE"), (std::vector<unsigned long>{above, full}));
  EXPECT_TRUE(window_full_screen(display, w));
  ask_full_screen_at_map(display, w, false);
  EXPECT_EQ(atoms_of(display, w, "_NET_WM_STATE"), (std::vector<unsigned long>{above}));
  EXPECT_FALSE(window_full_screen(display, w));
}

// The test is the window manager: it takes the root's redirect, as one does, and reads what
// the window sends.
TEST_F(WmFullScreen, AShownWindowAsksTheManagerOnTheRoot) {
  Display *manager = XOpenDisplay(nullptr);
  ASSERT_NE(manager, nullptr);
  XSelectInput(manager, DefaultRootWindow(manager), SubstructureRedirectMask);
  XSync(manager, False);
  const Window w = plain_window();
  for (bool full : {true, false}) {
    SCOPED_TRACE(full ? "add" : "remove");
    ask_full_screen(display, w, full);
    XFlush(display);
    XEvent event;
    XNextEvent(manager, &event);  // blocks until the message comes: nothing else is redirected
    ASSERT_EQ(event.type, ClientMessage);
    EXPECT_EQ(event.xclient.window, w);
    EXPECT_EQ(event.xclient.message_type, atom(manager, "_NET_WM_STATE"));
    EXPECT_EQ(event.xclient.format, 32);
    EXPECT_EQ(event.xclient.data.l[0], full ? 1 : 0);
    EXPECT_EQ(static_cast<Atom>(event.xclient.data.l[1]),
              atom(manager, "_NET_WM_STATE_FULLSCREEN"));
    EXPECT_EQ(event.xclient.data.l[2], 0);
    EXPECT_EQ(event.xclient.data.l[3], 1);
  }
  XCloseDisplay(manager);
}

// Under a real window manager (the test runs under with_openbox.sh).
using WmFullScreenManaged = Display_;

struct granted {
  int w, h;
  bool full;
};

granted granted_now(Display *d, Window w) {
  XWindowAttributes a;
  XGetWindowAttributes(d, w, &a);
  return {a.width, a.height, window_full_screen(d, w)};
}

// Polls, bounded, until the window's size and state are those wanted; the last seen.
granted wait_for(Display *d, Window w, bool full, int width, int height) {
  granted now{};
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  do {
    XSync(d, False);
    now = granted_now(d, w);
    if (now.full == full && (now.w == width) == (width > 0) && (now.h == height) == (height > 0))
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < end);
  return now;
}

TEST_F(WmFullScreenManaged, TheManagerGrantsTheScreenAndGivesItBack) {
  ASSERT_TRUE(wm_grants_full_screen(display));
  const int sw = DisplayWidth(display, DefaultScreen(display));
  const int sh = DisplayHeight(display, DefaultScreen(display));
  const Window w = plain_window();
  ask_full_screen_at_map(display, w, true);
  XMapWindow(display, w);
  granted g = wait_for(display, w, true, sw, sh);
  EXPECT_TRUE(g.full);
  EXPECT_EQ(g.w, sw);
  EXPECT_EQ(g.h, sh);
  ask_full_screen(display, w, false);
  g = wait_for(display, w, false, 200, 100);
  EXPECT_FALSE(g.full);
  EXPECT_EQ(g.w, 200);
  EXPECT_EQ(g.h, 100);
  ask_full_screen(display, w, true);
  g = wait_for(display, w, true, sw, sh);
  EXPECT_TRUE(g.full);
  EXPECT_EQ(g.w, sw);
  EXPECT_EQ(g.h, sh);
}

}  // namespace
