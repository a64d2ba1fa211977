// The message box of the input pages.
#include "frame/page_alert.h"

#include <allegro.h>

#include "frame/help_line.h"
#include "frame/message_box.h"

void page_alert(const char *line1, const char *line2, const char *line3) {
  help_line_proc(MSG_RADIO, nullptr, 0);
  const char *texts[] = {line1, line2, line3};
  show_message(texts, 3);
}
