// Floating-point RGBA painting surface with anti-aliased shapes, shared by every painted asset.
#pragma once

#include <allegro.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "shapes.h"

struct rgba {
  float r, g, b, a;
};

inline rgba rgb(int r, int g, int b, float a = 1.0f) {
  return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}
inline rgba mix(rgba p, rgba q, float t) {
  return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t,
          p.a + (q.a - p.a) * t};
}
inline rgba shade(rgba p, float f) {
  return {p.r * f, p.g * f, p.b * f, p.a};
}
inline rgba with_alpha(rgba p, float a) {
  return {p.r, p.g, p.b, a};
}
inline float clamp01(float v) {
  return v < 0 ? 0 : (v > 1 ? 1 : v);
}
inline float smoothstep(float e0, float e1, float v) {
  float t = clamp01((v - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

// Colour ramp through evenly spaced stops, t in [0, 1].
rgba ramp(const rgba *stops, int count, float t);

struct canvas {
  int w = 0, h = 0;
  std::vector<rgba> px;  // straight (not premultiplied) colour, alpha = coverage

  canvas(int width, int height, rgba fill = {0, 0, 0, 0});
  rgba &at(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
  const rgba &at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
  // Composites colour c with extra opacity k over the pixel (x, y); outside pixels are ignored.
  void blend(int x, int y, rgba c, float k);
};

// Deterministic pseudo-random numbers: the same sequence on every build.
struct rng {
  uint32_t state;
  explicit rng(uint32_t seed) : state(seed ? seed : 1u) {}
  uint32_t next();
  float uniform();                  // [0, 1)
  float range(float lo, float hi);  // [lo, hi)
};

// Octaves of smooth value noise in [0, 1], for textures such as clouds, wood and sawdust.
float fbm(float x, float y, uint32_t seed, int octaves);

// Fills every pixel of the box whose sub-samples fall inside the shape, 4x4 sub-samples a pixel.
// inside(x, y) tests a point in pixel coordinates, paint(x, y) gives the colour at the pixel
// centre.
template <class Inside, class Paint>
void fill_shape(canvas &c, float x0, float y0, float x1, float y1, Inside inside, Paint paint) {
  int ix0 = static_cast<int>(std::floor(x0)), iy0 = static_cast<int>(std::floor(y0));
  int ix1 = static_cast<int>(std::ceil(x1)), iy1 = static_cast<int>(std::ceil(y1));
  if (ix0 < 0) ix0 = 0;
  if (iy0 < 0) iy0 = 0;
  if (ix1 > c.w) ix1 = c.w;
  if (iy1 > c.h) iy1 = c.h;
  for (int y = iy0; y < iy1; y++) {
    for (int x = ix0; x < ix1; x++) {
      int hits = 0;
      for_each_sample(x, y, 4, 1.0f, [&](float sx, float sy) { hits += inside(sx, sy) ? 1 : 0; });
      if (hits) c.blend(x, y, paint(x + 0.5f, y + 0.5f), hits / 16.0f);
    }
  }
}

// One of the shared shapes, filled within the box that holds it.
template <class Paint>
void fill_shape(canvas &c, const shape &s, float x0, float y0, float x1, float y1, Paint paint) {
  fill_shape(
      c, x0, y0, x1, y1, [&s](float x, float y) { return shape_contains(s, x, y); }, paint);
}

struct solid {
  rgba c;
  rgba operator()(float, float) const { return c; }
};

// Vertical gradient between two colours over [ya, yb].
struct vgradient {
  rgba top, bottom;
  float ya, yb;
  rgba operator()(float, float y) const { return mix(top, bottom, clamp01((y - ya) / (yb - ya))); }
};

template <class Paint>
void fill_ellipse(canvas &c, float cx, float cy, float rx, float ry, Paint paint) {
  fill_shape(c, {SHAPE_ELLIPSE, cx, cy, rx, ry, 0}, cx - rx, cy - ry, cx + rx, cy + ry, paint);
}

template <class Paint>
void fill_rect(canvas &c, float x0, float y0, float x1, float y1, Paint paint) {
  fill_shape(c, {SHAPE_ROUND_RECT, x0, y0, x1, y1, 0}, x0, y0, x1, y1, paint);
}

// Rectangle with corners rounded by radius r.
template <class Paint>
void fill_round_rect(canvas &c, float x0, float y0, float x1, float y1, float r, Paint paint) {
  fill_shape(c, {SHAPE_ROUND_RECT, x0, y0, x1, y1, r}, x0, y0, x1, y1, paint);
}

// A stroke of the given width with round ends.
template <class Paint>
void fill_line(canvas &c, float ax, float ay, float bx, float by, float width, Paint paint) {
  float r = width / 2;
  fill_shape(c, {SHAPE_CAPSULE, ax, ay, bx, by, r}, std::fmin(ax, bx) - r, std::fmin(ay, by) - r,
             std::fmax(ax, bx) + r, std::fmax(ay, by) + r, paint);
}

struct point {
  float x, y;
};

bool inside_polygon(const point *pts, int count, float x, float y);

template <class Paint>
void fill_polygon(canvas &c, const std::vector<point> &pts, Paint paint) {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const point &p : pts) {
    x0 = std::fmin(x0, p.x), y0 = std::fmin(y0, p.y);
    x1 = std::fmax(x1, p.x), y1 = std::fmax(y1, p.y);
  }
  const point *data = pts.data();
  int count = static_cast<int>(pts.size());
  fill_shape(
      c, x0, y0, x1, y1, [=](float x, float y) { return inside_polygon(data, count, x, y); },
      paint);
}

// Soft round glow: opacity falls off smoothly from the centre to radius r.
void glow(canvas &c, float cx, float cy, float r, rgba colour, float strength);

// Copies src over dst with its top-left corner at (x, y), alpha compositing.
void draw_canvas(canvas &dst, const canvas &src, int x, int y);

// Converts to a 24-bit bitmap. Opaque pictures are flattened over black; masked ones turn every
// pixel under half coverage into the library's mask colour, and keep other pixels clear of it
// (also after reduction to 15 or 16 bits, where near-magenta would collapse into the mask).
BITMAP *to_bitmap(const canvas &c, bool masked);

// Area-averaged resize (premultiplied), for small copies of painted sprites.
canvas resample(const canvas &src, int width, int height);
