// "Autodetect": lets the library find the sound hardware and refills the parameter table from it.
#include "autodetect.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>

#include "frame/dialog_stack.h"
#include "frame/dialog_text.h"
#include "frame/help_line.h"
#include "sound_install.h"
#include "sound_params.h"

// Faster processors can afford better mixing.
static int quality_for_cpu(int family) {
  if (family <= 4) return 0;
  if (family == 5) return 1;
  return 2;
}

int autodetect_command(void) {
  static const char *failed = to_current_encoding("Unable to autodetect!");
  static const char *title = to_current_encoding("- detected hardware -");
  static const char *digital_format = to_current_encoding("Digital: %s");
  static const char *midi_format = to_current_encoding("MIDI: %s");
  static const char *ok = to_current_encoding("Ok");

  help_line_proc(MSG_RADIO, nullptr, 0);
  for (sound_param *row = sound_params; row->key; row++) {
    set_config_string(sound_section(), row->key, empty_string);
    usetc(row->value, 0);
  }
  reserve_voices(-1, -1);
  _sound_hq = quality_for_cpu(cpu_family);

  if (install_sound_or_explain(failed)) return HANDLER_REDRAW;

  char digital_line[256];
  char midi_line[256];
  uszprintf(digital_line, sizeof digital_line, digital_format, digi_driver->ascii_name);
  uszprintf(midi_line, sizeof midi_line, midi_format, midi_driver->ascii_name);
  alert(title, digital_line, midi_line, ok, nullptr, 0, 0);

  for (sound_param *row = sound_params; row->key; row++) {
    if (row->detected_from)
      store_param_number(row, *row->detected_from);
    else
      store_param_text(row, row->default_value);
  }
  remove_sound();
  return HANDLER_REDRAW;
}
