// The main menu: nine buttons in two columns and the handler that dispatches them.
#include "app/main_menu.h"

#include <allegro.h>

#include "frame/dialog_stack.h"
#include "frame/help_line.h"
#include "input/joystick_page.h"
#include "input/locale_page.h"
#include "input/mouse_page.h"
#include "settings/save_exit.h"
#include "sound/autodetect.h"
#include "sound/driver_dialog.h"
#include "sound/sound_test_page.h"

#define BUTTON(x, y, label, help) \
  { d_button_proc, x, y, 125, 23, -1, 16, 0, D_EXIT, 0, 0, (void *)label, nullptr, (void *)help }

DIALOG main_dialog[] = {
  // clang-format off
  BUTTON( 30,  32, "Autodetect",     "Attempt to autodetect your soundcard (ie. guess :-)"),
  BUTTON(166,  32, "Test",           "Test the current settings"),
  BUTTON( 30,  60, "Digital Driver", "Manually select a driver for playing digital samples"),
  BUTTON(166,  60, "Midi Driver",    "Manually select a driver for playing MIDI music"),
  BUTTON( 30,  88, "Locale",         "Select a keyboard layout and system language"),
  BUTTON(166,  88, "Joystick",       "Calibrate your joystick"),
  BUTTON( 30, 116, "Mouse",          "Configure your mouse"),
  BUTTON( 30, 144, "Save and Exit",  "Exit from the program, saving the current settings into the file 'allegro.cfg'"),
  BUTTON(166, 144, "Just Exit",      "Exit from the program, without saving the current settings"),
  {help_line_proc, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr},
  {d_yield_proc,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr},
  {nullptr,        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr},
  // clang-format on
};

static int run_command(int object_index) {
  switch (object_index) {
    case 0:
      return autodetect_command();
    case 1:
      return test_command();
    case 2:
      return open_driver_page(0);
    case 3:
      return open_driver_page(1);
    case 4:
      return open_locale_page();
    case 5:
      return open_joystick_page();
    case 6:
      return open_mouse_page();
    case 7:
      return save_and_exit();
    default:
      return HANDLER_CLOSE;  // "Just Exit", Esc
  }
}

enum { MAIN_BUTTONS = 9 };

int main_handler(int object_index) {
  const int result = run_command(object_index);
  // A command that opened no page (the Locale page when neither list could be read) leaves the
  // menu running under what its alerts put back: the button as it was drawn while pressed. The
  // menu is redrawn, the button released.
  if (result == HANDLER_STAY && dialog_stack[dialog_depth - 1].state == DIALOG_RUNNING) {
    if (object_index >= 0 && object_index < MAIN_BUTTONS)
      main_dialog[object_index].flags &= ~D_SELECTED;
    return HANDLER_REDRAW;
  }
  return result;
}
