// Names (paths, file names) as the programs print them in messages.
#pragma once

#include <string>

// name with every byte that could move the terminal's cursor or change its state written as an
// escape: control bytes (line breaks, ESC), DEL, C1 controls and bytes of no UTF-8 character as
// "\xHH", a backslash as "\\". Printable text, UTF-8 included, is kept.
std::string escaped_name(const std::string &name);
