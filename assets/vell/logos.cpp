// The intro pictures: the game's logo and the credit logo for the language and the compiler.
#include "vell_assets.h"

static const rgba OUTLINE = rgb(38, 14, 36);

// The halo goes down first so that the two opaque discs cover its middle; the 0.9 pixels between
// their radii stay as a dark rim.
static void bulb(canvas &c, float x, float y, bool lit) {
  if (lit) glow(c, x, y, 9, rgb(255, 214, 120), 0.85f);
  fill_ellipse(c, x, y, 3.2f, 3.2f, solid{OUTLINE});
  fill_ellipse(c, x, y, 2.3f, 2.3f, solid{lit ? rgb(255, 252, 226) : rgb(150, 110, 70)});
}

// Paints from back to front, each shape inset in the last, leaving a gold frame for the bulbs.
// When the title's mask is empty the sign stays without a title and the caller is not told.
void paint_marquee(canvas &c, float x0, float y0, float x1, float y1, const char *title,
                   float pixel_size, const char *font_path) {
  glow(c, (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) * 0.7f, rgb(255, 150, 80), 0.3f);
  fill_round_rect(c, x0, y0, x1, y1, 18, solid{OUTLINE});
  fill_round_rect(c, x0 + 3, y0 + 3, x1 - 3, y1 - 3, 15,
                  vgradient{rgb(255, 222, 120), rgb(190, 120, 30), y0, y1});
  fill_round_rect(c, x0 + 16, y0 + 16, x1 - 16, y1 - 16, 8, solid{OUTLINE});
  fill_round_rect(c, x0 + 18, y0 + 18, x1 - 18, y1 - 18, 7, [=](float x, float y) {
    // Deep red velvet, with a soft sheen across the middle.
    float v = (y - y0) / (y1 - y0);
    // The brightness swings between 0.8 and 1.0 about every 18 pixels across, which reads as
    // hanging folds.
    float folds = 0.9f + 0.1f * std::sin(x * 0.35f);
    // The mix factor is 0 at v = 0.4, the brightest band. On a sign 180 high the velvet runs from
    // v = 0.1 to 0.9, giving 0.48 at the top and 0.8 at the bottom.
    return shade(mix(rgb(150, 20, 44), rgb(70, 6, 26), std::fabs(v - 0.4f) * 1.6f), folds);
  });
  // Bulbs along the frame, every other one lit as if chasing.
  float step = 19;
  int n = 0;
  for (float x = x0 + 16; x <= x1 - 16; x += step, n++) {
    bulb(c, x, y0 + 9, n % 2 == 0);
    bulb(c, x, y1 - 9, n % 2 == 1);
  }
  // Starts a step below the top row so the corners don't get two bulbs, and n runs on from that
  // row to keep the alternation going.
  for (float y = y0 + 16 + step; y <= y1 - 16 - step / 2; y += step, n++) {
    bulb(c, x0 + 9, y, n % 2 == 0);
    bulb(c, x1 - 9, y, n % 2 == 1);
  }
  text_style style = {
      rgb(255, 252, 232), rgb(255, 170, 40), OUTLINE, 4.0f, rgb(20, 4, 12, 0.8f), 4, 5};
  ink_mask m = render_text_mask(font_path, title, pixel_size, 1.0f);
  if (!m.w) return;
  float cap = pixel_size * 0.73f;
  int x = static_cast<int>((x0 + x1) / 2 - m.advance / 2);
  // y grows downwards, so the baseline lies half a cap height below the middle: for y 20 to 200 at
  // 124 pixels, 110 + 45.26 gives 155.
  int baseline = static_cast<int>((y0 + y1) / 2 + cap / 2);
  paint_ink(c, m, x, baseline, cap, style);
}

BITMAP *paint_game_logo(const char *font_path) {
  canvas c(520, 430, rgb(0, 0, 0));
  paint_marquee(c, 30, 20, 490, 200, "VELL", 124, font_path);
  // A ball leaps from a trampoline under the sign.
  glow(c, 260, 400, 130, rgb(255, 200, 120), 0.25f);
  for (int i = 0; i < 3; i++)
    fill_ellipse(c, 260, 366 + i * 7.0f, 3.0f - i * 0.6f, 3.0f - i * 0.6f,
                 solid{rgb(255, 244, 220, 0.7f - i * 0.2f)});
  draw_canvas(c, paint_bouncer(1, 0.4f), 211, 254);
  draw_canvas(c, paint_catcher(), 211, 390);
  text_style caption = {
      rgb(255, 240, 210), rgb(240, 190, 120), OUTLINE, 0, {0, 0, 0, 0},
              0, 0
  };
  ink_mask m = render_text_mask(font_path, "a circus of bounces", 18, 1.0f);
  // This check also reports a font that gave paint_marquee no title, since null makes
  // save_and_free fail.
  if (!m.w) return nullptr;
  paint_ink(c, m, static_cast<int>(260 - m.advance / 2), 240, 13, caption);
  return to_bitmap(c, false);
}

// A six-sided badge around the language's name, and the compiler's name beside it.
BITMAP *paint_compiler_logo(const char *font_path) {
  canvas c(440, 250, rgb(0, 0, 0));
  const float hx = 116, hy = 126, hr = 92;
  std::vector<point> outer, inner;
  for (int i = 0; i < 6; i++) {
    // Starting at 30 degrees puts corners at the top and bottom and upright sides at left and
    // right.
    float a = 3.14159265f / 6 + i * 3.14159265f / 3;
    outer.push_back({hx + hr * std::cos(a), hy + hr * std::sin(a)});
    inner.push_back({hx + (hr - 10) * std::cos(a), hy + (hr - 10) * std::sin(a)});
  }
  glow(c, hx, hy, 150, rgb(80, 140, 255), 0.25f);
  fill_polygon(c, outer, vgradient{rgb(120, 170, 240), rgb(30, 70, 150), hy - hr, hy + hr});
  // Keeps the outer gradient's limits, so both shades change over the same heights.
  fill_polygon(c, inner, vgradient{rgb(40, 96, 190), rgb(14, 40, 100), hy - hr, hy + hr});
  text_style white = {
      rgb(255, 255, 255), rgb(200, 220, 255), rgb(8, 20, 60), 2.5f, rgb(0, 0, 20, 0.6f), 2, 3};
  ink_mask cpp = render_text_mask(font_path, "C++", 58, 1.0f);
  if (!cpp.w) return nullptr;
  // Pen x, baseline, then the cap height of "C++" at 58 pixels.
  const int pen = static_cast<int>(hx - cpp.advance / 2), baseline = static_cast<int>(hy + 21);
  // The capitals reach from 105 to 147, centred on hy = 126.
  paint_ink(c, cpp, pen, baseline, 42.0f, white);

  text_style warm = {
      rgb(255, 244, 200), rgb(255, 150, 40), rgb(60, 20, 0), 3.0f, rgb(0, 0, 0, 0.6f), 3, 4};
  draw_ttf_text(c, font_path, "GCC", 236, 140, 76, warm);
  text_style small = {
      rgb(220, 224, 240), rgb(170, 180, 210), OUTLINE, 0, {0, 0, 0, 0},
              0, 0
  };
  draw_ttf_text(c, font_path, "built with", 240, 70, 20, small);
  draw_ttf_text(c, font_path, "the GNU Compiler", 238, 176, 17, small);
  draw_ttf_text(c, font_path, "Collection", 238, 198, 17, small);
  return to_bitmap(c, false);
}
