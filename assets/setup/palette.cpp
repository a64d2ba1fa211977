// The setup's palette: the font's blue ramp, the help line's grey ramp and the picture's colours.
#include "setup_assets.h"

// The picture's ramps, dark to middle to light, in palette order (32 to 248, then the greys).
// clang-format off
const ramp material_ramps[MATERIALS] = {
  /* material    first count  dark          middle        light */
  /* SKY       */ {32,  28, {30, 38, 40}, {46, 48, 40}, {62, 57, 40}},
  /* GLOW      */ {60,  16, {62, 57, 40}, {63, 60, 47}, {63, 63, 56}},
  /* FAR_HILLS */ {76,  20, {20, 27, 28}, {29, 36, 33}, {42, 46, 39}},
  /* HILLS     */ {96,  32, {6,  15, 7},  {17, 31, 11}, {36, 46, 19}},
  /* MEADOW    */ {128, 32, {11, 21, 5},  {28, 40, 10}, {49, 56, 21}},
  /* OCHRE     */ {160, 32, {26, 16, 4},  {45, 33, 10}, {61, 51, 25}},
  /* EARTH     */ {192, 28, {12, 7,  3},  {27, 17, 8},  {45, 33, 19}},
  /* TREES     */ {220, 24, {2,  7,  3},  {8,  18, 7},  {20, 31, 11}},
  /* ROOF      */ {244, 5,  {22, 8,  4},  {34, 13, 7},  {46, 20, 11}},
  /* GREYS     */ {250, 5,  {30, 30, 30}, {44, 44, 44}, {58, 58, 58}},
};
// clang-format on

// round(a + (b - a) * i / n), halves rounded up, for non-negative results.
static int ramp_step(int a, int b, int i, int n) {
  return (2 * (a * n + (b - a) * i) + n) / (2 * n);
}

static colour mix(const colour& a, const colour& b, int i, int n) {
  return {ramp_step(a.r, b.r, i, n), ramp_step(a.g, b.g, i, n), ramp_step(a.b, b.b, i, n)};
}

void make_setup_palette(colour palette[256]) {
  palette[0] = {0, 0, 0};
  const colour font_light = {45, 59, 63}, font_dark = {0, 26, 45};
  for (int i = 0; i < 15; i++) palette[1 + i] = mix(font_light, font_dark, i, 14);
  for (int k = 0; k < 16; k++) {
    const int level = (2 * 63 * k + 15) / 30;
    palette[16 + k] = {level, level, level};
  }
  for (const ramp& r : material_ramps) {
    // Two straight halves meeting at the middle colour.
    const int half = (r.count - 1) / 2;
    for (int i = 0; i < r.count; i++)
      palette[r.first + i] = i <= half ? mix(r.dark, r.middle, i, half == 0 ? 1 : half)
                                       : mix(r.middle, r.light, i - half, r.count - 1 - half);
  }
  palette[249] = {0, 0, 0};
  palette[255] = {48, 48, 48};
}
