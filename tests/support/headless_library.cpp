// The library started without any display (see headless_library.h).
#include "support/headless_library.h"

#include <allegro.h>

#include <cerrno>
#include <cstdlib>

#include "support/scratch_folder.h"

// Installs the library on the first call only and hands later callers the same result, even a
// failure, while the colour depth is set anew on each successful call.
int start_library_without_display(int colour_depth) {
  static int started = -1;
  static bool tried = false;
  if (!tried) {
    tried = true;
    started = install_allegro(SYSTEM_NONE, &errno, atexit);
  }
  if (started == 0) set_color_depth(colour_depth);
  return started;
}

std::string start_library_in_scratch_folder(const char *name, int colour_depth) {
  const std::string folder = make_scratch_folder(name);
  // The folder is entered first, so the library already starts with it as HOME.
  if (enter_as_home(folder) == 0 && start_library_without_display(colour_depth) == 0) return folder;
  remove_scratch_folder(folder);
  return "";
}
