// The keys of allegro.cfg that the setup owns, where their values live and how they are read and
// written.
#include "settings/settings_table.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>

#include <cstring>
#include <string>

char keyboard_setting[256];
char language_setting[256];

namespace {

// The sound values, in the order of their rows below.
char sound_values[9][SOUND_VALUE_SIZE];

}  // namespace

namespace {

// Blank means empty or white space only, tested byte by byte.
bool is_blank(const char *text) {
  for (const char *p = text; *p; p++)
    if (!uisspace(static_cast<signed char>(*p))) return false;
  return true;
}

// The row's buffer gets the file's value cut to whole characters, or the fallback when blank.
void load_text(const setting_row *row) {
  char section[32], key[32], fallback[32];
  ustrzcpy(row->buffer, row->size,
           get_config_string(uconvert_ascii(row->section, section), uconvert_ascii(row->key, key),
                             empty_string));
  if (is_blank(row->buffer))
    ustrzcpy(row->buffer, row->size, uconvert_ascii(row->fallback, fallback));
}

void write_text(const setting_row *row) {
  char section[32], key[32];
  set_config_string(uconvert_ascii(row->section, section), uconvert_ascii(row->key, key),
                    row->buffer);
}

// The mouse type lives in the library's _mouse_type, which the Mouse page sets.
void write_mouse_type(const setting_row *row) {
  char section[32], key[32];
  set_config_id(uconvert_ascii(row->section, section), uconvert_ascii(row->key, key), _mouse_type);
}

// A sound value is the file's text, or the row's default when the key is missing; a blank value
// stays blank.
void load_sound(const setting_row *row) {
  char section[32], key[32], fallback[32];
  ustrzcpy(row->buffer, row->size,
           get_config_string(uconvert_ascii(row->section, section), uconvert_ascii(row->key, key),
                             uconvert_ascii(row->fallback, fallback)));
}

// An empty sound value is saved as one blank, so that the key stays and means "none chosen".
void write_sound(const setting_row *row) {
  char section[32], key[32], blank[8];
  set_config_string(uconvert_ascii(row->section, section), uconvert_ascii(row->key, key),
                    ugetc(row->buffer) ? row->buffer : uconvert_ascii(" ", blank));
}

// The joystick type and the installed driver's calibration live in the library, which writes
// joytype and the driver's own keys in one call.
void write_joystick(const setting_row *) {
  save_joystick_data(nullptr);
}

// clang-format off
// A row without key stands for every key that the section's writers put there beyond the named
// ones (the joystick driver's calibration keys, which only the installed driver knows).
const setting_row setting_rows[] = {
  // section,  key,           load,       write,            buffer,           size,             fallback
  {"system",   "keyboard",    load_text,  write_text,       keyboard_setting, 256,              "us"   },
  {"system",   "language",    load_text,  write_text,       language_setting, 256,              "en"   },
  {"mouse",    "mouse",       nullptr,    write_mouse_type, nullptr,          0,                nullptr},
  {"sound",    "digi_card",   load_sound, write_sound,      sound_values[0],  SOUND_VALUE_SIZE, "-1"   },
  {"sound",    "midi_card",   load_sound, write_sound,      sound_values[1],  SOUND_VALUE_SIZE, "-1"   },
  {"sound",    "quality",     load_sound, write_sound,      sound_values[2],  SOUND_VALUE_SIZE, "0"    },
  {"sound",    "digi_volume", load_sound, write_sound,      sound_values[3],  SOUND_VALUE_SIZE, "-1"   },
  {"sound",    "midi_volume", load_sound, write_sound,      sound_values[4],  SOUND_VALUE_SIZE, "-1"   },
  {"sound",    "digi_voices", load_sound, write_sound,      sound_values[5],  SOUND_VALUE_SIZE, "-1"   },
  {"sound",    "midi_voices", load_sound, write_sound,      sound_values[6],  SOUND_VALUE_SIZE, "-1"   },
  {"sound",    "flip_pan",    load_sound, write_sound,      sound_values[7],  SOUND_VALUE_SIZE, "0"    },
  {"sound",    "patches",     load_sound, write_sound,      sound_values[8],  SOUND_VALUE_SIZE, ""     },
  {"joystick", "joytype",     nullptr,    write_joystick,   nullptr,          0,                nullptr},
  {"joystick", nullptr,       nullptr,    nullptr,          nullptr,          0,                nullptr},
  {nullptr,    nullptr,       nullptr,    nullptr,          nullptr,          0,                nullptr},
};
// clang-format on

// Whether a row of the section names the key.
bool named(const char *section, const char *key) {
  for (const setting_row *row = setting_rows; row->section; row++)
    if (row->key && std::strcmp(row->section, section) == 0 && std::strcmp(row->key, key) == 0)
      return true;
  return false;
}

}  // namespace

const setting_row *section_setting(const char *section, int n) {
  for (const setting_row *row = setting_rows; row->section; row++)
    if (std::strcmp(row->section, section) == 0 && row->key && n-- == 0) return row;
  return nullptr;
}

void load_owned_settings(void) {
  for (const setting_row *row = setting_rows; row->section; row++)
    if (row->load) row->load(row);
}

std::vector<owned_setting> owned_settings(void) {
  // The rows' writers fill a scratch configuration, so the library's own writers give the texts
  // (the mouse id, the joystick keys) and the working configuration is left alone.
  push_config_state();
  set_config_data(empty_string, 0);
  for (const setting_row *row = setting_rows; row->section; row++)
    if (row->write) row->write(row);
  // Every key by name, the listed ones copied since the library's list is freed; all are in
  // place before any entry points into them.
  struct named_key {
    const char *section;
    std::string key;
  };
  static std::vector<named_key> keys;
  keys.clear();
  for (const setting_row *row = setting_rows; row->section; row++) {
    if (row->key) {
      keys.push_back({row->section, row->key});
      continue;
    }
    const char **listed = nullptr;
    const int count = list_config_entries(row->section, &listed);
    for (int i = 0; i < count; i++)
      if (!named(row->section, listed[i])) keys.push_back({row->section, listed[i]});
    free_config_entries(&listed);
  }
  std::vector<owned_setting> owned;
  owned.reserve(keys.size());
  for (const named_key &k : keys)
    owned.push_back({k.section, k.key.c_str(), get_config_string(k.section, k.key.c_str(), "")});
  pop_config_state();
  return owned;
}
