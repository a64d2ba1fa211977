// Well-formed UTF-8, the library's current text encoding, for the harnesses' inputs.
#pragma once

#include <cstdint>
#include <string>

// Length of the well-formed sequence at s[i] (shortest form, no surrogate, at most U+10FFFF), or 0.
inline size_t utf8_sequence(const std::string &s, size_t i) {
  static const uint32_t SMALLEST[4] = {0, 0x80, 0x800, 0x10000};
  const unsigned char c = s[i];
  const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) return 0;
  uint32_t code = extra == 0 ? c : c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const unsigned char next = s[i + k];
    if ((next >> 6) != 2) return 0;
    code = code << 6 | (next & 0x3F);
  }
  if (code < SMALLEST[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return extra + 1;
}

inline bool valid_utf8(const std::string &s) {
  for (size_t i = 0; i < s.size();) {
    const size_t n = utf8_sequence(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// The text with every byte that starts no well-formed sequence replaced by '?'.
inline std::string as_utf8(const std::string &s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    const size_t n = utf8_sequence(s, i);
    out += n ? s.substr(i, n) : "?";
    i += n ? n : 1;
  }
  return out;
}
