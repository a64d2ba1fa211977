// The setup's background picture: hazy hills over a patchwork of fields in evening light.
#include <cmath>

#include "setup_assets.h"

namespace {

// Integer hash of a lattice point, as a value in [0, 1).
double lattice(int i, int j, int seed) {
  uint32_t h = static_cast<uint32_t>(i) * 374761393u + static_cast<uint32_t>(j) * 668265263u +
               static_cast<uint32_t>(seed) * 2147483647u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xFFFFFF) / 16777216.0;
}

double smooth(double t) {
  return t * t * (3 - 2 * t);
}

double noise(double x, double y, int seed) {
  const double fx = std::floor(x), fy = std::floor(y);
  const int i = static_cast<int>(fx), j = static_cast<int>(fy);
  const double u = smooth(x - fx), v = smooth(y - fy);
  const double a = lattice(i, j, seed), b = lattice(i + 1, j, seed);
  const double c = lattice(i, j + 1, seed), d = lattice(i + 1, j + 1, seed);
  return (a + (b - a) * u) * (1 - v) + (c + (d - c) * u) * v;
}

// Four octaves of value noise, in [0, 1).
double fbm(double x, double y, int seed) {
  double sum = 0, amplitude = 0.5, total = 0;
  for (int octave = 0; octave < 4; octave++) {
    sum += amplitude * noise(x, y, seed + octave);
    total += amplitude;
    x *= 2.03;
    y *= 2.03;
    amplitude *= 0.5;
  }
  return sum / total;
}

double clamp01(double v) {
  return v < 0 ? 0 : v > 1 ? 1 : v;
}

struct paint {
  material m;
  double shade;  // 0 dark to 1 light within the material's ramp
};

constexpr double SUN_X = 236, SUN_Y = 90, SUN_R = 7;
constexpr double HORIZON = 112;        // where the sky is lightest
constexpr double GROUND_VANISH = 100;  // the fields' vanishing line
constexpr double GROUND_SCALE = 12000;

double far_ridge(double x) {
  return 92 + 22 * fbm(x * 0.011, 3.5, 11) - 8 * smooth(clamp01(x / 320));
}
double hill_ridge(double x) {
  return 114 + 18 * fbm(x * 0.017, 7.25, 23) - 6 * smooth(clamp01(1 - x / 200));
}
double field_edge(double x) {
  return 131 + 3 * fbm(x * 0.05, 1.5, 31);
}

paint sky(double x, double y) {
  const double dx = x - SUN_X, dy = (y - SUN_Y) * 1.15;
  const double d = std::sqrt(dx * dx + dy * dy);
  if (d < SUN_R) return {GLOW, 1 - 0.35 * d / SUN_R};
  if (d < SUN_R + 9) return {GLOW, 0.55 * (SUN_R + 9 - d) / 9};
  const double height = clamp01((y - PICTURE_TOP) / (HORIZON - PICTURE_TOP));
  const double glow = 0.4 * clamp01(1 - d / 110);
  // Long thin clouds in the upper sky, lit from below by the low sun.
  const double streak = fbm(x * 0.010, y * 0.075, 41) - 0.56 + 0.10 * (1 - height);
  if (streak > 0 && y < HORIZON - 30)
    return {GREYS, clamp01(0.25 + streak * 4 + 0.4 * height + glow)};
  return {SKY, clamp01(height * 0.92 + glow + 0.05 * (fbm(x * 0.03, y * 0.05, 43) - 0.5))};
}

paint far_hills(double x, double y, double ridge) {
  const double slope = far_ridge(x + 2) - far_ridge(x - 2);
  return {FAR_HILLS, clamp01(0.78 - 0.012 * (y - ridge) + 0.06 * slope +
                             0.12 * (fbm(x * 0.05, y * 0.08, 51) - 0.5))};
}

paint hills(double x, double y, double ridge) {
  const double slope = hill_ridge(x + 2) - hill_ridge(x - 2);
  const double wood = fbm(x * 0.03, y * 0.09, 61);
  if (wood > 0.6) return {TREES, clamp01(0.35 + 0.07 * slope + 2.5 * (wood - 0.6))};
  return {HILLS, clamp01(0.62 - 0.01 * (y - ridge) + 0.07 * slope + 0.25 * (wood - 0.5))};
}

// Fields laid out on the ground plane and seen in perspective, with hedges between them.
paint fields(double x, double y) {
  const double z = GROUND_SCALE / (y - GROUND_VANISH);
  const double gx = (x - 160) * z / 160 + 40;
  const double wx = gx + 18 * (noise(0, z * 0.015, 71) - 0.5);
  const double wz = z + 10 * (noise(gx * 0.015, 0, 73) - 0.5);
  const double cx = std::floor(wx / 64), cz = std::floor(wz / 42);
  const double fx = wx - cx * 64, fz = wz - cz * 42;
  const double hedge = 2.2;
  if (fx < hedge || fz < hedge) return {TREES, clamp01(0.3 + 0.5 * fbm(gx * 0.2, z * 0.2, 75))};
  const double pick = lattice(static_cast<int>(cx), static_cast<int>(cz), 77);
  const double base = 0.4 + 0.3 * lattice(static_cast<int>(cx), static_cast<int>(cz), 79);
  const double haze = clamp01((z - 160) / 300);  // distant fields fade towards the middle tones
  const double texture = 0.08 * (fbm(gx * 0.08, z * 0.08, 81) - 0.5);
  material m = pick < 0.4 ? OCHRE : pick < 0.75 ? MEADOW : EARTH;
  double shade = base + texture;
  if (m != MEADOW) {
    // Furrows or rows of stubble, alternating in direction from field to field.
    const double along = lattice(static_cast<int>(cx), static_cast<int>(cz), 83) < 0.5 ? fx : fz;
    const double ridge = std::fabs(along / 3 - std::floor(along / 3) - 0.5) * 2;
    shade += 0.18 * (ridge - 0.5) * (1 - haze);
  }
  return {m, clamp01(shade + (0.6 - shade) * haze * 0.6)};
}

// A tree in the left foreground and bushes at the right frame the scene.
bool foreground(double x, double y, paint& p) {
  struct blob {
    double x, y, r;
  };
  static const blob crown[] = {
      {28, 58, 30},
      {58, 72, 24},
      {10, 90, 26},
      {42, 40, 20},
      {70, 50, 16},
      {-6, 60, 24},
  };
  static const blob bushes[] = {
      {300, 166, 24},
      {270, 172, 16},
      {330, 150, 28}
  };
  for (const blob& b : crown) {
    const double dx = x - b.x, dy = y - b.y;
    const double edge = b.r * (0.82 + 0.3 * fbm(x * 0.15, y * 0.15, 91));
    if (dx * dx + dy * dy < edge * edge) {
      const double lit = clamp01(0.5 + 0.5 * (dx - dy) / b.r);
      p = {TREES, clamp01(0.1 + 0.55 * lit + 0.35 * (fbm(x * 0.2, y * 0.2, 93) - 0.5))};
      return true;
    }
  }
  if (x > 18 && x < 30 + (y - 100) * 0.08 && y > 90) {
    p = {EARTH, clamp01(0.15 + 0.3 * (x - 18) / 12 + 0.2 * (noise(x * 0.5, y * 0.1, 95) - 0.5))};
    return true;
  }
  for (const blob& b : bushes) {
    const double dx = x - b.x, dy = y - b.y;
    const double edge = b.r * (0.8 + 0.35 * fbm(x * 0.18, y * 0.18, 97));
    if (dx * dx + dy * dy < edge * edge) {
      const double lit = clamp01(0.5 + 0.5 * (dx - dy) / b.r);
      p = {TREES, clamp01(0.15 + 0.5 * lit + 0.3 * (fbm(x * 0.25, y * 0.25, 99) - 0.5))};
      return true;
    }
  }
  return false;
}

paint scene(double x, double y) {
  paint p;
  if (foreground(x, y, p)) return p;
  if (y >= field_edge(x)) return fields(x, y);
  const double hr = hill_ridge(x);
  if (y >= hr) return hills(x, y, hr);
  const double fr = far_ridge(x);
  if (y >= fr) return far_hills(x, y, fr);
  return sky(x, y);
}

// 4x4 ordered dither thresholds: smooth shading out of each material's few entries.
const int bayer[4][4] = {
    {0,  8,  2,  10},
    {12, 4,  14, 6 },
    {3,  11, 1,  9 },
    {15, 7,  13, 5 }
};

}  // namespace

void paint_landscape(std::vector<uint8_t>& pixels) {
  pixels.assign(PICTURE_W * PICTURE_H, BAND_COLOUR);
  for (int y = PICTURE_TOP; y <= PICTURE_BOTTOM; y++)
    for (int x = 0; x < PICTURE_W; x++) {
      const paint p = scene(x + 0.5, y + 0.5);
      const ramp& r = material_ramps[p.m];
      const double threshold = (bayer[y & 3][x & 3] + 0.5) / 16;
      int step = static_cast<int>(p.shade * (r.count - 1) + threshold);
      if (step > r.count - 1) step = r.count - 1;
      pixels[y * PICTURE_W + x] = static_cast<uint8_t>(r.first + step);
    }
}
