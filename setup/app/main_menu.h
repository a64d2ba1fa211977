// The main menu: nine buttons and the handler that dispatches them.
#pragma once
#include <allegro.h>

extern DIALOG main_dialog[];
int main_handler(int object_index);
