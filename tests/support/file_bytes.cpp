// Whole files read and written byte for byte (see file_bytes.h).
#include "support/file_bytes.h"

#include <cstdio>

// Moves whole files to and from strings in binary mode, so that no byte is translated.
std::string read_bytes(const std::string &path) {
  std::string bytes;
  FILE *file = std::fopen(path.c_str(), "rb");
  if (!file) return bytes;
  char block[65536];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, got);
  std::fclose(file);
  return bytes;
}

int write_bytes(const std::string &path, const std::string &bytes) {
  FILE *file = std::fopen(path.c_str(), "wb");
  if (!file) return -1;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The file is closed even after a short write, and a failed close counts too, since buffered
  // bytes may only be written then.
  return std::fclose(file) == 0 && written ? 0 : -1;
}
