// The keys of allegro.cfg that the setup owns: one table drives both the start-up read and the
// save, and says where each value lives while the setup runs.
#pragma once

#include <vector>

#include "settings/settings_edit.h"

// Values of keyboard and language in [system] being edited, in the current text encoding.
extern char keyboard_setting[256];
extern char language_setting[256];
// The room of each sound value, its end included; the sound pages edit the values in place.
enum { SOUND_VALUE_SIZE = 512 };

// One key of allegro.cfg, or every key that the row's writer puts into its section.
struct setting_row {
  const char *section;                    // ASCII; a row without section ends the table
  const char *key;                        // ASCII; null: every other key the section's writers
                                          //   put there
  void (*load)(const setting_row *row);   // start-up read; null: the library reads it itself
  void (*write)(const setting_row *row);  // into the current configuration, as saved; null: the
                                          //   section's other writer puts it there
  char *buffer;                           // a text setting: its buffer, size and the value
  int size;                               //   taken when the file's is blank
  const char *fallback;
};

// The n-th row of the section that names a key, in table order, or null past the last.
const setting_row *section_setting(const char *section, int n);

// Every row's start-up read from the library's current configuration.
void load_owned_settings(void);

// Every key the setup owns with the text its row writes, in the table's order; the library's
// configuration is left as it was.
std::vector<owned_setting> owned_settings(void);
