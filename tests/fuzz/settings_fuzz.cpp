// Fuzzes allegro.cfg through the setup's settings load and "Save and Exit": whatever the file
// holds, every section and key that the setup does not edit comes out of the rewritten file
// with the value it had.
#include <allegro.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "frame/save_exit.h"
#include "frame/startup.h"
#include "utf8.h"

namespace {

using settings = std::map<std::pair<std::string, std::string>, std::string>;

// Section and key names are compared without regard to case, as the library looks them up.
std::string folded(const char *text) {
  std::string s = text ? text : "";
  for (char &c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Keys the setup writes: system keyboard and language, mouse, every sound row, and what the
// library's save_joystick_data writes into section joystick.
bool edited_by_setup(const std::string &section, const std::string &key) {
  static const char *const SOUND_KEYS[] = {"digi_card",   "midi_card",   "quality",
                                           "digi_volume", "midi_volume", "digi_voices",
                                           "midi_voices", "flip_pan",    "patches"};
  if (section == "system") return key == "keyboard" || key == "language";
  if (section == "mouse") return key == "mouse";
  if (section == "joystick") return true;
  if (section == "sound")
    for (const char *k : SOUND_KEYS)
      if (key == k) return true;
  return false;
}

// Every key of every section of the current configuration, read through the library. The
// library lists sections with their brackets and may reuse its list for the keys, so the section
// names are copied first.
settings read_all(void) {
  std::vector<std::string> sections(1);  // first the keys before any section
  const char **names = nullptr;
  const int section_count = list_config_sections(&names);
  for (int s = 0; s < section_count; ++s) sections.emplace_back(names[s]);
  free_config_entries(&names);

  settings all;
  for (size_t s = 0; s < sections.size(); ++s) {
    const char *section = s == 0 ? nullptr : sections[s].c_str();
    std::string name = folded(section);
    if (name.size() >= 2) name = name.substr(1, name.size() - 2);  // the brackets
    const char **keys = nullptr;
    const int key_count = list_config_entries(section, &keys);
    for (int k = 0; k < key_count; ++k) {
      const auto where = std::make_pair(name, folded(keys[k]));
      if (edited_by_setup(where.first, where.second) || all.count(where)) continue;
      const char *value = get_config_string(section, keys[k], nullptr);
      all[where] = value ? value : "<null>";
    }
    free_config_entries(&keys);
  }
  return all;
}

bool write_file(const char *path, const std::string &text) {
  FILE *file = std::fopen(path, "wb");
  if (!file) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && ok;
}

std::string read_file(const char *path) {
  std::string text;
  if (FILE *file = std::fopen(path, "rb")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    std::fclose(file);
  }
  return text;
}

// The library adds a key that its section lacks after the last line of the block of lines that
// holds the section, up to the next blank line, even when another section starts inside that
// block, and it adds a new section straight after the last line of the file: a key then lands in
// another section. The library itself writes a blank line before each section it writes out, so
// the input gets one before each section and one at its end; that fault of the library's is
// left out here, and so are section headers it cannot parse (no closing bracket, text after it).
std::string with_blank_line_before_sections(const uint8_t *data, size_t size) {
  std::string text;
  bool previous_blank = true;
  size_t start = 0;
  while (start < size) {
    size_t end = start;
    while (end < size && data[end] != '\n') ++end;
    std::string line(reinterpret_cast<const char *>(data) + start, end - start);
    const size_t first = line.find_first_not_of(" \t\r");
    if (first != std::string::npos && line[first] == '[') {
      // A header the library can parse: one name in one pair of brackets.
      std::string name = line.substr(first + 1, line.find(']', first) - first - 1);
      name.erase(std::remove(name.begin(), name.end(), '['), name.end());
      line = "[" + name + "]";
      if (!previous_blank) text += "\n";
    }
    previous_blank = first == std::string::npos;
    text += line;
    if (end < size) text += "\n";
    start = end + 1;
  }
  return text + "\n\n";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  char folder[] = "/tmp/settings-fuzz-XXXXXX";
  if (!mkdtemp(folder) || chdir(folder) != 0) std::abort();
  setenv("HOME", folder, 1);
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The library reads the file in its current encoding and as C text: a broken sequence can
  // swallow the line break after it and a zero byte ends the line, so both are replaced.
  std::string text = as_utf8(with_blank_line_before_sections(data, size));
  for (char &c : text)
    if (c == 0) c = '?';
  // The library's writer tidies lines it cannot parse, and a tidied line may be tidied again on
  // the next write. The setup starts from the file as the library alone leaves it once rewriting
  // no longer changes it, which is also what its save is held against.
  std::string settled = text;
  for (int pass = 0;; ++pass) {
    if (pass == 5) return 0;  // never settles (about one input in a hundred): nothing to hold to
    if (!write_file("before.cfg", settled)) std::abort();
    set_config_file("before.cfg");
    set_config_string("fuzz-baseline", "written", "1");
    set_config_string("fuzz-baseline", "written", "");
    flush_config_file();
    set_config_data("", 0);
    const std::string again = read_file("before.cfg");
    if (again == settled) break;
    // The writer may drop the blank line before a section too; put it back for the next pass.
    settled = with_blank_line_before_sections(reinterpret_cast<const uint8_t *>(again.data()),
                                              again.size());
  }
  if (!write_file("allegro.cfg", settled)) std::abort();

  load_settings();
  save_and_exit();
  flush_config_file();  // what the library otherwise does at exit

  set_config_file("before.cfg");
  const settings before = read_all();
  set_config_file("allegro.cfg");
  const settings after = read_all();
  set_config_data("", 0);

  for (const auto &entry : before) {
    auto found = after.find(entry.first);
    if (found == after.end() || found->second != entry.second) {
      std::fprintf(
          stderr, "[%s] %s was \"%s\", is %s%s%s\n", entry.first.first.c_str(),
          entry.first.second.c_str(), entry.second.c_str(), found == after.end() ? "gone" : "\"",
          found == after.end() ? "" : found->second.c_str(), found == after.end() ? "" : "\"");
      std::abort();
    }
  }
  for (const auto &entry : after)
    if (!before.count(entry.first)) {
      std::fprintf(stderr, "[%s] %s appeared\n", entry.first.first.c_str(),
                   entry.first.second.c_str());
      std::abort();
    }
  return 0;
}
