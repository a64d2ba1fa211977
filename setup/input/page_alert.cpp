// The message box of the input pages.
#include "input/page_alert.h"

#include <allegro.h>

#include "frame/help_line.h"

void page_alert(const char *line1, const char *line2, const char *line3) {
  char ok[16];
  help_line_proc(MSG_RADIO, nullptr, 0);
  alert(line1, line2, line3, uconvert_ascii("Ok", ok), nullptr, 0, 0);
}
