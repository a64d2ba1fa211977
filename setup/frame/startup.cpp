// Start-up, main loop and teardown of the setup utility, and the settings buffers it owns.
#include "frame/startup.h"

#include <allegro.h>
#include <errno.h>
#include <stdlib.h>

#include <string>

#include "close_request.h"
#include "data/setup_data.h"
#include "frame/dialog_stack.h"
#include "frame/dialog_text.h"
#include "frame/first_frame.h"
#include "frame/help_line.h"
#include "frame/main_menu.h"
#include "settings/settings_write.h"
#include "input/joystick_page.h"
#include "input/locale_page.h"
#include "input/mouse_page.h"
#include "settings_check.h"
#include "sound/driver_dialog.h"
#include "sound/param_dialog.h"
#include "sound/sound_params.h"
#include "sound/sound_test.h"
#include "window_identity.h"

char keyboard_setting[256];
char language_setting[256];
char back_text[256] = "Go back to the previous menu";

// Blank means empty or white space only, tested byte by byte.
static bool is_blank(const char *text) {
  for (const char *p = text; *p; p++)
    if (!uisspace(static_cast<signed char>(*p))) return false;
  return true;
}

// Copies a "system" setting into its buffer, cut to whole characters, or the fallback when blank.
static void load_system_setting(char *buffer, int size, const char *ascii_key,
                                const char *ascii_fallback) {
  char section[32], key_name[32], fallback[32];
  ustrzcpy(buffer, size,
           get_config_string(uconvert_ascii("system", section), uconvert_ascii(ascii_key, key_name),
                             empty_string));
  if (is_blank(buffer)) ustrzcpy(buffer, size, uconvert_ascii(ascii_fallback, fallback));
}

void load_settings(void) {
  // Read without blocking and without following into anything but a regular file; what cannot
  // be read loads as an empty configuration.
  settings_target target;
  std::string text;
  read_settings_target("allegro.cfg", &target, &text);
  set_config_data(text.data(), static_cast<int>(text.size()));
  convert_sound_params(sound_params);
  load_sound_params();
  load_system_setting(keyboard_setting, sizeof keyboard_setting, "keyboard", "us");
  load_system_setting(language_setting, sizeof language_setting, "language", "en");
  build_driver_choices();
  // The file was only read, so dropping it writes nothing; from here on the library works on
  // a configuration in memory that has only the sound section.
  set_config_data(empty_string, 0);
  write_sound_params(0);
  mark_present_drivers();
}

static void show_failure(const char *ascii_format, const char *detail) {
  char format[128];
  set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
  allegro_message(uconvert_ascii(ascii_format, format), detail);
}

static void show_no_memory(const char *ascii_purpose) {
  char purpose[128];
  show_failure("Not enough memory\n%s\n", uconvert_ascii(ascii_purpose, purpose));
}

void stop_for_memory(const char *ascii_purpose) {
  show_no_memory(ascii_purpose);
  exit(1);
}

int setup_start(void) {
  if (check_startup_settings("setup", "allegro.cfg")) return 1;
  name_window_class("vell-setup");
  if (_install_allegro_version_check(
          SYSTEM_AUTODETECT, &errno, atexit,
          MAKE_VERSION(ALLEGRO_VERSION, ALLEGRO_SUB_VERSION, ALLEGRO_WIP_VERSION)) != 0)
    return 1;
  watch_close_requests();
  install_mouse();
  install_keyboard();
  install_timer();
  fade_out(4);
  hold_window_painting();
  if (set_gfx_mode(GFX_AUTODETECT, 320, 200, 0, 0) != 0) {
    release_window_painting();
    show_failure("Unable to set graphic mode\n%s\n", allegro_error);
    return 1;
  }
  show_window_identity("Vell Setup", SETUP_WINDOW_ICON);
  set_palette(black_palette);
  release_window_painting();
  // The pointer stays off the banner and the help line.
  set_mouse_range(0, 20, SCREEN_W - 1, SCREEN_H - 32);
  font = static_cast<FONT *>(setup_data[SETUP_FONT].dat);
  help_clear();
  frame_buffer = create_bitmap(SCREEN_W, SCREEN_H);
  if (!frame_buffer) {
    show_no_memory("for the screen buffer");
    return 1;
  }
  LOCK_VARIABLE(help_ticks);
  LOCK_FUNCTION(help_tick);
  install_int_ex(help_tick, BPS_TO_TIMER(160));

  load_settings();

  if (need_uconvert(back_text, U_ASCII, U_CURRENT)) {
    char converted[256];
    do_uconvert(back_text, U_ASCII, converted, U_CURRENT, sizeof converted);
    ustrzcpy(back_text, sizeof back_text, converted);
  }
  DIALOG *static_dialogs[] = {main_dialog,   sound_test_dialog, driver_dialog,
                              locale_dialog, joystick_dialog,   mouse_dialog};
  for (DIALOG *dialog : static_dialogs) prepare_dialog_texts(dialog);

  open_dialog(main_dialog, main_handler, 0);
  dialog_depth = 1;
  return 0;
}

// Releases every dialog still open, with the one a running transition is bringing in.
static void release_open_dialogs(void) {
  int count = dialog_depth;
  if (count > 0) {
    const int state = dialog_stack[count - 1].state;
    if ((state == DIALOG_COVERING || state == DIALOG_REPLACING) && count < DIALOG_STACK_SIZE)
      count++;
  }
  for (int i = 0; i < count; i++) {
    if (dialog_stack[i].player) shutdown_dialog(dialog_stack[i].player);
    destroy_bitmap(dialog_stack[i].snapshot);
    dialog_stack[i].player = nullptr;
    dialog_stack[i].snapshot = nullptr;
  }
  dialog_depth = 0;
}

void setup_run(void) {
  while (!close_requested() && update_frame()) {
  }
  // A close request is Just Exit from wherever the setup is: nothing is saved, and what was
  // still moving is left unfinished.
  if (close_requested()) release_open_dialogs();
}

void setup_teardown(void) {
  frequency_text(-1, nullptr);
  destroy_bitmap(frame_buffer);
  frame_buffer = nullptr;
  free_locale_lists();
  set_mouse_range(0, 0, SCREEN_W - 1, SCREEN_H - 1);
  remove_int(help_tick);
}
