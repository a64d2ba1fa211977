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

void convert_sound_params(sound_param *table);
// Fills every row from the current configuration, taking each row's default when the key is missing.
void load_sound_params(void);
// Writes every row into section "sound"; with blank_empty an empty value is written as " ".
void write_sound_params(int blank_empty);
// Row text becomes what the library now reads for its key (empty default), cut to 511 bytes.
void refresh_param(sound_param *row);
// First row whose key equals the text without regard to case, or null.
sound_param *find_param(const char *key);
