// The keyboard and language lists: read from the library's datafiles, sorted, searched.
#include <allegro.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>

#include "datafile_check.h"
#include "library_files.h"
#include "frame/message_box.h"
#include "frame/page_alert.h"
#include "input/locale_page.h"
#include "settings/settings_table.h"
#include "message_text.h"

char *keyboard_codes[LOCALE_LIST_SIZE];
char *keyboard_names[LOCALE_LIST_SIZE];
int keyboard_count;
char *language_codes[LOCALE_LIST_SIZE];
char *language_names[LOCALE_LIST_SIZE];
int language_count;

// clang-format off
const locale_list locale_lists[2] = {
  // datafile,     suffix,     length, name key,        error text,                   warning lines,                                            codes,          names,          count,           setting
  {"keyboard.dat", "_CFG",     4,      "keyboard_name", "Error reading keyboard.dat", "Warning: current keyboard", "not found in keyboard.dat", keyboard_codes, keyboard_names, &keyboard_count, keyboard_setting},
  {"language.dat", "TEXT_CFG", 8,      "language_name", "Error reading language.dat", "Warning: current language", "not found in language.dat", language_codes, language_names, &language_count, language_setting},
};
// clang-format on

// A datafile fills at most all places but one, so that a current setting it lacks can always be
// appended and preselected.
enum { DATAFILE_ENTRIES = LOCALE_LIST_SIZE - 1 };

const datafile_rules LOCALE_DATA_RULES = {nullptr, 0, 0, 0, false, LOCALE_TEXT_SIZE};

static void append_entry(const locale_list &list, char *code, char *name) {
  list.codes[*list.count] = code;
  list.names[*list.count] = name;
  (*list.count)++;
}

// Whether bytes[0..size) is well-formed UTF-8: shortest forms only, no surrogates, nothing
// above U+10FFFF, no sequence cut short.
static bool well_formed_utf8(const unsigned char *bytes, long size) {
  long i = 0;
  while (i < size) {
    const unsigned char lead = bytes[i];
    int extra;
    int code;
    if (lead < 0x80) {
      i++;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2, code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3, code = lead & 0x07;
    } else {
      return false;
    }
    if (size - i <= extra) return false;
    for (int k = 1; k <= extra; k++) {
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
      code = (code << 6) | (bytes[i + k] & 0x3F);
    }
    if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF))
      return false;
    i += extra + 1;
  }
  return true;
}

// Whether an object's data can be read as a configuration text in the current encoding: in the
// 8-bit ones no zero byte (it would end a line) and, in UTF-8, no broken sequence (the library's
// configuration reader can loop forever on one).
static bool readable_config_text(const DATAFILE *object) {
  const unsigned char *bytes = static_cast<const unsigned char *>(object->dat);
  const long size = object->size;
  if (size > 0 && !bytes) return false;
  const int format = get_uformat();
  if (format == U_UNICODE) return true;
  for (long i = 0; i < size; i++)
    if (bytes[i] == 0) return false;
  return format != U_UTF8 || well_formed_utf8(bytes, size);
}

// Display name of an object: its key read from the object itself as a configuration, the code
// when the key is missing or the object is no readable text. The library reads "path#NAME" as
// the first object of that name, so that is the one read, from the bytes already loaded and
// checked rather than from the file again. The configuration state is pushed, so the working one
// is untouched.
static char *read_display_name(DATAFILE *datafile, const char *object_name, const char *name_key,
                               const char *code) {
  const DATAFILE *object = find_datafile_object(datafile, object_name);
  if (!object || !readable_config_text(object)) return ustrdup(code);
  push_config_state();
  set_config_data(static_cast<const char *>(object->dat), static_cast<int>(object->size));
  char *name = ustrdup(get_config_string(nullptr, name_key, code));
  pop_config_state();
  return name;
}

// The datafile of a list, found by the library's resource search and loaded when the check
// accepts it; nullptr after one line on stderr that names the file and the problem.
static DATAFILE *load_list_datafile(const locale_list &list) {
  char resource[32], path[256], problem[128];
  // The file on disk now, not the copy made for the library's texts.
  show_library_copies(false);
  const int missing = find_allegro_resource(path, uconvert_ascii(list.datafile, resource), nullptr,
                                            nullptr, nullptr, nullptr, nullptr, sizeof path);
  show_library_copies(true);
  if (missing != 0) {
    std::fprintf(stderr, "setup: %s: not found\n", list.datafile);
    return nullptr;
  }
  DATAFILE *datafile = load_checked_datafile(path, LOCALE_DATA_RULES, problem, sizeof problem);
  if (!datafile) std::fprintf(stderr, "setup: %s: %s\n", escaped_name(path).c_str(), problem);
  return datafile;
}

void load_locale_list(int which) {
  const locale_list &list = locale_lists[which];
  char text[64], suffix_buffer[32], key_buffer[32];
  DATAFILE *datafile = load_list_datafile(list);
  if (!datafile) {
    page_alert(uconvert_ascii(list.error_text, text), nullptr, nullptr);
    return;
  }
  const char *suffix = uconvert_ascii(list.suffix, suffix_buffer);
  const char *name_key = uconvert_ascii(list.name_key, key_buffer);

  for (DATAFILE *object = datafile; object->type != DAT_END; object++) {
    if (*list.count >= DATAFILE_ENTRIES) break;
    const char *name = get_datafile_property(object, DAT_NAME);
    // Only the first occurrence counts, and it must end the name: A_CFG_CFG is not taken.
    const char *found = ustrstr(name, suffix);
    if (!found || ugetc(found + ustrsize(suffix)) != 0) continue;
    char *code = ustrdup(name);
    if (!code) continue;
    usetat(code, ustrlen(code) - list.suffix_length, 0);
    char *display = read_display_name(datafile, name, name_key, code);
    if (!display) {
      free(code);
      continue;
    }
    append_entry(list, code, display);
  }
  unload_datafile(datafile);
}

// Sorts on the display names, case ignored; equal names keep their order.
static void sort_list(const locale_list &list) {
  struct entry {
    char *code;
    char *name;
  };
  entry entries[LOCALE_LIST_SIZE];
  const int count = *list.count;
  for (int i = 0; i < count; i++) entries[i] = {list.codes[i], list.names[i]};
  std::stable_sort(entries, entries + count,
                   [](const entry &a, const entry &b) { return ustricmp(a.name, b.name) < 0; });
  for (int i = 0; i < count; i++) {
    list.codes[i] = entries[i].code;
    list.names[i] = entries[i].name;
  }
}

void sort_keyboards(void) {
  sort_list(locale_lists[KEYBOARD_LIST]);
}
void sort_languages(void) {
  sort_list(locale_lists[LANGUAGE_LIST]);
}

int select_current_setting(int which) {
  const locale_list &list = locale_lists[which];
  if (*list.count < 1) return -1;
  for (int i = 0; i < *list.count; i++)
    if (ustricmp(list.codes[i], list.setting) == 0) return i;

  // The value in brackets on a line of its own, shortened so that the warning stays whole.
  char first[64], value[MESSAGE_LINE_SIZE], last[64], open[8], close[8];
  fit_with_ellipsis(value, sizeof value, uconvert_ascii("(", open), list.setting,
                    uconvert_ascii(")", close), message_line_width());
  page_alert(uconvert_ascii(list.warning_first, first), value,
             uconvert_ascii(list.warning_last, last));
  // The datafile leaves the last place free, so only a failed copy keeps the setting out; the
  // first entry is then selected.
  if (*list.count < LOCALE_LIST_SIZE) {
    char *code = ustrdup(list.setting);
    char *name = ustrdup(list.setting);
    if (code && name) {
      append_entry(list, code, name);
      return *list.count - 1;
    }
    free(code);
    free(name);
  }
  return 0;
}

static const char *list_text(const locale_list &list, int index, int *list_size) {
  if (index >= 0) return list.names[index];
  if (list_size) *list_size = *list.count;
  return nullptr;
}

const char *keyboard_getter(int index, int *list_size) {
  return list_text(locale_lists[KEYBOARD_LIST], index, list_size);
}

const char *language_getter(int index, int *list_size) {
  return list_text(locale_lists[LANGUAGE_LIST], index, list_size);
}

void free_locale_lists(void) {
  for (const locale_list &list : locale_lists) {
    for (int i = 0; i < *list.count; i++) {
      free(list.codes[i]);
      free(list.names[i]);
      list.codes[i] = list.names[i] = nullptr;
    }
    *list.count = 0;
  }
}
