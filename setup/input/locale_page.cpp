// The Locale page: the keyboard layout and the language of the library's messages.
#include "input/locale_page.h"

#include <allegro.h>

#include "frame/dialog_stack.h"
#include "frame/help_line.h"
#include "library_files.h"
#include "frame/dialog_text.h"
#include "settings/settings_table.h"

enum { LOCALE_OK = 0, LOCALE_KEYBOARDS = 2, LOCALE_LANGUAGES = 3 };

// clang-format off
DIALOG locale_dialog[] = {
  // proc,          x,   y,   w,   h,  fg,  bg, key, flags,  d1, d2, dp,                      dp2,     dp3
  {d_button_proc,   30,  132, 125, 25, -1,  16, 0,   D_EXIT, 0,  0,  (void *)"OK",            nullptr, (void *)"Use this keyboard layout and language"},
  {d_button_proc,   166, 132, 125, 25, -1,  16, 0,   D_EXIT, 0,  0,  (void *)"Cancel",        nullptr, back_text},
  {d_list_proc,     8,   50,  147, 68, 255, 16, 0,   D_EXIT, 0,  0,  (void *)keyboard_getter, nullptr, (void *)"Select a keyboard layout"},
  {d_list_proc,     166, 50,  147, 68, 255, 16, 0,   D_EXIT, 0,  0,  (void *)language_getter, nullptr, (void *)"Select language for system messages"},
  {d_ctext_proc,    81,  30,  0,   0,  16,  -1, 0,   0,      0,  0,  (void *)"Keyboard",      nullptr, nullptr},
  {d_ctext_proc,    239, 30,  0,   0,  16,  -1, 0,   0,      0,  0,  (void *)"Language",      nullptr, nullptr},
  {help_line_proc,  0,   0,   0,   0,  0,   0,  0,   0,      0,  0,  nullptr,                 nullptr, nullptr},
  {d_yield_proc,    0,   0,   0,   0,  0,   0,  0,   0,      0,  0,  nullptr,                 nullptr, nullptr},
  {nullptr,         0,   0,   0,   0,  0,   0,  0,   0,      0,  0,  nullptr,                 nullptr, nullptr},
};
// clang-format on

// Reads a list on first use (again while it is empty), sorts it and preselects the setting.
static void prepare_list(int which, void (*sort)(void), DIALOG *list_object) {
  if (*locale_lists[which].count < 1) load_locale_list(which);
  if (*locale_lists[which].count < 1) return;
  sort();
  list_object->d1 = select_current_setting(which);
}

int open_locale_page(void) {
  prepare_list(KEYBOARD_LIST, sort_keyboards, &locale_dialog[LOCALE_KEYBOARDS]);
  prepare_list(LANGUAGE_LIST, sort_languages, &locale_dialog[LOCALE_LANGUAGES]);
  if (keyboard_count > 0 || language_count > 0) open_dialog(locale_dialog, locale_handler, 0);
  return HANDLER_STAY;
}

// The library reads the language from section "system" of the current configuration, so a
// configuration holding only that key stands in for the working one while the texts reload. It
// reads the copies of that language's files, made first; a file it would wait on keeps the texts
// it has.
static void reload_library_texts(const char *language) {
  char format[32], config[320], code[64];
  if (hand_over_language_files("setup", uconvert_toascii(language, code)) != 0) return;
  uszprintf(config, sizeof config, uconvert_ascii("[system]\nlanguage = %s\n", format), language);
  push_config_state();
  set_config_data(config, ustrsize(config));
  reload_config_texts(nullptr);
  pop_config_state();
}

int locale_handler(int object_index) {
  if (object_index != LOCALE_OK && object_index != LOCALE_KEYBOARDS &&
      object_index != LOCALE_LANGUAGES)
    return HANDLER_CLOSE;
  int keyboard = locale_dialog[LOCALE_KEYBOARDS].d1;
  int language = locale_dialog[LOCALE_LANGUAGES].d1;
  if (keyboard < keyboard_count)
    ustrzcpy(keyboard_setting, sizeof keyboard_setting, keyboard_codes[keyboard]);
  if (language < language_count) {
    ustrzcpy(language_setting, sizeof language_setting, language_codes[language]);
    reload_library_texts(language_setting);
  }
  return HANDLER_CLOSE;
}
