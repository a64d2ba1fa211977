// How the library's settings reader walks a file: its character widths and decoded codes.
#pragma once

#include <cstddef>

// The library decodes its settings text as UTF-8 without checking the width: a lead byte alone
// decides how many bytes the character takes, whatever they are (a line break included).
struct settings_char {
  size_t width;   // bytes the reader steps over
  unsigned code;  // what it decodes, '^' when a following byte is no continuation byte
};

// The character at text[at]; bytes past size count as a terminating zero, as in the reader.
settings_char read_settings_char(const unsigned char *text, size_t size, size_t at);

// The library's width function loops for ever on a code from 2^30 to 2^31 - 1 (a lead byte 0xfd,
// 0xfe or 0xff followed by valid continuation bytes).
bool settings_char_hangs(settings_char c);
