// Start-up of the library and the display, the game's datafile, its log file and shutdown.
#include "startup.h"

#include <X11/XKBlib.h>
#include <allegro.h>
#include <xalleg.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "bitmap_font.h"
#include "close_request.h"
#include "command_line.h"
#include "datafile_check.h"
#include "library_files.h"
#include "loop_wait.h"
#include "play_rules.h"
#include "present/present.h"
#include "screen_note.h"
#include "settings_check.h"
#include "window_focus.h"
#include "window_identity.h"

BITMAP *back_buffer;
int game_state;
std::atomic<int> logic_ticks{0};

namespace {

// The kind of each object the game uses, by position, as the pre-load check takes them.
constexpr std::array<int, DAT_COUNT> data_kinds() {
  std::array<int, DAT_COUNT> kinds{};
  for (int i = 0; i < DAT_COUNT; ++i) kinds[i] = DATA_OBJECTS[i].kind;
  return kinds;
}
constexpr std::array<int, DAT_COUNT> DATA_KINDS = data_kinds();

// Why vellres/vell.dat was last refused.
char data_problem[128];

// True when the datafile holds the fourteen objects in the expected kinds; any other file would
// make the game read a sample as a bitmap.
bool has_game_layout(const DATAFILE *data) {
  for (int i = 0; i < DAT_COUNT; ++i)
    if (data[i].type == DAT_END || data[i].type != DATA_OBJECTS[i].kind) return false;
  return true;
}

// The window's marks and the focus watch, again after every mode set.
void mark_game_window(void) {
  show_window_identity("Vell", GAME_WINDOW_ICON);
  watch_window_focus();
}

// The X server repeats a held key as a release and a press; the library drops such a pair only
// when both have reached it already, so on a loaded machine a held key was seen released and
// pressed again (and ended the intro screen after the one it ended). Asked to, the server repeats
// it with presses alone, which the library and the game take as the key still held.
void repeat_held_keys_as_presses(void) {
  if (!_xwin.display) return;
  XLOCK();
  XkbSetDetectableAutoRepeat(_xwin.display, True, nullptr);
  XUNLOCK();
}

// Without any screen the status is -1.
void set_game_mode(void) {
  if (present_start(game_present_setup()) != 0) std::exit(-1);
}

}  // namespace

// The game's objects in their places; bitmaps no larger than the screen.
const datafile_rules GAME_DATA_RULES = {DATA_KINDS.data(), DAT_COUNT, SCREEN_WIDTH,
                                        SCREEN_HEIGHT,     true,      DATAFILE_SIZE_CAP};

present_setup game_present_setup(void) {
  present_setup screen_setup = {};
  screen_setup.program = "vell";
  screen_setup.announce = true;
  screen_setup.choice_file = "display.cfg";
  screen_setup.frame_w = SCREEN_WIDTH;
  screen_setup.frame_h = SCREEN_HEIGHT;
  screen_setup.frame_depth = 16;
  screen_setup.fallback_depth = 15;
  screen_setup.minimum_w = SCREEN_WIDTH / 2;
  screen_setup.minimum_h = SCREEN_HEIGHT / 2;
  screen_setup.after_mode = mark_game_window;
  screen_setup.window_stepped = note_window_size;
  return screen_setup;
}

void log_line(const char *message) {
  FILE *log = std::fopen("log.txt", "ab");
  if (!log) return;
  std::fputs(message, log);
  std::fputs("\r\n", log);
  std::fclose(log);
}

void tick_handler(void) {
  logic_ticks.fetch_add(1);
  wake_loop();  // a loop asleep on a still screen looks again
}

void init_system(void) {
  if (check_startup_settings("vell", nullptr) || hand_over_library_files("vell")) std::exit(1);
  // Without a display the library cannot start, and every later library call would crash.
  name_window_class("vell");
  if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0) {
    std::fprintf(stderr, "vell: the Allegro library cannot start; vell needs an X display.\n");
    std::exit(-1);
  }
  load_library_texts();

  watch_close_requests();
  set_game_mode();
  mark_game_window();
  set_color_conversion(COLORCONV_TOTAL);

  back_buffer = create_bitmap(SCREEN_W, SCREEN_H);
  clear_to_color(back_buffer, makecol(0, 0, 0));

  install_keyboard();
  repeat_held_keys_as_presses();
  install_mouse();
  install_timer();
  install_int_ex(tick_handler, BPS_TO_TIMER(TICKS_PER_SECOND));

  // A second install answers 0 at once when the mouse driver is in place, negative without a mouse.
  const bool has_mouse = install_mouse() >= 0;
  if (!has_mouse) {
    textout_centre_ex(screen, font, "No mouse detected, but you need one!", SCREEN_W / 2,
                      SCREEN_H / 2, makecol(255, 255, 255), -1);
    present_show();
    readkey();
    game_state = STATE_QUIT;
  }

  hand_over_named_patches("vell");
  install_sound(DIGI_AUTODETECT, MIDI_AUTODETECT, nullptr);

  if (has_mouse) game_state = STATE_TITLE;
}

bool game_data_loadable(void) {
  int open_error = 0;
  const int verdict = check_datafile(GAME_DATA_PATH, GAME_DATA_RULES, &open_error);
  if (verdict == DATAFILE_LOADABLE) return true;
  std::snprintf(data_problem, sizeof data_problem, "%s", datafile_problem(verdict, open_error));
  return false;
}

const char *game_data_problem(void) {
  return data_problem;
}

int load_game_data(play_state *play) {
  game_data =
      load_checked_datafile(GAME_DATA_PATH, GAME_DATA_RULES, data_problem, sizeof data_problem);
  if (game_data && !has_game_layout(game_data)) {
    unload_datafile(game_data);
    game_data = nullptr;
    std::snprintf(data_problem, sizeof data_problem, "its objects are not the game's");
  }
  if (!game_data) {
    log_line("Not dat file.");
    return -1;
  }
  reset_bouncers(play);
  init_game_font();
  return 0;
}

void shutdown_game(void) {
  unload_datafile(game_data);
  game_data = nullptr;
  destroy_bitmap(back_buffer);
  back_buffer = nullptr;
}
