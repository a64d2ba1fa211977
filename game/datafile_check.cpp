// Walks a datafile's object headers through the library's packfile layer, without loading it.
#include "datafile_check.h"

#include <allegro.h>

#include <cstdint>

namespace {

// Reads a big-endian 32-bit value; false when the data ends first.
bool read_long(PACKFILE *f, int32_t *value) {
  unsigned char b[4];
  if (pack_fread(b, 4, f) != 4) return false;
  *value =
      static_cast<int32_t>(static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
                           static_cast<uint32_t>(b[2]) << 8 | b[3]);
  return true;
}

// Reads past size bytes; false when the size is negative or the data ends first. The bytes go
// through a small fixed buffer, so no declared size ever becomes an allocation.
bool skip_bytes(PACKFILE *f, int32_t size) {
  if (size < 0) return false;
  char buffer[4096];
  while (size > 0) {
    const int32_t n = size < static_cast<int32_t>(sizeof buffer) ? size : sizeof buffer;
    if (pack_fread(buffer, n, f) != n) return false;
    size -= n;
  }
  return true;
}

// One object: its properties, each "prop", a property id, a size and that many bytes, then its
// type and its chunk, a stored size (compressed or not), the unpacked size and the stored bytes.
bool read_object(PACKFILE *f, int32_t *type) {
  for (;;) {
    if (!read_long(f, type)) return false;
    if (*type != DAT_PROPERTY) break;
    int32_t id, size;
    if (!read_long(f, &id) || !read_long(f, &size) || !skip_bytes(f, size)) return false;
  }
  int32_t stored, unpacked;
  return read_long(f, &stored) && read_long(f, &unpacked) && skip_bytes(f, stored);
}

}  // namespace

bool datafile_fits(const char *path, const int *types, int count) {
  // F_READ_PACKED takes both the packed and the plain magic and refuses any other file.
  PACKFILE *f = pack_fopen(path, F_READ_PACKED);
  if (!f) return false;
  int32_t magic, objects;
  bool fits =
      read_long(f, &magic) && magic == DAT_MAGIC && read_long(f, &objects) && objects >= count;
  for (int32_t i = 0; fits && i < objects; ++i) {
    int32_t type;
    // DAT_END marks the end of the loaded array, so no object may claim it.
    fits = read_object(f, &type) && type != DAT_END && (i >= count || type == types[i]);
  }
  pack_fclose(f);
  return fits;
}
