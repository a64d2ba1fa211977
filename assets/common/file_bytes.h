// Writes a whole buffer to a file, reporting every failure.
#pragma once

#include <cstdint>
#include <vector>

// 0 when every byte was written and the file closed cleanly, -1 otherwise.
int write_bytes(const char *path, const std::vector<uint8_t> &bytes);
