// Runs the setup's own save once over a settings file (allegro.cfg by default), with the keyboard
// and language edited to "uk" (or the second argument) and "fr": status 0 when saved, else 1 and
// "path: reason" on stderr (saved with a folder that could not be synced: status 0 and the warning).
#include <allegro.h>

#include <cstdio>
#include <cstdlib>

#include "settings/save_exit.h"
#include "settings/settings_table.h"
#include "settings/settings_write.h"
#include "sound/sound_params.h"
#include "support/headless_library.h"

int main(int argc, char **argv) {
  if (start_library_without_display(8) != 0) return 2;
  convert_sound_params(sound_params);
  std::snprintf(keyboard_setting, sizeof keyboard_setting, "%s", argc > 2 ? argv[2] : "uk");
  std::snprintf(language_setting, sizeof language_setting, "fr");
  const char *path = nullptr;
  const int error = save_settings(argc > 1 ? argv[1] : "allegro.cfg", &path);
  if (error == SETTINGS_UNSYNCED) {
    std::fprintf(stderr, "%s\n", save_error_text(error));
    return 0;
  }
  if (error) {
    std::fprintf(stderr, "%s: %s\n", path, save_error_text(error));
    return 1;
  }
  return 0;
}
