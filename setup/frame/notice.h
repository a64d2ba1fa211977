// The boxed two-line notice over a blacked-out screen, and the messages that end the setup.
#pragma once
#include <allegro.h>

extern BITMAP *notice_saved;
extern BITMAP *notice_work;
void show_notice(const char *line1, const char *line2);
void hide_notice(void);

// Leaves the graphics mode and shows the message: the ASCII format filled with detail (in the
// current encoding), in the library's message box.
void show_stop_message(const char *ascii_format, const char *detail);
// Leaves the program cleanly with exit status 1 when a bitmap or dialog player cannot be made;
// the message's second line says what it was for (ASCII).
[[noreturn]] void stop_for_memory(const char *ascii_purpose);
