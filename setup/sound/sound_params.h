// The sound pages' table of the "sound" settings and the rules that move a row's text between the
// table and the library's configuration.
#pragma once

enum param_kind {
  PARAM_NUMBER = 1,
  PARAM_HEX_NUMBER = 2,
  PARAM_DRIVER_ID = 3,
  PARAM_SWITCH = 4,
  PARAM_FILE_PATH = 5,
  PARAM_FREQUENCY = 6,
  PARAM_WIDE_NUMBER = 7,
  PARAM_TEXT = 8
};

// One row per sound row of the settings table, in its order. The settings table names the key,
// holds the value and gives its default: convert_sound_params binds each row to them.
struct sound_param {
  int kind;  // a row of kind 0 ends the table
  int *detected_from;
  const char *label;
  const char *file_types;
  char *previous_file;
  const char *help;
  const char *key;  // bound: null until then, and in the last row
  char *value;      // bound: SOUND_VALUE_SIZE bytes of the settings table
  const char *default_value;
};

extern sound_param sound_params[];
// Rows that other parts address directly, in table order.
enum { ROW_DIGI_CARD = 0, ROW_MIDI_CARD = 1, ROW_QUALITY = 2 };

// The section name "sound" in the current text encoding.
const char *sound_section(void);

// Binds every row to its setting, with the texts in the current encoding.
void convert_sound_params(sound_param *table);
// Writes every row into section "sound"; with blank_empty an empty value is written as " ".
void write_sound_params(int blank_empty);
// Row text becomes what the library now reads for its key (empty default), cut to 511 bytes.
void refresh_param(sound_param *row);
// First row whose key equals the text without regard to case, or null.
sound_param *find_param(const char *wanted);
// Stores a number under the row's key with the writer of its kind, then refreshes the row;
// kinds that hold no number store nothing.
void store_param_number(sound_param *row, int number);
// Stores text under the row's key (empty text removes the key), then refreshes the row.
void store_param_text(sound_param *row, const char *text);
