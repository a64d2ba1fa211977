// The intro: the game's logo, the compiler credits and the library credits with its animation.
#include "intro.h"

#include <allegro.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "close_request.h"
#include "input_file.h"
#include "joystick_play.h"
#include "present/present.h"
#include "message_text.h"

namespace {

struct credit_line {
  int x;
  int y;
  const char *text;
};

// Each block ends near x = 733: 8 pixels a character in the library's font.
const credit_line COMPILER_CREDITS[] = {
    {596, 520, "This Game is made"   },
    {580, 530, "with, but in no way" },
    {605, 540, "endorsed by, the"    },
    {572, 550, "excellent free C++17"},
    {588, 560, "compiler-GCC (GNU)"  },
    {597, 570, "www.gnu.org/s/gcc"   },
};

const credit_line LIBRARY_CREDITS[] = {
    {596, 520, "This Game is made"  },
    {580, 530, "with, but in no way"},
    {605, 540, "endorsed by, the"   },
    {589, 550, "excellent game lib" },
    {677, 560, "ALLEGRO"            },
    {630, 570, "liballeg.org/"      },
};

void draw_credits(const credit_line (&lines)[6]) {
  for (const credit_line &line : lines)
    textout_ex(screen, font, line.text, line.x, line.y, makecol(255, 255, 255), -1);
}

// Copies the whole bitmap centred on (400, 300); a half pixel goes to the even neighbour. A logo
// that could not be loaded leaves the screen as it is.
void blit_centred(BITMAP *logo) {
  if (!logo) return;
  blit(logo, screen, 0, 0, static_cast<int>(std::lrint(400 - logo->w / 2.0)),
       static_cast<int>(std::lrint(300 - logo->h / 2.0)), logo->w, logo->h);
}

// Opens an intro file for the library, which opens files by name and would wait for ever on a
// FIFO: the descriptor of a regular file of at most INTRO_FILE_CAP bytes, or -1 after one line
// on stderr that names the file and the problem. The screen then goes without it.
int open_intro_file(const char *path) {
  const int fd = open_input_file(path, INTRO_FILE_CAP, 0);
  if (fd >= 0) return fd;
  std::fprintf(stderr, "vell: %s: %s; shown without it\n", escaped_name(path).c_str(),
               input_error_text(-fd, INTRO_FILE_CAP));
  return -1;
}

// The picture at path, loaded by the library from the very file checked; nullptr when it cannot
// be, told on stderr.
BITMAP *load_intro_picture(const char *path) {
  const int fd = open_intro_file(path);
  if (fd < 0) return nullptr;
  BITMAP *picture = load_bmp(name_of_descriptor(fd).text, nullptr);
  close(fd);
  if (!picture)
    std::fprintf(stderr, "vell: %s: not a picture the library can read; shown without it\n",
                 escaped_name(path).c_str());
  return picture;
}

// A key, mouse button or pad button pressed since the current screen began ends it. The library's
// input thread reports every press and release; a key already down when the screen began (the one
// that ended the screen before, still held) counts only once it has been released and pressed
// again.
std::atomic<bool> skip_pressed;
char keys_down[KEY_MAX];

void note_key(int scancode) {
  const int code = scancode & 0x7f;
  if (code >= KEY_MAX) return;
  if (scancode & 0x80) {
    keys_down[code] = 0;
    return;
  }
  if (!keys_down[code]) skip_pressed.store(true);
  keys_down[code] = 1;
}

void note_mouse(int flags) {
  if (flags & (MOUSE_FLAG_LEFT_DOWN | MOUSE_FLAG_RIGHT_DOWN | MOUSE_FLAG_MIDDLE_DOWN))
    skip_pressed.store(true);
}

void begin_screen(void) {
  keyboard_lowlevel_callback = nullptr;
  mouse_callback = nullptr;
  for (int code = 0; code < KEY_MAX; code++) keys_down[code] = key[code] ? 1 : 0;
  skip_pressed.store(false);
  keyboard_lowlevel_callback = note_key;
  mouse_callback = note_mouse;
  take_held_joystick();
}

void end_screen(void) {
  keyboard_lowlevel_callback = nullptr;
  mouse_callback = nullptr;
}

// A pad's button counts as a key: the joystick is polled here, on the main thread.
bool screen_ended(void) {
  if (poll_joystick_actions().any) skip_pressed.store(true);
  return close_requested() || skip_pressed.load();
}

// Waits the given time, or less once a key or button is pressed or the window is asked to close.
void wait_unless_ended(int milliseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!screen_ended() && std::chrono::steady_clock::now() < end) {
    present_show();
    rest(5);
  }
}

// Stops the animation on the same press or close request; called once a frame.
int stop_when_ended(void) {
  present_show();
  return screen_ended() ? 1 : 0;
}

}  // namespace

void show_logo_screen(void) {
  begin_screen();
  BITMAP *logo = load_intro_picture("vellres/logo2.bmp");
  blit_centred(logo);
  wait_unless_ended(5000);
  if (logo) destroy_bitmap(logo);
  end_screen();
}

void show_compiler_credits(void) {
  begin_screen();
  BITMAP *logo = load_intro_picture("vellres/trellogo.bmp");
  clear_to_color(screen, makecol(0, 0, 0));
  blit_centred(logo);
  draw_credits(COMPILER_CREDITS);
  wait_unless_ended(5000);
  if (logo) destroy_bitmap(logo);
  end_screen();
}

void show_library_credits(void) {
  begin_screen();
  clear_to_color(screen, makecol(0, 0, 0));
  BITMAP *area = create_sub_bitmap(screen, 240, 180, 320, 240);
  draw_credits(LIBRARY_CREDITS);
  const int fd = open_intro_file("vellres/allegro.fli");
  if (fd >= 0) {
    if (play_fli(name_of_descriptor(fd).text, area, FALSE, stop_when_ended) == FLI_ERROR)
      std::fprintf(stderr, "vell: vellres/allegro.fli: not an animation the library can play\n");
    close(fd);
  }
  wait_unless_ended(2000);
  destroy_bitmap(area);
  end_screen();
}
