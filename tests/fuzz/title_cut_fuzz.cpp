// Fuzzes the title cut of the parameter dialog's file box: the file selector's title made from a
// row's help text.
#include <allegro.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "harness.h"
#include "sound/param_dialog.h"
#include "utf8.h"

namespace {

// The longest run of whole characters at the start of the text that fits in `bytes`.
std::string whole_characters(const std::string &text, size_t bytes) {
  size_t end = 0;
  while (end < text.size()) {
    const size_t n = utf8_sequence(text, end);
    if (end + n > bytes) break;
    end += n;
  }
  return text.substr(0, end);
}

// The text without its last character.
std::string drop_last(const std::string &text) {
  size_t last = 0;
  for (size_t i = 0; i < text.size(); i += utf8_sequence(text, i)) last = i;
  return text.substr(0, last);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string help(reinterpret_cast<const char *>(data), size);
  help.resize(std::strlen(help.c_str()));
  // The helps are texts in the library's current encoding.
  if (!valid_utf8(help)) return 0;

  // Exactly the size the caller gives, on the heap, so that AddressSanitizer sees any overrun.
  char *title = new char[256];
  std::memset(title, 'x', 256);
  file_title(help.c_str(), title, 256);
  require(std::memchr(title, 0, 256) != nullptr);
  const std::string got = title;
  delete[] title;

  require(got.size() <= 255);
  require(help.compare(0, got.size(), got) == 0);
  const std::string kept = whole_characters(help, 255);
  std::string expected = kept;
  if (!kept.empty()) {
    const size_t bracket = kept.find('(', utf8_sequence(kept, 0));
    if (bracket != std::string::npos) expected = drop_last(kept.substr(0, bracket));
  }
  require(got == expected);
  return 0;
}
