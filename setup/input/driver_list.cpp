// The library's joystick and mouse driver lists, as the Joystick and Mouse pages list them.
#include "input/driver_list.h"

#include <allegro.h>

int driver_list_count(const _DRIVER_INFO *list) {
  int count = 0;
  while (list[count].driver) count++;
  return count;
}

int driver_list_find(const _DRIVER_INFO *list, int type) {
  for (int i = 0; list[i].driver; i++)
    if (list[i].id == type) return i;
  return 0;
}

const char *driver_name_text(const char *ascii_name) {
  static char text[256];
  return uconvert(ascii_name, U_ASCII, text, U_CURRENT, sizeof text);
}
