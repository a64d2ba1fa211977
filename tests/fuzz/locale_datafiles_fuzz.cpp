// Fuzzes the locale lists' datafiles: any bytes as keyboard.dat and as language.dat, read by the
// Locale page's list loader, sorted and searched for the current settings. A file the datafile
// check refuses gives the list's error alert and an empty list, as a missing file does.
#include <allegro.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "harness.h"
#include "settings/settings_table.h"
#include "input/locale_page.h"
#include "support/file_bytes.h"
#include "support/headless_library.h"

namespace {

std::vector<std::string> alerts;

}  // namespace

// The page's alerts need a screen; the harness records their first line instead.
extern "C" void __wrap__Z10page_alertPKcS0_S0_(const char *line1, const char *, const char *) {
  alerts.emplace_back(line1);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  if (start_library_in_scratch_folder("locale-datafiles-fuzz", 8).empty()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string bytes(reinterpret_cast<const char *>(data), size);
  for (const locale_list &list : locale_lists)
    if (write_bytes(list.datafile, bytes) != 0) std::abort();
  const bool accepted = check_datafile("keyboard.dat", LOCALE_DATA_RULES) == DATAFILE_LOADABLE;
  ustrzcpy(keyboard_setting, sizeof keyboard_setting, "us");
  ustrzcpy(language_setting, sizeof language_setting, "en");

  for (int which : {KEYBOARD_LIST, LANGUAGE_LIST}) {
    const locale_list &list = locale_lists[which];
    alerts.clear();
    load_locale_list(which);
    const int count = *list.count;
    require(count >= 0 && count < LOCALE_LIST_SIZE, "count out of range");
    if (!accepted) {
      require(alerts.size() == 1 && alerts[0] == list.error_text && count == 0,
              "a refused file does not give the list's error alert and an empty list");
      continue;
    }
    require(alerts.empty(), "an accepted file gives an alert");
    if (count == 0) continue;
    which == KEYBOARD_LIST ? sort_keyboards() : sort_languages();
    for (int i = 0; i + 1 < count; ++i)
      require(ustricmp(list.names[i], list.names[i + 1]) <= 0, "the list is not sorted");
    const int selected = select_current_setting(which);
    require(selected >= 0 && selected < *list.count, "the selection is outside the list");
    for (int i = 0; i < *list.count; ++i)
      require(list.codes[i] && list.names[i] && std::strlen(list.names[i]) < 4096,
              "an entry without code or name, or a runaway name");
  }
  free_locale_lists();
  return 0;
}
