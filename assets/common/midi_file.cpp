// Standard MIDI Files: the variable-length numbers of track events and the file around the tracks.
#include "midi_file.h"

#include "byte_order.h"
#include "file_bytes.h"

// Builds a MIDI file in memory and writes it in one go. The loop takes seven-bit groups from the
// low end and then emits them reversed, with the top bit set on all but the last: 200 becomes 0x81
// 0x48. Zero still yields one byte.
void put_varlen(std::vector<uint8_t> &out, unsigned long v) {
  uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = v & 0x7F;
    v >>= 7;
  } while (v && n < 5);
  while (n > 1) out.push_back(groups[--n] | 0x80);
  out.push_back(groups[0]);
}

int write_midi_file(const char *path, int division,
                    const std::vector<std::vector<uint8_t>> &tracks) {
  std::vector<uint8_t> file = {'M', 'T', 'h', 'd'};
  // Six bytes cover the three 16-bit fields that follow.
  put_be32(file, 6);
  put_be16(file, 1);
  put_be16(file, tracks.size());
  put_be16(file, static_cast<unsigned long>(division));
  for (const std::vector<uint8_t> &events : tracks) {
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    put_be32(file, events.size());
    file.insert(file.end(), events.begin(), events.end());
  }
  return write_bytes(path, file);
}
