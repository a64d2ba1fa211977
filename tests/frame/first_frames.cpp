// Watches a program's first frames: starts it, waits for its window to be mapped and grabs the
// screen as fast as the X server allows until its picture has faded in, then says whether every
// frame before the fade began was black.
// Usage: first_frames SECONDS program [args...]   (status 0: all black until the fade, 1: not,
// 2: the window or the fade never came within SECONDS)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

// What one grabbed frame shows.
struct frame_look {
  bool black;         // every pixel black
  int colours;        // distinct colours, counted up to a small bound
  int brightest;      // largest colour component, 0 to 255
  unsigned long one;  // the colour of the first pixel
};

frame_look look_at(XImage *image) {
  frame_look look = {true, 0, 0, XGetPixel(image, 0, 0)};
  std::set<unsigned long> seen;
  for (int y = 0; y < image->height; y++) {
    for (int x = 0; x < image->width; x++) {
      const unsigned long p = XGetPixel(image, x, y);
      if (p & 0xFFFFFF) look.black = false;
      if (seen.size() < 64) seen.insert(p);
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      look.brightest = std::max(look.brightest, std::max(r, std::max(g, b)));
    }
  }
  look.colours = static_cast<int>(seen.size());
  return look;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: first_frames SECONDS program [args...]\n");
    return 2;
  }
  const double bound = std::atof(argv[1]);
  Display *display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "first_frames: no X display\n");
    return 2;
  }
  const Window root = DefaultRootWindow(display);
  XWindowAttributes root_size;
  XGetWindowAttributes(display, root, &root_size);
  // Subscribed before the program starts, so that its window's mapping cannot be missed.
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);

  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[2], argv + 2);
    std::perror("first_frames: exec");
    _exit(127);
  }
  std::printf("pid %d\n", static_cast<int>(child));
  std::fflush(stdout);
  const clock_type::time_point start = clock_type::now();

  bool mapped = false;
  while (!mapped && seconds_since(start) < bound) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify) mapped = true;
    }
    if (!mapped) usleep(1000);
  }
  if (!mapped) {
    std::printf("the window was not mapped within %.0f s\n", bound);
    return 2;
  }

  // Grabs until a frame shows a picture that is at least half bright, the end of the fade-in.
  int frames = 0, black_frames = 0, status = 2;
  bool fading = false;
  while (seconds_since(start) < bound) {
    XImage *image =
        XGetImage(display, root, 0, 0, root_size.width, root_size.height, AllPlanes, ZPixmap);
    if (!image) break;
    const frame_look look = look_at(image);
    XDestroyImage(image);
    frames++;
    if (!fading) {
      if (look.black) {
        black_frames++;
        continue;
      }
      // A fade frame is the dimmed picture: many colours. One colour over everything is a
      // screen shown before its palette was set.
      if (look.colours < 2) {
        std::printf("frame %d after %d black ones: the whole screen in colour %06lx\n", frames,
                    black_frames, look.one & 0xFFFFFF);
        status = 1;
        break;
      }
      fading = true;
      std::printf("frame %d: the fade starts (%d colours, brightest %d) after %d black frames\n",
                  frames, look.colours, look.brightest, black_frames);
    }
    if (look.brightest >= 128 && look.colours > 8) {
      status = 0;
      break;
    }
  }
  if (status == 2) std::printf("the picture did not fade in within %.0f s\n", bound);
  std::printf("%d frames grabbed\n", frames);
  XCloseDisplay(display);
  return status;
}
