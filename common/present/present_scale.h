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

// Rectangle r of dst, a 32-bit bitmap at least the plan's destination size, made again from src
// (of the plan's source size; 8, 15 or 16 bits through table, or 32 bits as it is); the other
// pixels keep what dst holds. Each pixel is the one a scale of the whole picture makes.
void scale_rect(BITMAP *src, const uint32_t *table, scale_plan *plan, BITMAP *dst,
                const present_rect &r);
