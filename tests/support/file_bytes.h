// Whole files read and written byte for byte, for the tests' inputs and for what the programs
// wrote.
#pragma once

#include <string>

// The file's bytes; empty when it does not exist or cannot be read.
std::string read_bytes(const std::string &path);
// Replaces the file with exactly these bytes. Returns 0 on success, -1 when any step failed.
[[nodiscard]] int write_bytes(const std::string &path, const std::string &bytes);
