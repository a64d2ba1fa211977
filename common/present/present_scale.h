// The frame scaled into a 32-bit picture through the taps of each axis, its pixels converted
// through a table on the way.
#pragma once

#include <allegro.h>

#include <cstdint>
#include <vector>

#include "present_geometry.h"

// Everything one scale from a frame to a picture of one size needs, made when the size changes
// so that a frame allocates nothing.
struct scale_plan {
  int look;
  int src_w, src_h, dst_w, dst_h;
  std::vector<scale_tap> columns, rows;
  std::vector<uint32_t> column_from, column_next, column_weight;  // the columns' taps, apart
  std::vector<uint32_t> converted;                                // one frame row in 32 bits
  std::vector<uint32_t> wide[2];                                  // two frame rows scaled across
  int wide_row[2];  // which frame row each holds, -1 for none
};

void plan_scale(scale_plan *plan, int look, int src_w, int src_h, int dst_w, int dst_h);

// The 32-bit pixel of each value of an 8, 15 or 16-bit pixel, as the library's own blit converts
// it (for 8 bits through the current palette): 256 or 65536 entries.
void fill_colour_table(int depth, std::vector<uint32_t> *table);

// Scales src (of the plan's source size; 8, 15 or 16 bits through table, or 32 bits as it is)
// into dst, a 32-bit bitmap at least the plan's destination size. With changed (a flag for each
// frame row), only the picture rows that sample a changed frame row are made again; the others
// keep what dst holds. The rows made, and the first and last of them in *first and *last.
int scale_frame(BITMAP *src, const uint32_t *table, scale_plan *plan, BITMAP *dst,
                const uint8_t *changed, int *first, int *last);
