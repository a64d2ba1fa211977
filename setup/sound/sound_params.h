// The table of the nine "sound" settings and the rules that move a row's text between the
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

struct sound_param {
  const char *key;  // a row without key ends the table
  int kind;
  char value[512];
  const char *default_value;
  int *detected_from;
  const char *label;
  const char *file_types;
  char *previous_file;
  const char *help;
};

extern sound_param sound_params[];
// Rows that other parts address directly, in table order.
enum { ROW_DIGI_CARD = 0, ROW_MIDI_CARD = 1, ROW_QUALITY = 2 };

// The section name "sound" in the current text encoding.
const char *sound_section(void);

void convert_sound_params(sound_param *table);
// Fills every row from the current configuration, taking each row's default when the key is
// missing.
void load_sound_params(void);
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
