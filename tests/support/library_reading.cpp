// What the library itself reads from a settings text (see library_reading.h).
#include "support/library_reading.h"

#include <allegro.h>

#include <vector>

std::string folded(const std::string &text) {
  std::string s = text;
  for (char &c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Every key of every section of the text, through the library's own configuration functions. The
// library lists sections with their brackets and may reuse its list, so names are copied first.
library_reading read_through_library(const std::string &text) {
  set_config_data(text.data(), static_cast<int>(text.size()));
  std::vector<std::string> sections(1);
  const char **names = nullptr;
  const int section_count = list_config_sections(&names);
  for (int s = 0; s < section_count; ++s) sections.emplace_back(names[s]);
  free_config_entries(&names);
  library_reading all;
  for (size_t s = 0; s < sections.size(); ++s) {
    const char *section = s == 0 ? nullptr : sections[s].c_str();
    std::string name = folded(s == 0 ? "" : sections[s]);
    if (name.size() >= 2) name = name.substr(1, name.size() - 2);
    std::vector<std::string> keys;
    const int key_count = list_config_entries(section, &names);
    for (int k = 0; k < key_count; ++k) keys.emplace_back(names[k]);
    free_config_entries(&names);
    for (const std::string &entry : keys) {
      const auto where = std::make_pair(name, folded(entry));
      if (all.count(where)) continue;
      const char *value = get_config_string(section, entry.c_str(), nullptr);
      all[where] = value ? value : "<null>";
    }
  }
  set_config_data("", 0);
  return all;
}

// The value the library returns for one key of the text ("<none>" when it finds none).
std::string library_value(const std::string &text, const char *section, const char *name) {
  set_config_data(text.data(), static_cast<int>(text.size()));
  std::string value = get_config_string(section, name, "<none>");
  set_config_data("", 0);
  return value;
}
