// The sound pages' side of the "sound" settings and the rules that move a row's text between the
// table and the library's configuration.
#include "sound_params.h"

#include <allegro.h>

#include "frame/dialog_text.h"
#include "settings/settings_table.h"

// Moves sound settings between the settings table's text buffers, which the rows point to, and
// section "sound" of the library's configuration. convert_sound_params must run first: it binds
// the keys, and the loops over keys stop at a null one, so before it writing stores nothing and a
// search finds nothing. After that write_sound_params sends out the whole table, while the two
// store functions change a single key and read it back through refresh_param.
static const char QUALITY_HELP[] =
    "Sample mixing quality (0 = fast mixing of 8 bit data into 16 bit buffers, 1 = true 16 bit "
    "mixing, 2 = interpolated 16 bit mixing)";
static const char DIGI_VOICES_HELP[] =
    "Number of channels reserved for playing digital sounds (higher values increase polyphony but "
    "degrade speed and quality)";
static const char MIDI_VOICES_HELP[] =
    "Number of channels reserved for playing MIDI music (higher values increase polyphony but "
    "degrade speed and quality)";
static const char PATCHES_HELP[] =
    "MIDI patch set (GUS format default.cfg or Allegro format patches.dat)";

// kind, detected_from (bound with the driver lists), label, file types, previous_file, help, and
// key, value and default, which convert_sound_params binds to the settings table's sound rows in
// their order
// clang-format off
sound_param sound_params[] = {
  {PARAM_DRIVER_ID, nullptr, "",         nullptr,   nullptr, "",                                         nullptr, nullptr, nullptr},
  {PARAM_DRIVER_ID, nullptr, "",         nullptr,   nullptr, "",                                         nullptr, nullptr, nullptr},
  {PARAM_NUMBER,    nullptr, "Qual:",    nullptr,   nullptr, QUALITY_HELP,                               nullptr, nullptr, nullptr},
  {PARAM_NUMBER,    nullptr, "Vol:",     nullptr,   nullptr, "Digital sound volume (0 to 255)",          nullptr, nullptr, nullptr},
  {PARAM_NUMBER,    nullptr, "Vol:",     nullptr,   nullptr, "MIDI music volume (0 to 255)",             nullptr, nullptr, nullptr},
  {PARAM_NUMBER,    nullptr, "Chan:",    nullptr,   nullptr, DIGI_VOICES_HELP,                           nullptr, nullptr, nullptr},
  {PARAM_NUMBER,    nullptr, "Chan:",    nullptr,   nullptr, MIDI_VOICES_HELP,                           nullptr, nullptr, nullptr},
  {PARAM_SWITCH,    nullptr, "Pan:",     nullptr,   nullptr, "Reverses the left/right stereo placement", nullptr, nullptr, nullptr},
  {PARAM_FILE_PATH, nullptr, "Patches:", "CFG;DAT", nullptr, PATCHES_HELP,                               nullptr, nullptr, nullptr},
  {0,               nullptr, nullptr,    nullptr,   nullptr, nullptr,                                    nullptr, nullptr, nullptr},
};
// clang-format on

const char *sound_section(void) {
  // Converted at the first call and then kept, so the text encoding must be set before that call.
  static const char *section = to_current_encoding("sound");
  return section;
}

// Walks by kind because the keys are still null here. Row n takes the nth sound setting, so a row
// added or moved in one table needs the same change in the other, or a label would edit another
// setting's text.
void convert_sound_params(sound_param *table) {
  int n = 0;
  for (sound_param *row = table; row->kind; row++) {
    const setting_row *setting = section_setting("sound", n++);
    row->key = to_current_encoding(setting->key);
    row->value = setting->buffer;
    row->default_value = to_current_encoding(setting->fallback);
    row->label = to_current_encoding(row->label);
    if (row->file_types) row->file_types = to_current_encoding(row->file_types);
    // previous_file is a buffer of its own, so it is converted in place.
    if (row->previous_file && need_uconvert(row->previous_file, U_ASCII, U_CURRENT)) {
      // The conversion can't write over its own source, so the text passes through a second
      // buffer; both sizes are in bytes, terminator included.
      char converted[512];
      do_uconvert(row->previous_file, U_ASCII, converted, U_CURRENT, sizeof converted);
      ustrzcpy(row->previous_file, 512, converted);
    }
    row->help = to_current_encoding(row->help);
    row->value[0] = 0;
  }
}

// ustrzcpy cuts at whole characters, so a long value never ends in half a character.
static void copy_value(sound_param *row, const char *text) {
  ustrzcpy(row->value, SOUND_VALUE_SIZE, text);
}

void write_sound_params(int blank_empty) {
  static const char *blank = to_current_encoding(" ");
  for (sound_param *row = sound_params; row->key; row++) {
    const char *text = row->value;
    // The library drops a key that is given empty text, so a blank keeps the key present. The
    // row's own value stays empty.
    if (blank_empty && !ugetc(text)) text = blank;
    set_config_string(sound_section(), row->key, text);
  }
}

// A missing key empties the row; default_value plays no part here.
void refresh_param(sound_param *row) {
  copy_value(row, get_config_string(sound_section(), row->key, empty_string));
}

sound_param *find_param(const char *wanted) {
  for (sound_param *row = sound_params; row->key; row++)
    if (ustricmp(row->key, wanted) == 0) return row;
  return nullptr;
}

// The kind picks the number's format in the configuration: 544 is stored as 544 for PARAM_NUMBER
// but in hexadecimal, as 220, for PARAM_HEX_NUMBER. Reading the key back gives the row that same
// text.
void store_param_number(sound_param *row, int number) {
  switch (row->kind) {
    case PARAM_DRIVER_ID:
      set_config_id(sound_section(), row->key, number);
      break;
    case PARAM_HEX_NUMBER:
      set_config_hex(sound_section(), row->key, number);
      break;
    case PARAM_NUMBER:
    case PARAM_SWITCH:
    case PARAM_FREQUENCY:
    case PARAM_WIDE_NUMBER:
      set_config_int(sound_section(), row->key, number);
      break;
    default:
      // Leaves before the refresh, so neither the configuration nor the row changes.
      return;
  }
  refresh_param(row);
}

// The configuration gets the text whole; only the row's copy is cut to its buffer.
void store_param_text(sound_param *row, const char *text) {
  set_config_string(sound_section(), row->key, text);
  refresh_param(row);
}
