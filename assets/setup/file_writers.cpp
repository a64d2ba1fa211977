// Byte order helpers and the 8-bit BMP writer shared by the generator's outputs.
#include <cstdio>

#include "setup_assets.h"

// Builds output in a byte vector and saves it with one write. The 16-bit helpers emit single
// bytes, the 32-bit ones call them twice, and the BMP writer uses the little-endian pair before
// handing its buffer to write_file.
void put_le16(std::vector<uint8_t>& out, unsigned v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}

void put_le32(std::vector<uint8_t>& out, unsigned long v) {
  put_le16(out, v & 0xFFFF);
  put_le16(out, (v >> 16) & 0xFFFF);
}

void put_be16(std::vector<uint8_t>& out, unsigned v) {
  out.push_back((v >> 8) & 0xFF);
  out.push_back(v & 0xFF);
}

void put_be32(std::vector<uint8_t>& out, unsigned long v) {
  put_be16(out, (v >> 16) & 0xFFFF);
  put_be16(out, v & 0xFFFF);
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the condition so that the file is closed even after a short write; it
  // can also fail itself when flushing buffered data.
  return std::fclose(f) == 0 && written;
}

bool write_bmp8(const std::string& path, int w, int h, const std::vector<uint8_t>& pixels,
                const colour palette[256]) {
  // BMP rows are padded to a multiple of four bytes: a width of 5 gives 8, while 320 stays 320.
  const int stride = (w + 3) & ~3;
  // File header, info header and 256 four-byte palette entries: pixels start at byte 1078.
  const unsigned long offset = 14 + 40 + 256 * 4;
  const unsigned long data_size = static_cast<unsigned long>(stride) * h;
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  put_le32(out, offset + data_size);
  put_le32(out, 0);
  put_le32(out, offset);
  put_le32(out, 40);  // BITMAPINFOHEADER
  put_le32(out, w);
  put_le32(out, h);
  put_le16(out, 1);
  put_le16(out, 8);
  put_le32(out, 0);  // no compression
  put_le32(out, data_size);
  put_le32(out, 2835);
  put_le32(out, 2835);
  put_le32(out, 256);
  put_le32(out, 256);
  // 6-bit components widened so that dropping the low two bits gives them back exactly.
  for (int i = 0; i < 256; i++) {
    // Entries are stored blue, green, red, zero; 63 widens to 255 and 32 to 130.
    out.push_back(palette[i].b << 2 | palette[i].b >> 4);
    out.push_back(palette[i].g << 2 | palette[i].g >> 4);
    out.push_back(palette[i].r << 2 | palette[i].r >> 4);
    out.push_back(0);
  }
  // A positive height means the bottom row is stored first.
  for (int y = h - 1; y >= 0; y--) {
    for (int x = 0; x < w; x++) out.push_back(pixels[y * w + x]);
    for (int x = w; x < stride; x++) out.push_back(0);
  }
  return write_file(path, out);
}
