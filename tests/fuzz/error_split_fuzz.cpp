// Fuzzes the breaking of a message text (a library error text, a setting) into the lines of the
// setup's message box.
#include <allegro.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "frame/message_box.h"
#include "harness.h"
#include "utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  // The first two bytes choose the line width (8 to 263 pixels) and how many lines may be used.
  const int width = 8 + data[0];
  const int max_lines = 1 + data[1] % MESSAGE_LINES_MAX;
  std::string text(reinterpret_cast<const char *>(data + 2), size - 2);
  text.resize(std::strlen(text.c_str()));
  // The library's texts are in its current encoding; a broken sequence is not one of them.
  if (!valid_utf8(text)) return 0;

  // Exactly the room the caller gives, on the heap, so that AddressSanitizer sees any overrun.
  auto *lines = new char[MESSAGE_LINES_MAX][MESSAGE_LINE_SIZE];
  const int count = break_into_lines(text.c_str(), width, lines, max_lines);
  require(count >= 0 && count <= max_lines);
  size_t from = 0;
  for (int i = 0; i < count; i++) {
    require(std::memchr(lines[i], 0, MESSAGE_LINE_SIZE) != nullptr);
    const std::string line = lines[i];
    // Every line is a non-empty piece of the text, in order, that fits or is one character.
    require(!line.empty());
    require(text_length(font, lines[i]) <= width || ustrlen(lines[i]) == 1);
    const size_t at = text.find(line, from);
    require(at != std::string::npos);
    from = at + line.size();
  }
  // Nothing but blanks is left out while there was room for more lines.
  if (count < max_lines) require(text.find_first_not_of(' ', from) == std::string::npos);
  delete[] lines;
  return 0;
}
