// The Mouse page: the library's mouse types, applied to the setup at once.
#pragma once
#include <allegro.h>

extern DIALOG mouse_dialog[];
int open_mouse_page(void);
int mouse_handler(int object_index);
const char *mouse_getter(int index, int *list_size);
