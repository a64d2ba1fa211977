// The library credit animation: the letters of ALLEGRO drop in, a ball hops along them, sparkles.
#include <cmath>
#include <string>
#include <vector>

#include "vell_assets.h"

enum {
  ANIM_W = 320,
  ANIM_H = 240,
  SPEED = 5,    // jiffies of 1/70 s a frame: 14 frames a second
  FRAMES = 42,  // 3 seconds
  BASELINE = 128,
  LETTER_SIZE = 54
};

static const char TITLE[] = "ALLEGRO";

// The palette: ramps for the night, the gold letters, the ball's red and blue, and white light.
static void build_palette(RGB *pal, rgba *colours) {
  static const rgba night[] = {rgb(0, 0, 0), rgb(10, 8, 34), rgb(36, 22, 78), rgb(90, 50, 130)};
  static const rgba gold[] = {rgb(38, 14, 36), rgb(140, 60, 20), rgb(255, 170, 40),
                              rgb(255, 250, 226)};
  static const rgba red[] = {rgb(30, 4, 10), rgb(226, 40, 58), rgb(255, 170, 160)};
  static const rgba blue[] = {rgb(6, 12, 40), rgb(36, 92, 196), rgb(180, 210, 255)};
  static const rgba light[] = {rgb(60, 40, 80), rgb(200, 190, 230), rgb(255, 255, 255)};
  for (int i = 0; i < 256; i++) {
    rgba c;
    if (i < 64)
      c = ramp(night, 4, i / 63.0f);
    else if (i < 128)
      c = ramp(gold, 4, (i - 64) / 63.0f);
    else if (i < 160)
      c = ramp(red, 3, (i - 128) / 31.0f);
    else if (i < 192)
      c = ramp(blue, 3, (i - 160) / 31.0f);
    else
      c = ramp(light, 3, (i - 192) / 63.0f);
    colours[i] = c;
    pal[i].r = static_cast<unsigned char>(std::lround(c.r * 63));
    pal[i].g = static_cast<unsigned char>(std::lround(c.g * 63));
    pal[i].b = static_cast<unsigned char>(std::lround(c.b * 63));
    pal[i].filler = 0;
  }
}

// Nearest palette entry, cached on 6 bits a component.
struct quantizer {
  const rgba *colours;
  std::vector<short> cache = std::vector<short>(1 << 18, -1);
  int index(rgba c) {
    int r = static_cast<int>(std::lround(clamp01(c.r) * 63)),
        g = static_cast<int>(std::lround(clamp01(c.g) * 63)),
        b = static_cast<int>(std::lround(clamp01(c.b) * 63));
    short &slot = cache[(r << 12) | (g << 6) | b];
    if (slot < 0) {
      float best = 1e9f;
      for (int i = 0; i < 256; i++) {
        float dr = colours[i].r - r / 63.0f, dg = colours[i].g - g / 63.0f,
              db = colours[i].b - b / 63.0f;
        float d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (d < best) best = d, slot = static_cast<short>(i);
      }
    }
    return slot;
  }
};

// Height of a hop from a to b at phase t in [0, 1].
static float hop(float t, float height) {
  return 4 * height * t * (1 - t);
}

int write_library_animation(const char *path, const char *font_path) {
  RGB pal[256];
  rgba colours[256];
  build_palette(pal, colours);

  // Letter masks and their resting places, centred as a word.
  text_style gold = {
      rgb(255, 250, 226), rgb(255, 170, 40), rgb(38, 14, 36), 2.5f, rgb(0, 0, 0, 0.7f), 2, 3};
  std::vector<ink_mask> letters;
  std::vector<float> pen;
  float width = 0;
  for (const char *p = TITLE; *p; p++) {
    char s[2] = {*p, 0};
    letters.push_back(render_text_mask(font_path, s, LETTER_SIZE, 1.0f));
    if (!letters.back().w) return -1;
    pen.push_back(width);
    width += letters.back().advance;
  }
  float left = (ANIM_W - width) / 2;
  canvas ball = resample(paint_bouncer(0), 33, 36);
  text_style caption_style = {
      rgb(255, 255, 255), rgb(200, 190, 230), rgb(10, 8, 34), 0, {0, 0, 0, 0},
                0, 0
  };
  ink_mask caption = render_text_mask(font_path, "a game programming library", 14, 1.0f);

  fli_writer *fli = fli_create(path, ANIM_W, ANIM_H, SPEED, pal);
  if (!fli) return -1;
  quantizer q{colours};
  std::vector<unsigned char> pixels(ANIM_W * ANIM_H);
  int count = static_cast<int>(letters.size());
  for (int f = 0; f < FRAMES; f++) {
    float t = f * SPEED / 70.0f;
    canvas c(ANIM_W, ANIM_H, rgb(0, 0, 0));
    // A spotlight that opens as the word arrives, fading to black at the edges.
    static const rgba spot[] = {rgb(0, 0, 0), rgb(14, 10, 40), rgb(60, 34, 104)};
    float open = smoothstep(0.0f, 1.2f, t);
    for (int y = 0; y < ANIM_H; y++)
      for (int x = 0; x < ANIM_W; x++) {
        float dx = (x - 160) / 170.0f, dy = (y - 120) / 125.0f;
        float d = std::sqrt(dx * dx + dy * dy);
        float k = (1 - smoothstep(0.2f, 1.0f, d)) * (0.45f + 0.55f * open);
        c.at(x, y) = ramp(spot, 3, k);
      }
    // Each letter falls in turn and settles with two small bounces.
    for (int i = 0; i < count; i++) {
      float lt = t - (0.05f + i * 0.14f);
      float y = -80;
      if (lt >= 0) {
        const float fall = 0.32f;
        if (lt < fall)
          y = -80 + (BASELINE + 80) * (lt / fall) * (lt / fall);
        else if (lt < fall + 0.2f)
          y = BASELINE - hop((lt - fall) / 0.2f, 14);
        else if (lt < fall + 0.32f)
          y = BASELINE - hop((lt - fall - 0.2f) / 0.12f, 4);
        else
          y = BASELINE;
      }
      int x = static_cast<int>(left + pen[i]);
      paint_ink(c, letters[i], x, static_cast<int>(y), LETTER_SIZE * 0.73f, gold);
    }
    // The ball hops along the tops of the letters once all have landed.
    float bt = (t - 1.3f) / 0.15f;
    if (bt >= 0 && bt < count) {
      int i = static_cast<int>(bt);
      float phase = bt - i;
      float x0 = left + pen[i] + letters[i].advance / 2;
      float x1 = i + 1 < count ? left + pen[i + 1] + letters[i + 1].advance / 2 : x0 + 30;
      float bx = x0 + (x1 - x0) * phase;
      float by = BASELINE - LETTER_SIZE * 0.73f - 14 - hop(phase, 26);
      glow(c, bx, by, 26, rgb(255, 230, 180), 0.35f);
      draw_canvas(c, ball, static_cast<int>(bx - 16.5f), static_cast<int>(by - 18));
    }
    // Sparkles and the caption at the end.
    if (t > 2.3f) {
      rng r(900 + f);
      for (int i = 0; i < 14; i++) {
        float sx = r.range(left, left + width), sy = r.range(60, 140);
        float s = r.range(2, 6);
        fill_line(c, sx - s, sy, sx + s, sy, 1, solid{rgb(255, 255, 255, 0.9f)});
        fill_line(c, sx, sy - s, sx, sy + s, 1, solid{rgb(255, 255, 255, 0.9f)});
      }
    }
    if (t > 1.5f && caption.w) {
      text_style s = caption_style;
      float a = smoothstep(1.5f, 2.2f, t);
      s.fill_top.a = s.fill_bottom.a = a;
      paint_ink(c, caption, static_cast<int>(160 - caption.advance / 2), 176, 10, s);
    }
    // Ordered dithering hides the steps of the palette's 6-bit components in the soft light.
    static const float bayer[4][4] = {
        {0,  8,  2,  10},
        {12, 4,  14, 6 },
        {3,  11, 1,  9 },
        {15, 7,  13, 5 }
    };
    for (int y = 0; y < ANIM_H; y++)
      for (int x = 0; x < ANIM_W; x++) {
        float d = (bayer[y % 4][x % 4] / 16 - 0.47f) / 63;
        rgba p = c.at(x, y);
        p = {p.r + d, p.g + d, p.b + d, 1};
        pixels[y * ANIM_W + x] = static_cast<unsigned char>(q.index(p));
      }
    fli_add_frame(fli, pixels.data());
  }
  return fli_finish(fli);
}
