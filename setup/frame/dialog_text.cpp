// Conversion of the setup's ASCII texts to the library's current text encoding.
#include "frame/dialog_text.h"

#include <allegro.h>
#include <stdlib.h>

#include "frame/startup.h"
#include "sound/sound_test.h"

const char *to_current_encoding(const char *ascii) {
  if (!need_uconvert(ascii, U_ASCII, U_CURRENT)) return ascii;
  int size = uconvert_size(ascii, U_ASCII, U_CURRENT);
  char *converted = static_cast<char *>(malloc(size));
  // Without memory the ASCII text is kept: an odd glyph is better than no label.
  if (!converted) return ascii;
  do_uconvert(ascii, U_ASCII, converted, U_CURRENT, size);
  return converted;
}

static void *converted(void *text) {
  return const_cast<char *>(to_current_encoding(static_cast<const char *>(text)));
}

// These buffers are filled at run time in the current encoding and are used in place.
static bool is_runtime_buffer(const void *text) {
  return text == back_text || text == test_line_digital || text == test_line_midi;
}

void prepare_dialog_texts(DIALOG *dialog) {
  for (DIALOG *d = dialog; d->proc; d++) {
    if (d->proc == d_button_proc || d->proc == d_ctext_proc) {
      if (d->dp) d->dp = converted(d->dp);
      if (d->dp3 && !is_runtime_buffer(d->dp3)) d->dp3 = converted(d->dp3);
    } else if (d->proc == d_list_proc) {
      if (d->dp3) d->dp3 = converted(d->dp3);
    }
  }
}
