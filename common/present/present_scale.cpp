// The frame scaled into a 32-bit picture: each frame row converted and scaled across once, each
// picture row copied or blended from two of those.
#include "present_scale.h"

#include <cstring>

namespace {

// a and b blended, b weighing w/256; the three colour bytes at once, two by two.
inline uint32_t blend(uint32_t a, uint32_t b, uint32_t w) {
  const uint32_t v = 256 - w;
  const uint32_t rb = (((a & 0xff00ff) * v + (b & 0xff00ff) * w) >> 8) & 0xff00ff;
  const uint32_t g = (((a & 0x00ff00) * v + (b & 0x00ff00) * w) >> 8) & 0x00ff00;
  return rb | g;
}

// A picture row mixed from two: the three rows never overlap, so the loop runs on vectors.
void blend_rows(uint32_t *__restrict out, const uint32_t *__restrict a,
                const uint32_t *__restrict b, uint32_t w, int n) {
  for (int x = 0; x < n; ++x) out[x] = blend(a[x], b[x], w);
}

// A frame row scaled across: every pixel mixed from its two taps (a weight of 0 leaves the first
// as it is), with no branch in the loop.
void scale_across(uint32_t *__restrict out, const uint32_t *__restrict in,
                  const uint32_t *__restrict from, const uint32_t *__restrict next,
                  const uint32_t *__restrict weight, int n) {
  for (int x = 0; x < n; ++x) out[x] = blend(in[from[x]], in[next[x]], weight[x]);
}

// Frame row y's columns from..to converted into out, at their own places.
void convert_row(BITMAP *src, int y, const uint32_t *table, int from, int to, uint32_t *out) {
  switch (bitmap_color_depth(src)) {
    case 8: {
      const uint8_t *in = src->line[y];
      for (int x = from; x <= to; ++x) out[x] = table[in[x]];
      break;
    }
    case 15:
    case 16: {
      const uint16_t *in = reinterpret_cast<const uint16_t *>(src->line[y]);
      for (int x = from; x <= to; ++x) out[x] = table[in[x]];
      break;
    }
    default:
      std::memcpy(out + from, reinterpret_cast<const uint32_t *>(src->line[y]) + from,
                  sizeof(uint32_t) * static_cast<size_t>(to - from + 1));
      break;
  }
}

// Frame row y scaled across picture columns x0..x1 - 1 into one of the two wide rows, at their
// own places; the row, or the one already there.
const uint32_t *wide_row(BITMAP *src, int y, const uint32_t *table, scale_plan *plan, int x0,
                         int x1) {
  for (int i = 0; i < 2; ++i)
    if (plan->wide_row[i] == y) return plan->wide[i].data();
  // Rows come in order, so the lower of the two held is the one no longer needed.
  const int slot = plan->wide_row[0] < plan->wide_row[1] ? 0 : 1;
  const uint32_t *from = plan->column_from.data(), *next = plan->column_next.data();
  convert_row(src, y, table, static_cast<int>(from[x0]), static_cast<int>(next[x1 - 1]),
              plan->converted.data());
  uint32_t *out = plan->wide[slot].data();
  scale_across(out + x0, plan->converted.data(), from + x0, next + x0,
               plan->column_weight.data() + x0, x1 - x0);
  plan->wide_row[slot] = y;
  return out;
}

}  // namespace

void plan_scale(scale_plan *plan, int look, int src_w, int src_h, int dst_w, int dst_h) {
  plan->look = look;
  plan->src_w = src_w;
  plan->src_h = src_h;
  plan->dst_w = dst_w;
  plan->dst_h = dst_h;
  plan->columns.resize(static_cast<size_t>(dst_w));
  plan->rows.resize(static_cast<size_t>(dst_h));
  scale_axis(look, src_w, dst_w, plan->columns.data());
  plan->column_from.resize(static_cast<size_t>(dst_w));
  plan->column_next.resize(static_cast<size_t>(dst_w));
  plan->column_weight.resize(static_cast<size_t>(dst_w));
  for (size_t x = 0; x < static_cast<size_t>(dst_w); ++x) {
    const scale_tap t = plan->columns[x];
    plan->column_from[x] = static_cast<uint32_t>(t.index);
    plan->column_next[x] = static_cast<uint32_t>(t.index < src_w - 1 ? t.index + 1 : t.index);
    plan->column_weight[x] = static_cast<uint32_t>(t.weight);
  }
  scale_axis(look, src_h, dst_h, plan->rows.data());
  plan->converted.resize(static_cast<size_t>(src_w));
  for (std::vector<uint32_t> &row : plan->wide) row.resize(static_cast<size_t>(dst_w));
  plan->wide_row[0] = plan->wide_row[1] = -1;
}

void fill_colour_table(int depth, std::vector<uint32_t> *table) {
  const int count = depth == 8 ? 256 : 65536;
  table->resize(static_cast<size_t>(count));
  // The library's blit does the conversion, so that a scaled frame has the colours of a copied
  // one.
  BITMAP *values = create_bitmap_ex(depth, 256, count / 256);
  BITMAP *wide = create_bitmap_ex(32, 256, count / 256);
  if (!values || !wide) {
    if (values) destroy_bitmap(values);
    if (wide) destroy_bitmap(wide);
    table->assign(static_cast<size_t>(count), 0);
    return;
  }
  for (int v = 0; v < count; ++v) {
    if (depth == 8)
      values->line[v / 256][v % 256] = static_cast<uint8_t>(v);
    else
      reinterpret_cast<uint16_t *>(values->line[v / 256])[v % 256] = static_cast<uint16_t>(v);
  }
  blit(values, wide, 0, 0, 0, 0, 256, count / 256);
  for (int v = 0; v < count; ++v)
    (*table)[static_cast<size_t>(v)] = reinterpret_cast<uint32_t *>(wide->line[v / 256])[v % 256];
  destroy_bitmap(values);
  destroy_bitmap(wide);
}

void scale_rect(BITMAP *src, const uint32_t *table, scale_plan *plan, BITMAP *dst,
                const present_rect &r) {
  if (r.w <= 0 || r.h <= 0) return;
  plan->wide_row[0] = plan->wide_row[1] = -1;  // made for another frame or other columns
  const int last = plan->src_h - 1;
  const int x0 = r.x, x1 = r.x + r.w;
  const size_t bytes = sizeof(uint32_t) * static_cast<size_t>(r.w);
  for (int y = r.y; y < r.y + r.h; ++y) {
    const scale_tap t = plan->rows[static_cast<size_t>(y)];
    const int next = t.weight && t.index < last ? t.index + 1 : t.index;
    uint32_t *out = reinterpret_cast<uint32_t *>(dst->line[y]) + x0;
    const uint32_t *a = wide_row(src, t.index, table, plan, x0, x1) + x0;
    if (!t.weight) {
      std::memcpy(out, a, bytes);
      continue;
    }
    blend_rows(out, a, wide_row(src, next, table, plan, x0, x1) + x0,
               static_cast<uint32_t>(t.weight), r.w);
  }
}
