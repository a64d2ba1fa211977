// Texts of the setup's dialogs in the library's current text encoding.
#pragma once
#include <allegro.h>

// Help text of every Cancel and Exit button; ASCII until prepare_back_text converts it in place.
extern char back_text[256];
void prepare_back_text(void);

// Converts an ASCII text to the current text encoding, copying only when needed (never freed).
const char *to_current_encoding(const char *ascii);
void prepare_dialog_texts(DIALOG *dialog);
