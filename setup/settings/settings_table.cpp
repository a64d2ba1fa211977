// The keys of allegro.cfg that the setup owns, where their values live and how they are read and
// written.
#include "settings/settings_table.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>

#include <string>

#include "sound/sound_params.h"

char keyboard_setting[256];
char language_setting[256];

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

// The sound keys live in the rows of sound_params; an empty value is saved as one blank, so that
// the key stays and means "none chosen".
void load_sound(const setting_row *) {
  load_sound_params();
}

void write_sound(const setting_row *) {
  write_sound_params(1);
}

// The joystick type and the installed driver's calibration live in the library.
void write_joystick(const setting_row *) {
  save_joystick_data(nullptr);
}

}  // namespace

// clang-format off
const setting_row setting_rows[] = {
  // section,  key,        load,       write,            buffer,           size, fallback
  {"system",   "keyboard", load_text,  write_text,       keyboard_setting, 256,  "us"   },
  {"system",   "language", load_text,  write_text,       language_setting, 256,  "en"   },
  {"mouse",    "mouse",    nullptr,    write_mouse_type, nullptr,          0,    nullptr},
  {"sound",    nullptr,    load_sound, write_sound,      nullptr,          0,    nullptr},
  {"joystick", nullptr,    nullptr,    write_joystick,   nullptr,          0,    nullptr},
  {nullptr,    nullptr,    nullptr,    nullptr,          nullptr,          0,    nullptr},
};
// clang-format on

void load_owned_settings(void) {
  for (const setting_row *row = setting_rows; row->section; row++)
    if (row->load) row->load(row);
}

std::vector<owned_setting> owned_settings(void) {
  // The rows' writers fill a scratch configuration, so the library's own writers give the texts
  // (the mouse id, the joystick keys) and the working configuration is left alone.
  push_config_state();
  set_config_data(empty_string, 0);
  for (const setting_row *row = setting_rows; row->section; row++) row->write(row);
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
    for (int i = 0; i < count; i++) keys.push_back({row->section, listed[i]});
    free_config_entries(&listed);
  }
  std::vector<owned_setting> owned;
  owned.reserve(keys.size());
  for (const named_key &k : keys)
    owned.push_back({k.section, k.key.c_str(), get_config_string(k.section, k.key.c_str(), "")});
  pop_config_state();
  return owned;
}
