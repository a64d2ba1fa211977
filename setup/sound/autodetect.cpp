// "Autodetect": lets the library find the sound hardware and refills the parameter table from it.
#include "autodetect.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <stdio.h>

#include <string>
#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

#include "frame/dialog_stack.h"
#include "frame/dialog_text.h"
#include "frame/help_line.h"
#include "frame/message_box.h"
#include "input_file.h"
#include "sound_install.h"
#include "sound_params.h"

// Faster processors can afford better mixing.
int quality_for_cpu(int family) {
  if (family <= 4) return 0;
  if (family == 5) return 1;
  return 2;
}

int read_cpu_family(const char *path) {
  // The system's file is regular (of size 0); anything else there is passed over, not waited on.
  std::string text;
  if (read_input_file(path, SMALL_FILE_CAP, 0, &text) != 0) return 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    int value;
    // A blank in the format takes any run of blanks and tabs, also none.
    if (sscanf(line.c_str(), "cpu family : %d", &value) == 1) return value > 0 ? value : 0;
    start = end + 1;
  }
  return 0;
}

int processor_family(void) {
  if (cpu_family > 0) return cpu_family;
#if defined(__i386__) || defined(__x86_64__)
  unsigned int eax, ebx, ecx, edx;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
    // Family 15 is extended by the extended-family field (AMD's later processors).
    int family = static_cast<int>((eax >> 8) & 0xF);
    if (family == 0xF) family += static_cast<int>((eax >> 20) & 0xFF);
    if (family > 0) return family;
  }
#endif
  return read_cpu_family("/proc/cpuinfo");
}

int autodetect_command(void) {
  static const char *failed = to_current_encoding("Unable to autodetect!");
  static const char *title = to_current_encoding("- detected hardware -");
  static const char *digital_format = to_current_encoding("Digital: %s");
  static const char *midi_format = to_current_encoding("MIDI: %s");

  help_line_proc(MSG_RADIO, nullptr, 0);
  for (sound_param *row = sound_params; row->key; row++) {
    set_config_string(sound_section(), row->key, empty_string);
    usetc(row->value, 0);
  }
  reserve_voices(-1, -1);
  _sound_hq = quality_for_cpu(processor_family());

  if (install_sound_or_explain(failed)) return HANDLER_REDRAW;

  char digital_line[256];
  char midi_line[256];
  uszprintf(digital_line, sizeof digital_line, digital_format, digi_driver->ascii_name);
  uszprintf(midi_line, sizeof midi_line, midi_format, midi_driver->ascii_name);
  const char *texts[] = {title, digital_line, midi_line};
  show_message(texts, 3);

  for (sound_param *row = sound_params; row->key; row++) {
    if (row->detected_from)
      store_param_number(row, *row->detected_from);
    else
      store_param_text(row, row->default_value);
  }
  remove_installed_sound();
  return HANDLER_REDRAW;
}
