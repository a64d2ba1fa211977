// The 8-bit BMP writer of the generator's pictures.
//
// Not the library's save_bmp: that one gives the same pixels and palette, but says 2834 pixels a
// metre in the header where these pictures say 2835, and the pictures keep their bytes.
#include "byte_order.h"
#include "file_bytes.h"
#include "setup_assets.h"

bool write_bmp8(const std::string& path, int w, int h, const std::vector<uint8_t>& pixels,
                const colour palette[256]) {
  const int stride = (w + 3) & ~3;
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
    out.push_back(palette[i].b << 2 | palette[i].b >> 4);
    out.push_back(palette[i].g << 2 | palette[i].g >> 4);
    out.push_back(palette[i].r << 2 | palette[i].r >> 4);
    out.push_back(0);
  }
  for (int y = h - 1; y >= 0; y--) {
    for (int x = 0; x < w; x++) out.push_back(pixels[y * w + x]);
    for (int x = w; x < stride; x++) out.push_back(0);
  }
  return write_bytes(path.c_str(), out) == 0;
}
