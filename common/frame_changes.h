// What changed between two frames, as the few rectangles worth making and sending again, and
// which pixels of a scaled picture read a part of the frame.
#pragma once

#include <cstdint>

#include "present_geometry.h"

// The pixels of one row that differ, first to last; first > last when none does.
struct row_span {
  int first, last;
};

// Row a against row b, each n pixels of bytes bytes.
row_span differing_span(const uint8_t *a, const uint8_t *b, int n, int bytes);

// The changed rows (one span for each of rows rows) grouped into bands: a row joins the band
// above it while the band's bounding rectangle grown to hold it costs no more than a rectangle of
// its own, which costs overhead pixels besides its area. Up to max rectangles in out (more are
// merged into the last one); their count.
int group_bands(const row_span *spans, int rows, int overhead, present_rect *out, int max);

// The pixels of an axis scaled through taps (count entries, each reading its index and, with a
// weight, the pixel after it) that read any source pixel from..to: *first..*last, first > last
// when none does.
void picture_reach(const scale_tap *taps, int count, int from, int to, int *first, int *last);
