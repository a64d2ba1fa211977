// Writes the library's samples as PCM WAV files, which the library reads but cannot write itself.
#include "wav_file.h"

#include <cstdint>
#include <vector>

#include "byte_order.h"
#include "file_bytes.h"

int save_wav(const char *path, SAMPLE *spl) {
  if (!spl || (spl->bits != 8 && spl->bits != 16)) return -1;
  const unsigned long channels = spl->stereo ? 2 : 1, frame = channels * spl->bits / 8;
  const unsigned long values = spl->len * channels, bytes = spl->len * frame;
  std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
  put_le32(file, 36 + bytes);
  file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put_le32(file, 16);
  put_le16(file, 1);  // PCM
  put_le16(file, channels);
  put_le32(file, static_cast<unsigned long>(spl->freq));
  put_le32(file, spl->freq * frame);  // bytes per second
  put_le16(file, frame);
  put_le16(file, static_cast<unsigned long>(spl->bits));
  file.insert(file.end(), {'d', 'a', 't', 'a'});
  put_le32(file, bytes);
  if (spl->bits == 8) {
    const auto *data = static_cast<const uint8_t *>(spl->data);
    file.insert(file.end(), data, data + values);
  } else {
    // The library keeps 16-bit samples unsigned, offset by half the range.
    const auto *data = static_cast<const uint16_t *>(spl->data);
    for (unsigned long i = 0; i < values; i++) put_le16(file, data[i] ^ 0x8000u);
  }
  return write_bytes(path, file);
}
