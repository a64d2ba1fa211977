// Texts of the setup's dialogs in the library's current text encoding.
#pragma once
#include <allegro.h>

// Converts an ASCII text to the current text encoding, copying only when needed (never freed).
const char *to_current_encoding(const char *ascii);
void prepare_dialog_texts(DIALOG *dialog);
