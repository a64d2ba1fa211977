// The library's settings reader's walk over UTF-8 bytes, as measured against ugetc and uwidth.
#include "settings_text.h"

settings_char read_settings_char(const unsigned char *text, size_t size, size_t at) {
  const unsigned lead = text[at];
  int ones = 0;
  while (ones < 8 && (lead & (0x80u >> ones))) ++ones;
  if (ones < 2) return {1, ones == 0 ? lead : lead & 0x3Fu};
  unsigned code = ones >= 7 ? 0 : lead & ((1u << (7 - ones)) - 1);
  for (int k = 1; k < ones; ++k) {
    const unsigned next = at + k < size ? text[at + k] : 0;
    if ((next & 0xC0u) != 0x80u) return {static_cast<size_t>(ones), '^'};
    code = code << 6 | (next & 0x3Fu);  // wraps at 32 bits, as the library's int does
  }
  return {static_cast<size_t>(ones), code};
}

bool settings_char_hangs(settings_char c) {
  return c.code >= 0x40000000u && c.code <= 0x7FFFFFFFu;
}
