// The digital and MIDI driver lists and the dialog that chooses one of them.
#pragma once
#include <allegro.h>

struct driver_entry {
  int id;
  const char *name;
  const char *const *layout;  // null-terminated list of texts, or null
  const char *help;
  int present;
};

enum { DRIVER_CHOICES_SIZE = 64 };
extern driver_entry digital_choices[DRIVER_CHOICES_SIZE];
extern driver_entry midi_choices[DRIVER_CHOICES_SIZE];
extern driver_entry *shown_choices;
extern DIALOG driver_dialog[];

void build_driver_choices(void);
// List getter of driver_dialog: the shown list's entries with their present marks.
const char *driver_choice_text(int index, int *list_size);
// The list object: a d_list_proc whose help text follows the highlighted entry.
int driver_list_object(int msg, DIALOG *d, int c);
void mark_present_drivers(void);
// Opens driver_dialog over the main menu for the digital (midi = 0) or MIDI list; HANDLER_STAY.
int open_driver_page(int midi);
