// The Joystick page: the library's joystick types, the autodetected one preselected.
#include "input/joystick_page.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>

#include "frame/dialog_stack.h"
#include "frame/help_line.h"
#include "frame/dialog_text.h"
#include "input/driver_list.h"

enum { JOYSTICK_OK = 0, JOYSTICK_LIST = 2 };

// clang-format off
DIALOG joystick_dialog[] = {
  // proc,          x,   y,   w,   h,  fg,  bg, key, flags,  d1, d2, dp,                      dp2,     dp3
  {d_button_proc,   30,  132, 125, 25, -1,  16, 0,   D_EXIT, 0,  0,  (void *)"OK",            nullptr, (void *)"Use this joystick type"},
  {d_button_proc,   166, 132, 125, 25, -1,  16, 0,   D_EXIT, 0,  0,  (void *)"Cancel",        nullptr, back_text},
  {d_list_proc,     50,  36,  221, 84, 255, 16, 0,   D_EXIT, 0,  0,  (void *)joystick_getter, nullptr, (void *)"Select a type of joystick"},
  {help_line_proc,  0,   0,   0,   0,  0,   0,  0,   0,      0,  0,  nullptr,                 nullptr, nullptr},
  {d_yield_proc,    0,   0,   0,   0,  0,   0,  0,   0,      0,  0,  nullptr,                 nullptr, nullptr},
  {nullptr,         0,   0,   0,   0,  0,   0,  0,   0,      0,  0,  nullptr,                 nullptr, nullptr},
};
// clang-format on

void get_joystick_drivers(_DRIVER_INFO **list, int *count) {
  *list =
      system_driver->joystick_drivers ? system_driver->joystick_drivers() : _joystick_driver_list;
  *count = driver_list_count(*list);
}

const char *joystick_getter(int index, int *list_size) {
  _DRIVER_INFO *list;
  int count;
  get_joystick_drivers(&list, &count);
  return driver_list_text<JOYSTICK_DRIVER>(list, index, list_size);
}

int open_joystick_page(void) {
  _DRIVER_INFO *list;
  int count;
  get_joystick_drivers(&list, &count);
  // The working configuration holds no joystick settings, so the library tries its drivers in
  // order; a joystick left installed by an earlier test keeps its type.
  install_joystick(JOY_TYPE_AUTODETECT);
  joystick_dialog[JOYSTICK_LIST].d1 = driver_list_find(list, _joy_type);
  remove_joystick();
  open_dialog(joystick_dialog, joystick_handler, 0);
  return HANDLER_STAY;
}

int joystick_handler(int object_index) {
  if (object_index == JOYSTICK_OK || object_index == JOYSTICK_LIST) {
    _DRIVER_INFO *list;
    int count;
    get_joystick_drivers(&list, &count);
    int chosen = joystick_dialog[JOYSTICK_LIST].d1;
    if (chosen >= 0 && chosen < count) run_joystick_test(list[chosen].id);
  }
  return HANDLER_CLOSE;
}
