// Floating-point RGBA painting surface: compositing, noise, shapes and conversion to bitmaps.
#include "canvas.h"

// The clamped t is spread over count - 1 segments: with three stops, t = 0.75 gives f = 1.5,
// halfway between stops 1 and 2.
rgba ramp(const rgba *stops, int count, float t) {
  float f = clamp01(t) * (count - 1);
  int i = static_cast<int>(f);
  // At t = 1 there is no next stop to mix with, so reading stops[i + 1] would run past the end.
  if (i >= count - 1) return stops[count - 1];
  return mix(stops[i], stops[i + 1], f - i);
}

canvas::canvas(int width, int height, rgba fill)
    : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}

void canvas::blend(int x, int y, rgba c, float k) {
  if (x < 0 || y < 0 || x >= w || y >= h) return;
  rgba &d = at(x, y);
  float sa = clamp01(c.a * k);
  float oa = sa + d.a * (1 - sa);
  // Both layers are fully transparent: leave the pixel alone rather than divide by zero.
  if (oa <= 0) return;
  // Colours are stored straight, so each is weighted by its alpha and divided by the result's.
  // With sa = 0.5 over d.a = 0.5, oa is 0.75 and the weights are 2/3 and 1/3.
  d.r = (c.r * sa + d.r * d.a * (1 - sa)) / oa;
  d.g = (c.g * sa + d.g * d.a * (1 - sa)) / oa;
  d.b = (c.b * sa + d.b * d.a * (1 - sa)) / oa;
  d.a = oa;
}

uint32_t rng::next() {
  // A zero state would stay zero forever, which is why the constructor replaces seed 0.
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

float rng::uniform() {
  // The top 24 bits fit a float exactly, so the result never rounds up to 1.
  return (next() >> 8) / 16777216.0f;
}

float rng::range(float lo, float hi) {
  return lo + (hi - lo) * uniform();
}

static float lattice(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xffffff) / 16777215.0f;
}

// Smooth value noise in [0, 1].
static float value_noise(float x, float y, uint32_t seed) {
  // Floor, not a plain cast, keeps cells continuous below zero: -0.25 lies in cell -1 with tx =
  // 0.75.
  float fx = std::floor(x), fy = std::floor(y);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  float tx = x - fx, ty = y - fy;
  // Easing flattens the slope at lattice points, hiding creases between cells.
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  float a = lattice(ix, iy, seed), b = lattice(ix + 1, iy, seed);
  float c = lattice(ix, iy + 1, seed), d = lattice(ix + 1, iy + 1, seed);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float fbm(float x, float y, uint32_t seed, int octaves) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int i = 0; i < octaves; i++) {
    sum += amp * value_noise(x, y, seed + i * 101u);
    norm += amp;
    x *= 2.03f, y *= 2.03f, amp *= 0.5f;
  }
  // Dividing by the summed amplitudes keeps the range at [0, 1]; octaves must be at least 1.
  return sum / norm;
}

bool inside_polygon(const point *pts, int count, float x, float y) {
  bool in = false;
  for (int i = 0, j = count - 1; i < count; j = i++) {
    // An edge counts only if its ends lie on different sides of y, so horizontal edges never reach
    // the division.
    if ((pts[i].y > y) != (pts[j].y > y) &&
        x < (pts[j].x - pts[i].x) * (y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
      in = !in;
  }
  return in;
}

void glow(canvas &c, float cx, float cy, float r, rgba colour, float strength) {
  int x0 = static_cast<int>(cx - r), x1 = static_cast<int>(cx + r) + 1;
  int y0 = static_cast<int>(cy - r), y1 = static_cast<int>(cy + r) + 1;
  for (int y = y0; y <= y1; y++)
    for (int x = x0; x <= x1; x++) {
      float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / r;
      if (d < 1) {
        float k = (1 - d) * (1 - d) * strength;
        c.blend(x, y, colour, k);
      }
    }
}

void draw_canvas(canvas &dst, const canvas &src, int x, int y) {
  for (int sy = 0; sy < src.h; sy++)
    for (int sx = 0; sx < src.w; sx++) {
      const rgba &p = src.at(sx, sy);
      if (p.a > 0) dst.blend(x + sx, y + sy, p, 1.0f);
    }
}

static int to_byte(float v) {
  return static_cast<int>(std::lround(clamp01(v) * 255.0f));
}

BITMAP *to_bitmap(const canvas &c, bool masked) {
  BITMAP *bmp = create_bitmap_ex(24, c.w, c.h);
  for (int y = 0; y < c.h; y++)
    for (int x = 0; x < c.w; x++) {
      const rgba &p = c.at(x, y);
      int col;
      if (masked && p.a < 0.5f) {
        col = makecol24(255, 0, 255);
      } else {
        // Scaling by alpha flattens over black; masked pixels keep full colour because they become
        // opaque.
        float k = masked ? 1.0f : p.a;
        int r = to_byte(p.r * k), g = to_byte(p.g * k), b = to_byte(p.b * k);
        if (r >= 240 && b >= 240 && g < 16) g = 16;  // stays visible after 15/16-bit reduction
        col = makecol24(r, g, b);
      }
      putpixel(bmp, x, y, col);
    }
  return bmp;
}

canvas resample(const canvas &src, int width, int height) {
  canvas out(width, height);
  float sx = static_cast<float>(src.w) / width, sy = static_cast<float>(src.h) / height;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      float r = 0, g = 0, b = 0, a = 0;
      int n = 0;
      // Adjacent boxes share their bounds: shrinking 10 rows to 4 takes rows 0-1, 2-4, 5-6 and
      // 7-9.
      for (int yy = static_cast<int>(y * sy); yy < static_cast<int>((y + 1) * sy) && yy < src.h;
           yy++)
        for (int xx = static_cast<int>(x * sx); xx < static_cast<int>((x + 1) * sx) && xx < src.w;
             xx++, n++) {
          const rgba &p = src.at(xx, yy);
          r += p.r * p.a, g += p.g * p.a, b += p.b * p.a, a += p.a;
        }
      // One opaque red pixel among three clear ones gives pure red at alpha 0.25, not darkened
      // red.
      if (a > 0) out.at(x, y) = {r / a, g / a, b / a, a / n};
    }
  return out;
}
