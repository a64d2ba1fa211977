// What changed between two frames, as the few rectangles worth making and sending again, and
// which pixels of a scaled picture read a part of the frame.
#pragma once

#include <allegro.h>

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

// The rectangles to make and send again for a new frame: the bands of changed frame rows, and
// for a scaled picture what of it each band reaches.
enum { MOST_CHANGES = 16 };
struct frame_changes {
  int count;
  present_rect frame[MOST_CHANGES];    // in frame pixels
  present_rect picture[MOST_CHANGES];  // in picture pixels; the frame's own without a scale
};

// A rectangle of its own costs about this many frame pixels besides its area: the calls that
// scale it and hand it to the X server.
enum { CHANGE_OVERHEAD = 2048 };

// now against shown (bitmaps of one size and depth); spans holds one entry for each row. With
// columns and rows (the taps of a picture of picture_w x picture_h), each band's reach on it.
void find_changes(BITMAP *now, BITMAP *shown, row_span *spans, const scale_tap *columns,
                  int picture_w, const scale_tap *rows, int picture_h, frame_changes *out);
