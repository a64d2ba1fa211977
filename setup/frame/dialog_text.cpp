// Conversion of the setup's ASCII texts to the library's current text encoding.
#include "frame/dialog_text.h"

#include <allegro.h>
#include <stdlib.h>

char back_text[256] = "Go back to the previous menu";

void prepare_back_text(void) {
  if (!need_uconvert(back_text, U_ASCII, U_CURRENT)) return;
  char converted[256];
  do_uconvert(back_text, U_ASCII, converted, U_CURRENT, sizeof converted);
  ustrzcpy(back_text, sizeof back_text, converted);
}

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

// Buffers filled at run time in the current encoding are used in place: back_text, and every
// text still empty when the dialog is prepared (such as the sound test's driver lines), which
// reads as empty in every encoding, so a converted copy would only part it from its buffer.
static bool is_runtime_buffer(const void *text) {
  return text == back_text || !*static_cast<const char *>(text);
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
