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

// Ridged noise gives the distant range sharper peaks than the rounded hills in front of it.
double far_ridge(double x) {
  const double n = fbm(x * 0.009, 3.5, 11);
  return 104 - 30 * (1 - std::fabs(2 * n - 1)) + 6 * smooth(clamp01(x / 320));
}
double near_ridge(double x) {
  return 110 - 16 * fbm(x * 0.013, 9.5, 13);
}
double hill_base(double x) {
  return 116 + 16 * fbm(x * 0.015, 7.25, 23) - 6 * smooth(clamp01(1 - x / 200));
}
double field_edge(double x) {
  return 131 + 3 * fbm(x * 0.05, 1.5, 31);
}

// Woods along the hilltops: round crowns of a few pixels where the wood noise is dense.
double crown_height(double x) {
  if (fbm(x * 0.02, 5.5, 25) < 0.5) return 0;
  const double cell = std::floor(x / 5);
  double top = 0;
  for (double c = cell - 1; c <= cell + 1; c++) {
    const double cx = c * 5 + 5 * lattice(static_cast<int>(c), 0, 27);
    const double r = 2.5 + 2.5 * lattice(static_cast<int>(c), 1, 27);
    const double d = x - cx;
    if (d * d < r * r) top = std::fmax(top, std::sqrt(r * r - d * d) + r * 0.4);
  }
  return top;
}

// A few gulls far off in the sky.
bool bird(double x, double y) {
  struct gull {
    int x, y;
  };
  static const gull gulls[] = {
      {112, 44},
      {121, 49},
      {131, 42},
      {176, 34}
  };
  static const int shape[5][2] = {
      {-2, 1},
      {-1, 0},
      {0,  1},
      {1,  0},
      {2,  1}
  };
  for (const gull& g : gulls)
    for (const auto& s : shape)
      if (static_cast<int>(x) == g.x + s[0] && static_cast<int>(y) == g.y + s[1]) return true;
  return false;
}

paint sky(double x, double y) {
  if (bird(x, y)) return {GREYS, 0};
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

// The distant ranges: the far one pale with haze, the nearer one darker; both misty at the foot.
paint far_hills(double x, double y, double ridge, bool nearer) {
  const double slope =
      nearer ? near_ridge(x + 2) - near_ridge(x - 2) : far_ridge(x + 2) - far_ridge(x - 2);
  const double base = nearer ? 0.22 : 0.5;
  return {FAR_HILLS, clamp01(base + 0.02 * (y - ridge) + 0.05 * slope +
                             0.1 * (fbm(x * 0.05, y * 0.08, nearer ? 53 : 51) - 0.5))};
}

paint hills(double x, double y, double base) {
  if (y < base) return {TREES, clamp01(0.35 + 0.12 * (base - y) / 4)};
  const double slope = hill_base(x + 2) - hill_base(x - 2);
  const double wood = fbm(x * 0.03, y * 0.09, 61);
  if (wood > 0.6) return {TREES, clamp01(0.35 + 0.07 * slope + 2.5 * (wood - 0.6))};
  return {HILLS, clamp01(0.62 - 0.01 * (y - base) + 0.07 * slope + 0.25 * (wood - 0.5))};
}

// A farmhouse on the right, where the hills meet the fields: stone walls, a red roof, a chimney.
bool farmhouse(double x, double y, paint& p) {
  constexpr double LEFT = 262, RIGHT = 280, EAVES = 124, FLOOR = 132, RIDGE = 118;
  constexpr double GABLE = 268;  // the gable end faces the sun on the right of it
  if (x >= LEFT && x < RIGHT && y >= EAVES && y < FLOOR) {
    const bool window = (x >= 272 && x < 274 && y >= 126 && y < 128);
    p = {GREYS, window ? 0.05 : x >= GABLE ? 0.85 : 0.45};
    return true;
  }
  const double half = (RIGHT - LEFT) / 2 + 1;
  const double mid = (LEFT + RIGHT) / 2;
  if (y >= RIDGE && y < EAVES &&
      std::fabs(x - mid) < half * (y - RIDGE + 1) / (EAVES - RIDGE + 1)) {
    p = {ROOF, x >= mid ? 0.85 : 0.35};
    return true;
  }
  if (x >= 275 && x < 277 && y >= 115 && y < 121) {
    p = {GREYS, 0.3};
    return true;
  }
  return false;
}

// Fields laid out on the ground plane and seen in perspective, with hedges between them and a
// track winding off into the distance.
paint fields(double x, double y) {
  const double z = GROUND_SCALE / (y - GROUND_VANISH);
  const double gx = (x - 160) * z / 160 + 40;
  const double track = gx - (10 + 140 * (noise(z * 0.006, 0.5, 85) - 0.5));
  if (std::fabs(track) < 7) return {EARTH, clamp01(0.72 - 0.25 * std::fabs(track) / 7)};
  const double wx = gx + 18 * (noise(0, z * 0.015, 71) - 0.5);
  const double wz = z + 10 * (noise(gx * 0.015, 0, 73) - 0.5);
  const double cx = std::floor(wx / 64), cz = std::floor(wz / 42);
  const double fx = wx - cx * 64, fz = wz - cz * 42;
  const double hedge = 2.2;
  if (fx < hedge || fz < hedge) return {TREES, clamp01(0.3 + 0.5 * fbm(gx * 0.2, z * 0.2, 75))};
  const int ix = static_cast<int>(cx), iz = static_cast<int>(cz);
  const double pick = lattice(ix, iz, 77);
  const double base = 0.4 + 0.3 * lattice(ix, iz, 79);
  const double haze = clamp01((z - 160) / 300);  // distant fields fade towards the middle tones
  const double texture = 0.08 * (fbm(gx * 0.08, z * 0.08, 81) - 0.5);
  const material m = pick < 0.4 ? OCHRE : pick < 0.75 ? MEADOW : EARTH;
  double shade = base + texture;
  if (m != MEADOW) {
    // Furrows or rows of stubble, alternating in direction from field to field.
    const double along = lattice(ix, iz, 83) < 0.5 ? fx : fz;
    const double ridge = std::fabs(along / 3 - std::floor(along / 3) - 0.5) * 2;
    shade += 0.18 * (ridge - 0.5) * (1 - haze);
  }
  return {m, clamp01(shade + (0.6 - shade) * haze * 0.6)};
}

struct blob {
  double x, y, r;
};

// Leafy crowns lit from the upper right, with ragged edges.
bool leaves(const blob* blobs, int count, double x, double y, int seed, paint& p) {
  for (int i = 0; i < count; i++) {
    const blob& b = blobs[i];
    const double dx = x - b.x, dy = y - b.y;
    const double edge = b.r * (0.8 + 0.33 * fbm(x * 0.16, y * 0.16, seed));
    if (dx * dx + dy * dy < edge * edge) {
      const double lit = clamp01(0.5 + 0.5 * (dx - dy) / b.r);
      p = {TREES, clamp01(0.12 + 0.52 * lit + 0.34 * (fbm(x * 0.22, y * 0.22, seed + 1) - 0.5))};
      return true;
    }
  }
  return false;
}

// A tree in the left foreground and bushes at the right frame the scene.
bool foreground(double x, double y, paint& p) {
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
  if (leaves(crown, 6, x, y, 91, p)) return true;
  if (x > 18 && x < 30 + (y - 100) * 0.08 && y > 90) {
    p = {EARTH, clamp01(0.15 + 0.3 * (x - 18) / 12 + 0.2 * (noise(x * 0.5, y * 0.1, 95) - 0.5))};
    return true;
  }
  return leaves(bushes, 3, x, y, 97, p);
}

paint scene(double x, double y) {
  paint p;
  if (foreground(x, y, p)) return p;
  if (farmhouse(x, y, p)) return p;
  if (y >= field_edge(x)) return fields(x, y);
  const double base = hill_base(x);
  if (y >= base - crown_height(x)) return hills(x, y, base);
  const double nr = near_ridge(x);
  if (y >= nr) return far_hills(x, y, nr, true);
  const double fr = far_ridge(x);
  if (y >= fr) return far_hills(x, y, fr, false);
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
