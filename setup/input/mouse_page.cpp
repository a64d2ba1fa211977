// The Mouse page: the library's mouse types; the chosen one replaces the setup's mouse at once.
#include "input/mouse_page.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>

#include "frame/dialog_stack.h"
#include "frame/dialog_text.h"
#include "frame/help_line.h"
#include "input/driver_list.h"

enum { MOUSE_OK = 0, MOUSE_LIST = 2 };

// clang-format off
DIALOG mouse_dialog[] = {
  // proc,          x,   y,   w,   h,  fg,  bg, key, flags,  d1, d2, dp,                   dp2,     dp3
  {d_button_proc,   30,  132, 125, 25, -1,  16, 0,   D_EXIT, 0,  0,  (void *)"OK",         nullptr, (void *)"Use this mouse type"},
  {d_button_proc,   166, 132, 125, 25, -1,  16, 0,   D_EXIT, 0,  0,  (void *)"Cancel",     nullptr, back_text},
  {d_list_proc,     70,  36,  181, 84, 255, 16, 0,   D_EXIT, 0,  0,  (void *)mouse_getter, nullptr, (void *)"Select a type of mouse"},
  {help_line_proc,  0,   0,   0,   0,  0,   0,  0,   0,      0,  0,  nullptr,              nullptr, nullptr},
  {d_yield_proc,    0,   0,   0,   0,  0,   0,  0,   0,      0,  0,  nullptr,              nullptr, nullptr},
  {nullptr,         0,   0,   0,   0,  0,   0,  0,   0,      0,  0,  nullptr,              nullptr, nullptr},
};
// clang-format on

// The platform's mouse driver list (the library's default list when it has none).
static void get_mouse_drivers(_DRIVER_INFO **list, int *count) {
  *list = system_driver->mouse_drivers ? system_driver->mouse_drivers() : _mouse_driver_list;
  *count = driver_list_count(*list);
}

const char *mouse_getter(int index, int *list_size) {
  _DRIVER_INFO *list;
  int count;
  get_mouse_drivers(&list, &count);
  return driver_list_text<MOUSE_DRIVER>(list, index, list_size);
}

// Reinstalls the setup's mouse with the given type.
static void set_mouse_type(int type) {
  remove_mouse();
  _mouse_type = type;
  // Without a working mouse the setup is used from the keyboard; nothing is shown.
  install_mouse();
}

int open_mouse_page(void) {
  _DRIVER_INFO *list;
  int count;
  get_mouse_drivers(&list, &count);
  // After autodetection _mouse_type is -1 and matches no entry: the first is selected.
  mouse_dialog[MOUSE_LIST].d1 = driver_list_find(list, _mouse_type);
  open_dialog(mouse_dialog, mouse_handler, 0);
  return HANDLER_STAY;
}

int mouse_handler(int object_index) {
  if (object_index == MOUSE_OK || object_index == MOUSE_LIST) {
    _DRIVER_INFO *list;
    int count;
    get_mouse_drivers(&list, &count);
    int chosen = mouse_dialog[MOUSE_LIST].d1;
    if (chosen >= 0 && chosen < count) set_mouse_type(list[chosen].id);
  }
  return HANDLER_CLOSE;
}
