// What changed between two frames, grouped into bands, and the part of a scaled picture it reaches.
#include "frame_changes.h"

#include <algorithm>
#include <cstring>

namespace {

// Reduces the difference between two frames to a few rectangles and finds where they land on a
// scaled picture. find_changes fills the caller's spans row by row through differing_span,
// group_bands joins them from top to bottom, and picture_reach carries each band through the taps
// of both axes. Areas are long long so that the cost comparison does not overflow.
long long area(const present_rect &r) {
  return static_cast<long long>(r.w) * r.h;
}

present_rect bounding(const present_rect &a, const present_rect &b) {
  const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  const int right = std::max(a.x + a.w, b.x + b.w), bottom = std::max(a.y + a.h, b.y + b.h);
  return {x, y, right - x, bottom - y};
}

}  // namespace

row_span differing_span(const uint8_t *a, const uint8_t *b, int n, int bytes) {
  const size_t size = static_cast<size_t>(n) * static_cast<size_t>(bytes);
  // Past this test some byte differs, which is what stops the unbounded byte loops below.
  if (std::memcmp(a, b, size) == 0) return {0, -1};
  // Words first, from both ends, then the bytes inside the word that differs.
  size_t lo = 0, hi = size;
  while (lo + 8 <= size && std::memcmp(a + lo, b + lo, 8) == 0) lo += 8;
  while (a[lo] == b[lo]) ++lo;
  while (hi >= lo + 8 && std::memcmp(a + hi - 8, b + hi - 8, 8) == 0) hi -= 8;
  while (a[hi - 1] == b[hi - 1]) --hi;
  // Byte offsets become pixels: with 2 bytes a pixel, differing bytes 5 to 8 give pixels 2 to 4.
  return {static_cast<int>(lo / static_cast<size_t>(bytes)),
          static_cast<int>((hi - 1) / static_cast<size_t>(bytes))};
}

int group_bands(const row_span *spans, int rows, int overhead, present_rect *out, int max) {
  int count = 0;
  bool open = false;
  present_rect band = {0, 0, 0, 0};
  const auto close = [&]() {
    if (count < max)
      out[count++] = band;
    else
      out[max - 1] = bounding(out[max - 1], band);
  };
  for (int y = 0; y < rows; ++y) {
    const row_span s = spans[y];
    if (s.first > s.last) continue;
    const present_rect row = {s.first, y, s.last - s.first + 1, 1};
    if (!open) {
      band = row, open = true;
      continue;
    }
    const present_rect joined = bounding(band, row);
    // With an overhead of 2048, two 640-pixel rows join up to a height of 5 (3200 against 3328)
    // but not 6 (3840).
    if (area(joined) <= area(band) + area(row) + overhead) {
      band = joined;
      continue;
    }
    close();
    band = row;
  }
  // A band is closed in the loop only when a later row refuses it, so the last one is still open
  // here.
  if (open && max > 0) close();
  return count;
}

void picture_reach(const scale_tap *taps, int count, int from, int to, int *first, int *last) {
  // Both ends of what a pixel reads grow along the axis, so each bound is a partition point.
  const scale_tap *end = taps + count;
  // A tap of index 2 reaches pixel 3 only if it has a weight.
  const scale_tap *lo = std::partition_point(
      taps, end, [from](const scale_tap &t) { return t.index + (t.weight ? 1 : 0) < from; });
  const scale_tap *hi =
      std::partition_point(taps, end, [to](const scale_tap &t) { return t.index <= to; });
  *first = static_cast<int>(lo - taps);
  *last = static_cast<int>(hi - taps) - 1;
}

void find_changes(BITMAP *now, BITMAP *shown, row_span *spans, const scale_tap *columns,
                  int picture_w, const scale_tap *rows, int picture_h, frame_changes *out) {
  // Rounded up, so 15-bit pixels count as 2 bytes.
  const int bytes = (bitmap_color_depth(now) + 7) / 8;
  for (int y = 0; y < now->h; ++y)
    spans[y] = differing_span(now->line[y], shown->line[y], now->w, bytes);
  out->count = group_bands(spans, now->h, CHANGE_OVERHEAD, out->frame, MOST_CHANGES);
  for (int i = 0; i < out->count; ++i) {
    const present_rect &f = out->frame[i];
    present_rect &p = out->picture[i];
    if (!columns) {
      p = f;
      continue;
    }
    int right, bottom;
    picture_reach(columns, picture_w, f.x, f.x + f.w - 1, &p.x, &right);
    picture_reach(rows, picture_h, f.y, f.y + f.h - 1, &p.y, &bottom);
    // A picture smaller than the frame can skip frame pixels; a band no tap reads gets size 0 but
    // keeps its entry.
    p.w = right >= p.x ? right - p.x + 1 : 0;
    p.h = bottom >= p.y ? bottom - p.y + 1 : 0;
  }
}
