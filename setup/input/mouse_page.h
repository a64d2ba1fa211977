// The Mouse page: the library's mouse types, applied to the setup at once.
#pragma once
#include <allegro.h>

extern DIALOG mouse_dialog[];
int open_mouse_page(void);
int mouse_handler(int object_index);
// The platform's mouse driver list (the library's default list when it has none).
void get_mouse_drivers(_DRIVER_INFO **list, int *count);
const char *mouse_getter(int index, int *list_size);
// Reinstalls the setup's mouse with the given type.
void set_mouse_type(int type);
