// Installs sound from the working configuration, or explains in an alert why that failed.
#include "sound_install.h"

#include <allegro.h>

#include "driver_dialog.h"
#include "frame/message_box.h"
#include "library_files.h"

int install_sound_or_explain(const char *first_line) {
  show_mouse(nullptr);
  hand_over_named_patches("setup");
  mark_present_drivers();
  if (install_sound(DIGI_AUTODETECT, MIDI_AUTODETECT, nullptr) == 0) return 0;
  restore_named_patches();
  // The library's text, in the language it was given, broken into lines that fit the screen.
  const char *texts[] = {first_line, allegro_error};
  show_message(texts, 2);
  return ~0;
}

void remove_installed_sound(void) {
  remove_sound();
  restore_named_patches();
}
