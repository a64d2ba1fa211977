// FLI encoder: 8-bit frames of one palette, the first run-length coded, later ones as line deltas.
#include <cstdio>
#include <cstring>
#include <vector>

#include "byte_order.h"
#include "vell_assets.h"

enum {
  FLI_MAGIC = 0xAF11,
  FRAME_MAGIC = 0xF1FA,
  CHUNK_COLOR = 11,  // palette, 6-bit components
  CHUNK_LC = 12,     // changed lines against the previous frame
  CHUNK_BRUN = 15,   // whole frame, run-length coded
  HEADER_SIZE = 128,
  MAX_RUN = 127
};

typedef std::vector<uint8_t> bytes;

struct fli_writer {
  std::FILE *file;
  int width, height, speed, frames;
  RGB palette[256];
  bytes previous;
  long size;
  bool failed;  // a write fell short: fli_finish reports it
};

static void add_chunk(bytes &frame, int type, const bytes &data) {
  long size = 6 + static_cast<long>(data.size());
  size += size & 1;  // chunks keep an even size
  put_le32(frame, size);
  put_le16(frame, type);
  frame.insert(frame.end(), data.begin(), data.end());
  if (data.size() & 1) frame.push_back(0);
}

static int run_length(const unsigned char *p, int n) {
  int r = 1;
  while (r < n && r < MAX_RUN && p[r] == p[0]) r++;
  return r;
}

// One line as run-length packets: replicate runs of three or more, copy the rest literally.
// BRUN counts a replicate run positive and a literal negative; LC does the opposite.
static int encode_runs(bytes &out, const unsigned char *p, int n, int replicate_sign) {
  int packets = 0, i = 0;
  while (i < n) {
    int r = run_length(p + i, n - i);
    if (r >= 3) {
      out.push_back(static_cast<unsigned char>(replicate_sign * r));
      out.push_back(p[i]);
      i += r;
    } else {
      int start = i;
      while (i < n && i - start < MAX_RUN && run_length(p + i, n - i) < 3) i++;
      out.push_back(static_cast<unsigned char>(-replicate_sign * (i - start)));
      out.insert(out.end(), p + start, p + i);
    }
    packets++;
  }
  return packets;
}

static bytes encode_brun(const fli_writer &f, const unsigned char *pixels) {
  bytes out;
  for (int y = 0; y < f.height; y++) {
    size_t count_at = out.size();
    out.push_back(0);
    int packets = encode_runs(out, pixels + y * f.width, f.width, 1);
    out[count_at] = static_cast<unsigned char>(packets > 255 ? 255 : packets);
  }
  return out;
}

// Changed lines only: each line holds packets of (pixels to skip, run-length data).
static bool encode_lc_line(bytes &out, const unsigned char *now, const unsigned char *before,
                           int width) {
  size_t count_at = out.size();
  out.push_back(0);
  int packets = 0, x = 0;
  while (x < width) {
    int skip = 0;
    while (x < width && now[x] == before[x]) x++, skip++;
    if (x >= width) break;
    while (skip > 255) {  // an empty copy carries a long skip
      out.push_back(255);
      out.push_back(0);
      skip -= 255, packets++;
    }
    // The changed span, bridging gaps of two unchanged pixels or fewer.
    int end = x;
    while (end < width) {
      if (now[end] != before[end]) {
        end++;
        continue;
      }
      int gap = 0;
      while (end + gap < width && now[end + gap] == before[end + gap] && gap < 3) gap++;
      if (gap >= 3 || end + gap >= width) break;
      end += gap;
    }
    bool first = true;
    while (x < end) {
      int r = run_length(now + x, end - x);
      out.push_back(static_cast<unsigned char>(first ? skip : 0));
      first = false;
      if (r >= 3) {
        out.push_back(static_cast<unsigned char>(-r));
        out.push_back(now[x]);
        x += r;
      } else {
        int start = x;
        while (x < end && x - start < MAX_RUN && run_length(now + x, end - x) < 3) x++;
        out.push_back(static_cast<unsigned char>(x - start));
        out.insert(out.end(), now + start, now + x);
      }
      packets++;
    }
  }
  if (packets > 255) return false;
  out[count_at] = static_cast<unsigned char>(packets);
  return true;
}

// Empty when nothing changed; false when a line needs more packets than LC can count.
static bool encode_lc(const fli_writer &f, const unsigned char *pixels, bytes &out) {
  int w = f.width, first = -1, last = -1;
  for (int y = 0; y < f.height; y++)
    if (std::memcmp(pixels + y * w, &f.previous[y * w], w) != 0) {
      if (first < 0) first = y;
      last = y;
    }
  out.clear();
  if (first < 0) return true;
  put_le16(out, first);
  put_le16(out, last - first + 1);
  for (int y = first; y <= last; y++)
    if (!encode_lc_line(out, pixels + y * w, &f.previous[y * w], w)) return false;
  return true;
}

fli_writer *fli_create(const char *path, int width, int height, int speed_jiffies,
                       const RGB *palette) {
  std::FILE *file = std::fopen(path, "wb");
  if (!file) return nullptr;
  fli_writer *f = new fli_writer{file, width, height, speed_jiffies, 0, {}, {}, HEADER_SIZE, false};
  std::memcpy(f->palette, palette, sizeof f->palette);
  bytes header(HEADER_SIZE, 0);
  // Filled in by fli_finish.
  f->failed = std::fwrite(header.data(), 1, header.size(), file) != header.size();
  return f;
}

void fli_add_frame(fli_writer *f, const unsigned char *pixels) {
  bytes chunks;
  int count = 0;
  if (f->frames == 0) {
    bytes colours;
    put_le16(colours, 1);  // one packet: skip 0, all 256 colours
    colours.push_back(0);
    colours.push_back(0);
    for (int i = 0; i < 256; i++) {
      colours.push_back(f->palette[i].r);
      colours.push_back(f->palette[i].g);
      colours.push_back(f->palette[i].b);
    }
    add_chunk(chunks, CHUNK_COLOR, colours);
    add_chunk(chunks, CHUNK_BRUN, encode_brun(*f, pixels));
    count = 2;
  } else {
    bytes delta;
    bytes full = encode_brun(*f, pixels);
    if (encode_lc(*f, pixels, delta) && delta.size() < full.size()) {
      if (!delta.empty()) add_chunk(chunks, CHUNK_LC, delta), count = 1;
    } else {
      add_chunk(chunks, CHUNK_BRUN, full), count = 1;
    }
  }
  bytes frame;
  put_le32(frame, 16 + static_cast<long>(chunks.size()));
  put_le16(frame, FRAME_MAGIC);
  put_le16(frame, count);
  frame.resize(16, 0);
  frame.insert(frame.end(), chunks.begin(), chunks.end());
  if (std::fwrite(frame.data(), 1, frame.size(), f->file) != frame.size()) f->failed = true;
  f->size += static_cast<long>(frame.size());
  f->previous.assign(pixels, pixels + f->width * f->height);
  f->frames++;
}

int fli_finish(fli_writer *f) {
  bytes header;
  put_le32(header, f->size);
  put_le16(header, FLI_MAGIC);
  put_le16(header, f->frames);
  put_le16(header, f->width);
  put_le16(header, f->height);
  put_le16(header, 8);  // bits per pixel
  put_le16(header, 0);  // flags
  put_le32(header, f->speed);
  header.resize(HEADER_SIZE, 0);
  int failed = f->failed || std::fseek(f->file, 0, SEEK_SET) ||
               std::fwrite(header.data(), 1, header.size(), f->file) != header.size();
  failed |= std::fclose(f->file);
  delete f;
  return failed ? -1 : 0;
}
