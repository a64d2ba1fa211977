// Installs sound from the working configuration, or explains in an alert why that failed.
#include "sound_install.h"

#include <allegro.h>

#include "driver_dialog.h"
#include "frame/dialog_text.h"

// Short texts stay on one line; longer ones break at the last space at or before 9/16 of their
// length, or after the tenth character when no space lies past it.
void split_error_text(const char *text, char *line1, char *line2) {
  enum { LINE_SIZE = 256, ONE_LINE = 32, SHORTEST_BREAK = 10 };
  int length = ustrlen(text);
  if (length <= ONE_LINE) {
    ustrzcpy(line1, LINE_SIZE, text);
    usetc(line2, 0);
    return;
  }
  int n = length * 9 / 16;
  while (n > SHORTEST_BREAK && ugetat(text, n) != ' ') n--;
  ustrzncpy(line1, LINE_SIZE, text, n);
  int rest = n > SHORTEST_BREAK ? n + 1 : SHORTEST_BREAK;
  ustrzcpy(line2, LINE_SIZE, text + uoffset(text, rest));
}

int install_sound_or_explain(const char *first_line) {
  static const char *ok = to_current_encoding("Ok");
  show_mouse(nullptr);
  mark_present_drivers();
  if (install_sound(DIGI_AUTODETECT, MIDI_AUTODETECT, nullptr) == 0) return 0;
  char line1[256];
  char line2[256];
  split_error_text(allegro_error, line1, line2);
  alert(first_line, line1, line2, ok, nullptr, 0, 0);
  return ~0;
}
