// Start-up, main loop and teardown of the setup utility.
#include "app/startup.h"

#include <allegro.h>
#include <errno.h>
#include <stdlib.h>

#include <cstdio>

#include "app/main_menu.h"
#include "app/settings_load.h"
#include "close_request.h"
#include "data/setup_data.h"
#include "frame/dialog_stack.h"
#include "frame/dialog_text.h"
#include "frame/first_frame.h"
#include "frame/help_line.h"
#include "frame/notice.h"
#include "frame/window_note.h"
#include "input/joystick_page.h"
#include "input/locale_page.h"
#include "input/mouse_page.h"
#include "library_files.h"
#include "loop_wait.h"
#include "present/present.h"
#include "settings_check.h"
#include "sound/driver_dialog.h"
#include "sound/param_dialog.h"
#include "sound/sound_test_page.h"
#include "window_identity.h"

static void mark_setup_window(void) {
  show_window_identity("Vell Setup", SETUP_WINDOW_ICON);
}

// The 320x200 frame in 256 colours, shown on the desktop's own screen.
static present_setup setup_screen(void) {
  present_setup s = {};
  s.program = "vell-setup";
  s.choice_file = "setup-display.cfg";
  s.frame_w = 320;
  s.frame_h = 200;
  s.frame_depth = 8;
  s.minimum_w = 320;
  s.minimum_h = 200;
  s.after_mode = mark_setup_window;
  s.window_stepped = show_window_note;
  return s;
}

int setup_start(void) {
  if (check_startup_settings("setup", "allegro.cfg") || hand_over_library_files("setup")) return 1;
  name_window_class("vell-setup");
  if (_install_allegro_version_check(
          SYSTEM_AUTODETECT, &errno, atexit,
          MAKE_VERSION(ALLEGRO_VERSION, ALLEGRO_SUB_VERSION, ALLEGRO_WIP_VERSION)) != 0) {
    // Without a display the library cannot start, and no alert can be shown.
    std::fprintf(stderr, "setup: the Allegro library cannot start; setup needs an X display.\n");
    return 1;
  }
  load_library_texts();
  watch_close_requests();
  install_mouse();
  install_keyboard();
  install_timer();
  fade_out(4);
  hold_window_painting();
  if (present_start(setup_screen()) != 0) {
    release_window_painting();
    show_stop_message("Unable to set graphic mode\n%s\n", allegro_error);
    return 1;
  }
  mark_setup_window();
  set_palette(black_palette);
  release_window_painting();
  // The pointer stays off the banner and the help line.
  present_mouse_range(0, 20, SCREEN_W - 1, SCREEN_H - 32);
  font = static_cast<FONT *>(setup_data[SETUP_FONT].dat);
  help_clear();
  frame_buffer = create_bitmap(SCREEN_W, SCREEN_H);
  if (!frame_buffer) {
    show_stop_message("Not enough memory\n%s\n", "for the screen buffer");
    return 1;
  }
  LOCK_VARIABLE(help_ticks);
  LOCK_FUNCTION(help_tick);
  install_int_ex(help_tick, BPS_TO_TIMER(160));
  wake_on_input(true);

  load_settings();

  prepare_back_text();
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
    // A page at rest: asleep until the help line's next tick or input; a transition paces itself
    // by the retrace. A help line at rest moves nothing on its ticks, so they are let go and
    // only input wakes the page (a joystick, which is only polled, keeps the ticks).
    if (dialog_depth > 0 && dialog_stack[dialog_depth - 1].state == DIALOG_RUNNING) {
      // What the pass drew is shown before the sleep, not at the next pass.
      present_blit(screen);
      const bool still = help_line_at_rest() && num_joysticks == 0;
      rest_help_line(still);
      wait_for_wake(still ? 250 : 50);
      rest_help_line(false);
    }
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
  present_mouse_range(0, 0, SCREEN_W - 1, SCREEN_H - 1);
  remove_int(help_tick);
  wake_on_input(false);
}
