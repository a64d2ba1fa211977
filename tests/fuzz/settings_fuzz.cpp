// Fuzzes the byte-preserving edit of allegro.cfg: any old file and any values of the setup's keys.
// Input: the old file, then optionally "\xff\xfe\xfd" and values separated by '\x1e' for the keys
// in table order. Every line that names no key of the setup is kept, in order; the library reads
// the setup's values back, every section header it read before, and every other key as it read
// it from the old file unless the old file hid line breaks inside wide characters.
#include <allegro.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "harness.h"
#include "settings/settings_edit.h"
#include "settings_text.h"
#include "support/headless_library.h"
#include "support/library_reading.h"
#include "utf8.h"

namespace {

owned_setting owned[] = {
    {"system",   "keyboard",    "uk"    },
    {"system",   "language",    "fr"    },
    {"mouse",    "mouse",       "XWIN"  },
    {"sound",    "digi_card",   "ALSA"  },
    {"sound",    "midi_card",   "DIGI"  },
    {"sound",    "quality",     "2"     },
    {"sound",    "digi_volume", "-1"    },
    {"sound",    "patches",     " "     },
    {"joystick", "joytype",     "0"     },
    {"joystick", "joystick_0",  "x 1 2 "},
};
constexpr int OWNED_COUNT = static_cast<int>(sizeof owned / sizeof owned[0]);
const char *const FIXED[OWNED_COUNT] = {"uk", "fr", "XWIN", "ALSA", "DIGI",
                                        "2",  "-1", " ",    "0",    "x 1 2 "};

bool is_owned(const std::string &section, const std::string &key) {
  for (const owned_setting &s : owned)
    if (section == s.section && key == s.key) return true;
  return false;
}

// Whether the library's reader loops on the text, or meets a character that it decodes to a
// negative code (a lead byte 0xfe or 0xff): it then reads the line in ways no rule foretells, and
// the save checks the edited text through the library before writing it.
bool beyond_rules(const std::string &text) {
  const unsigned char *bytes = reinterpret_cast<const unsigned char *>(text.data());
  for (size_t at = 0; at < text.size();) {
    const settings_char c = read_settings_char(bytes, text.size(), at);
    if (settings_char_hangs(c) || c.code >= 0x80000000u) return true;
    at += c.width;
  }
  return false;
}

// Whether a character of the text holds a line break after its first byte: the reader reads on
// over it, and a changed line that did so gives back to the reader's sight what it hid (a header,
// say), so that other keys may then be read elsewhere.
bool hides_line_break(const std::string &text) {
  const unsigned char *bytes = reinterpret_cast<const unsigned char *>(text.data());
  for (size_t at = 0; at < text.size();) {
    const settings_char c = read_settings_char(bytes, text.size(), at);
    for (size_t k = 1; k < c.width && at + k < text.size(); ++k)
      if (bytes[at + k] == '\n' || bytes[at + k] == '\r') return true;
    at += c.width;
  }
  return false;
}

// The section headers the library lists for the text, in ASCII lower case, each as often as
// it appears.
std::multiset<std::string> sections_read(const std::string &text) {
  set_config_data(text.data(), static_cast<int>(text.size()));
  const char **names = nullptr;
  const int count = list_config_sections(&names);
  std::multiset<std::string> sections;
  for (int s = 0; s < count; ++s) sections.insert(folded(names[s]));
  free_config_entries(&names);
  set_config_data("", 0);
  return sections;
}

// Lines end at a line feed or a carriage return, as for the library.
std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find_first_of("\r\n", start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The value as the library returns it: without white space around it, and without the '='
// signs that it takes, with the blanks among them, to part the key from the value.
std::string trimmed(const std::string &text) {
  const char *blank = " \t\v\f\r\n";
  const size_t first = text.find_first_not_of(" \t\v\f\r\n=");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(blank) + 1 - first);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  if (start_library_in_scratch_folder("settings-fuzz", 8).empty()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string input(reinterpret_cast<const char *>(data), size);
  const size_t mark = input.find("\xff\xfe\xfd");
  const std::string old_text = input.substr(0, mark);
  for (int i = 0; i < OWNED_COUNT; ++i) owned[i].value = FIXED[i];
  if (mark != std::string::npos) {
    size_t start = mark + 3;
    for (int i = 0; i < OWNED_COUNT && start <= input.size(); ++i) {
      const size_t end = std::min(input.find('\x1e', start), input.size());
      owned[i].value = input.substr(start, end - start);
      start = end + 1;
    }
  }
  const std::string new_text = edit_settings(old_text, owned, OWNED_COUNT);

  // Lines that name none of the setup's keys stay, in order. Where the text is well-formed
  // UTF-8 without zero bytes the library's lines are the lines between line breaks.
  if (valid_utf8(old_text) && old_text.find('\0') == std::string::npos) {
    const std::vector<std::string> after = lines_of(new_text);
    size_t next = 0;
    for (const std::string &line : lines_of(old_text)) {
      const std::string name = folded(line);
      bool names_owned = false;
      for (const owned_setting &s : owned) names_owned |= name.find(s.key) != std::string::npos;
      if (names_owned) continue;
      while (next < after.size() && after[next] != line) ++next;
      if (next == after.size()) failed("line lost or moved", line);
      ++next;
    }
  }

  // The library's own reading, where its rules hold.
  if (beyond_rules(old_text)) return 0;
  if (beyond_rules(new_text)) failed("the new text is beyond the reader's rules", new_text);
  const library_reading before = read_through_library(old_text);
  const library_reading reading = read_through_library(new_text);
  // A well-formed value without line breaks or zero bytes is read back whole; others are cut.
  for (const owned_setting &s : owned) {
    if (!valid_utf8(s.value) ||
        s.value.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
      continue;
    const std::string value = library_value(new_text, s.section, s.key);
    const std::string expected = trimmed(s.value);
    if (value != (expected.empty() ? "<none>" : expected))
      failed("setup value not read back", std::string(s.section) + " " + s.key + " = " + value);
  }
  // What the old text hid may come to light as new sections, but no header the library read
  // before stops being one.
  const std::multiset<std::string> sections_before = sections_read(old_text);
  const std::multiset<std::string> sections_after = sections_read(new_text);
  for (const std::string &section : sections_before)
    if (sections_after.count(section) < sections_before.count(section))
      failed("section header lost", section);
  if (hides_line_break(old_text)) return 0;
  for (const auto &entry : before) {
    if (is_owned(entry.first.first, entry.first.second)) continue;
    const auto found = reading.find(entry.first);
    if (found == reading.end() || found->second != entry.second)
      failed("foreign key changed", "[" + entry.first.first + "] " + entry.first.second);
  }
  for (const auto &entry : reading)
    if (!is_owned(entry.first.first, entry.first.second) && !before.count(entry.first))
      failed("foreign key appeared", "[" + entry.first.first + "] " + entry.first.second);
  return 0;
}
