// What the library itself reads from a settings text, for comparing files before and after a save.
#pragma once

#include <map>
#include <string>
#include <utility>

// (section, key) in ASCII lower case, as the library compares them, to the value it returns;
// the first time a pair is listed is the one kept, as lookups find the first.
using library_reading = std::map<std::pair<std::string, std::string>, std::string>;

// The text in ASCII lower case.
std::string folded(const std::string &text);

// Every key of every section of the text, through the library's own configuration functions.
library_reading read_through_library(const std::string &text);

// The value the library returns for one key of the text ("<none>" when it finds none).
std::string library_value(const std::string &text, const char *section, const char *name);
