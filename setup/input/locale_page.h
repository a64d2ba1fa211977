// The Locale page: keyboard layouts from keyboard.dat and languages from language.dat.
#pragma once
#include <allegro.h>

#include "datafile_check.h"

enum { LOCALE_LIST_SIZE = 256 };
extern char *keyboard_codes[LOCALE_LIST_SIZE];
extern char *keyboard_names[LOCALE_LIST_SIZE];
extern int keyboard_count;
extern char *language_codes[LOCALE_LIST_SIZE];
extern char *language_names[LOCALE_LIST_SIZE];
extern int language_count;
extern DIALOG locale_dialog[];

int open_locale_page(void);
int locale_handler(int object_index);
// Frees every code and name of both lists (the setup's teardown).
void free_locale_lists(void);

// The two lists and the datafiles they are read from.
enum { KEYBOARD_LIST = 0, LANGUAGE_LIST = 1 };
struct locale_list {
  const char *datafile;  // ASCII, as every text of this record
  const char *suffix;    // ends the name of every object taken; cut off to give the code
  int suffix_length;
  const char *name_key;  // display name in the unnamed section of the object
  const char *error_text;
  const char *warning_first;  // lines around "(value)" when the current setting is not listed
  const char *warning_last;
  char **codes;
  char **names;
  int *count;
  char *setting;  // keyboard_setting or language_setting
};
extern const locale_list locale_lists[2];

// Locale datafiles hold texts only, each a small configuration of at most LOCALE_TEXT_SIZE bytes;
// a file the check refuses is treated as a missing one.
enum { LOCALE_TEXT_SIZE = 64 * 1024 };
extern const datafile_rules LOCALE_DATA_RULES;
// Appends the datafile's objects to an empty list, or shows its error alert.
void load_locale_list(int which);
void sort_keyboards(void);
void sort_languages(void);
// Index of the entry whose code is the list's setting (case ignored); a missing setting is
// warned about and appended. -1 only when the list is empty.
int select_current_setting(int which);
const char *keyboard_getter(int index, int *list_size);
const char *language_getter(int index, int *list_size);
