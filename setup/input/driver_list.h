// The library's joystick and mouse driver lists, as the Joystick and Mouse pages list them.
#pragma once
#include <allegro.h>

// Entries before the end marker, the first entry without a driver.
int driver_list_count(const _DRIVER_INFO *list);
// Index of the first entry of the type, or 0, the first entry, when none has it.
int driver_list_find(const _DRIVER_INFO *list, int type);

// A driver's ASCII name in the current encoding, in one buffer that every call reuses.
const char *driver_name_text(const char *ascii_name);

// The list getter's answer for a list of DRIVER records (JOYSTICK_DRIVER or MOUSE_DRIVER): the
// entry count for a negative index, else that entry's name.
template <class DRIVER>
const char *driver_list_text(const _DRIVER_INFO *list, int index, int *list_size) {
  if (index < 0) {
    if (list_size) *list_size = driver_list_count(list);
    return nullptr;
  }
  return driver_name_text(static_cast<const DRIVER *>(list[index].driver)->ascii_name);
}
