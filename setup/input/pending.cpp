// Placeholder definitions so that the setup links while the input pages are being built.
// Each command leaves the main menu running; this file goes away when the pages exist.
#include "frame/dialog_stack.h"
#include "joystick_page.h"
#include "locale_page.h"
#include "mouse_page.h"

char *keyboard_codes[LOCALE_LIST_SIZE];
char *keyboard_names[LOCALE_LIST_SIZE];
int keyboard_count;
char *language_codes[LOCALE_LIST_SIZE];
char *language_names[LOCALE_LIST_SIZE];
int language_count;
DIALOG locale_dialog[] = {{}};
int open_locale_page(void) { return HANDLER_STAY; }
void free_locale_lists(void) {}

DIALOG joystick_dialog[] = {{}};
int open_joystick_page(void) { return HANDLER_STAY; }
void draw_joystick_state(BITMAP *, int) {}

DIALOG mouse_dialog[] = {{}};
int open_mouse_page(void) { return HANDLER_STAY; }
