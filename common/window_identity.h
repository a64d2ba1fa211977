// What a desktop knows the programs' windows by: class, title and icon.
#pragma once

#include "window_icons.h"

// The class (WM_CLASS, both parts) of the window the library makes when it starts; called before
// install_allegro, since the library names its window as it makes it.
void name_window_class(const char *name);
// Title and icon on each top-level window of the library; called once the screen mode is set,
// which can add the full-screen window. Short of memory, a large property sent to the server
// before the mode is set ends the program in the X library, before the library could say why.
void show_window_identity(const char *title, const window_icon &icon);
