// The byte-preserving edit of allegro.cfg: the old file's bytes with only the setup's own lines
// changed and its missing keys and sections added.
#pragma once

#include <string>

struct owned_setting {
  const char *section;  // ASCII names
  const char *key;
  std::string value;
};

// What of a value goes into its line: the bytes before the first character that holds a line
// break or a zero byte, that the library's reader decodes to a line break or zero (a lone
// continuation byte such as 0x8a, an overlong form), that would reach past the value's end (it
// would swallow the line break after it, and what follows), on which the reader loops or that it
// decodes to a negative code (which upsets its reading of the line).
std::string written_value(const std::string &value);

// Every byte of old_text stays except the line that the library reads for each owned key, which
// becomes "key = value" (the value as written_value gives it); where that line ran on over line
// breaks hidden in a wide character, the bytes from the first of them stay too, unless the reader
// would not read them cleanly on their own (a character it loops on, decodes to a negative code,
// or that reaches over the line's end): the old line then stays whole, after the new one, and
// still hides them. A key the library would not find is added at the end of its section, a
// missing section at the end of the file. Sections and keys match as the library's reader
// matches them.
std::string edit_settings(const std::string &old_text, const owned_setting *settings, int count);
