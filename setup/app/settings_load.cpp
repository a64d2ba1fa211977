// The setup's start-up read of allegro.cfg into the settings table's buffers.
#include "app/settings_load.h"

#include <allegro.h>

#include <cstdio>
#include <string>

#include "input_file.h"
#include "library_files.h"
#include "settings/settings_table.h"
#include "settings_check.h"
#include "sound/driver_dialog.h"
#include "sound/sound_params.h"

void load_settings(void) {
  // Read without blocking, capped, and checked as at start-up: the file may have changed since.
  std::string text;
  const int error = read_input_file("allegro.cfg", SETTINGS_FILE_CAP, 0, &text);
  int problem = SETTINGS_FILE_GOOD, line = 0;
  if (error == INPUT_TOO_LARGE) problem = SETTINGS_FILE_TOO_LARGE;
  if (error == INPUT_NOT_REGULAR) problem = SETTINGS_FILE_NOT_REGULAR;
  if (!error && (line = settings_hang_line(text)) != 0) problem = SETTINGS_FILE_HANGS;
  if (problem != SETTINGS_FILE_GOOD) {
    std::fprintf(stderr, "setup: allegro.cfg: %s\n", settings_problem_text(problem, line).c_str());
    text.clear();
  }
  set_config_data(text.data(), static_cast<int>(text.size()));
  convert_sound_params(sound_params);
  load_owned_settings();
  build_driver_choices();
  // The file was only read, so dropping it writes nothing; from here on the library works on
  // a configuration in memory that has only the sound section.
  set_config_data(empty_string, 0);
  write_sound_params(0);
  // The drivers present are told by the patch set checked, as the library will be given it.
  hand_over_named_patches("setup");
  mark_present_drivers();
  restore_named_patches();
}
