// Writes a whole buffer to a file, reporting every failure.
#include "file_bytes.h"

#include <cstdio>

int write_bytes(const char *path, const std::vector<uint8_t> &bytes) {
  std::FILE *f = std::fopen(path, "wb");
  if (!f) return -1;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && written ? 0 : -1;
}
