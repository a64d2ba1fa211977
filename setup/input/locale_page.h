// The Locale page: keyboard layouts from keyboard.dat and languages from language.dat.
#pragma once
#include <allegro.h>

enum { LOCALE_LIST_SIZE = 256 };
extern char *keyboard_codes[LOCALE_LIST_SIZE];
extern char *keyboard_names[LOCALE_LIST_SIZE];
extern int keyboard_count;
extern char *language_codes[LOCALE_LIST_SIZE];
extern char *language_names[LOCALE_LIST_SIZE];
extern int language_count;
extern DIALOG locale_dialog[];

int open_locale_page(void);
// Frees every code and name of both lists (the setup's teardown).
void free_locale_lists(void);
