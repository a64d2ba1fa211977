// FreeType text rendering: coverage masks of a text, grown by outline and shadow, painted in
// colour.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <string>

#include "vell_assets.h"

// One face for the whole run; the generator uses a single font file.
static FT_Face load_face(const char *font_path) {
  // These statics keep the last face open between calls, so callers borrow it and must not free
  // it; asking for another path closes it.
  static FT_Library library = nullptr;
  static FT_Face face = nullptr;
  static std::string loaded;
  if (face && loaded == font_path) return face;
  if (!library && FT_Init_FreeType(&library)) return nullptr;
  // Once the old face is closed, a failed load leaves null here, so a stale path in loaded cannot
  // match and the next call tries again.
  if (face) FT_Done_Face(face), face = nullptr;
  if (FT_New_Face(library, font_path, 0, &face)) return face = nullptr;
  loaded = font_path;
  return face;
}

ink_mask render_text_mask(const char *font_path, const char *text, float pixel_size,
                          float x_scale) {
  ink_mask m;
  FT_Face face = load_face(font_path);
  if (!face) return m;
  // Sizes are in 64ths of a point, and at 72 dpi a point is a pixel: 32.5 becomes 2080.
  FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(pixel_size * 64), 72, 72);
  FT_Matrix matrix = {static_cast<FT_Fixed>(x_scale * 65536), 0, 0, 0x10000};
  FT_Set_Transform(face, &matrix, nullptr);

  int len = static_cast<int>(std::strlen(text));
  int pad = static_cast<int>(pixel_size) + 4;
  // The width is a guess made before any glyph is loaded: 5 characters at 20 pixels, unscaled,
  // give 160 + 2 * 24 = 208. Empty text still gets the padding, so w stays 0 only when the font
  // fails.
  m.w = static_cast<int>(len * pixel_size * 1.6f * x_scale) + 2 * pad;
  m.h = static_cast<int>(pixel_size * 2) + 2 * pad;
  m.left = -pad;
  m.top = -static_cast<int>(pixel_size * 1.3f) - pad;
  m.v.assign(static_cast<size_t>(m.w) * m.h, 0.0f);

  long pen = 0;  // 26.6 fixed point
  for (int i = 0; i < len; i++) {
    if (FT_Load_Char(face, static_cast<unsigned char>(text[i]), FT_LOAD_RENDER)) continue;
    FT_GlyphSlot g = face->glyph;
    // Adding 32 rounds the pen to the nearest pixel: 100 (1.56 pixels) gives 132 >> 6 = 2.
    int gx = static_cast<int>((pen + 32) >> 6) + g->bitmap_left - m.left;
    int gy = -g->bitmap_top - m.top;
    for (unsigned row = 0; row < g->bitmap.rows; row++)
      for (unsigned col = 0; col < g->bitmap.width; col++) {
        int x = gx + static_cast<int>(col), y = gy + static_cast<int>(row);
        if (x < 0 || y < 0 || x >= m.w || y >= m.h) continue;
        float cov = g->bitmap.buffer[row * g->bitmap.pitch + col] / 255.0f;
        float &d = m.v[static_cast<size_t>(y) * m.w + x];
        // Taking the maximum keeps overlapping glyphs from erasing each other or exceeding full
        // coverage.
        d = std::fmax(d, cov);
      }
    pen += g->advance.x;
  }
  m.advance = pen / 64.0f;
  return m;
}

// The three layers of styled ink at one pixel of the mask's frame.
struct ink_layers {
  float fill, outline, shadow;
};

// Spreads the ink by radius with a soft edge about a pixel wide: at radius 2, full ink counts 1
// from 1 pixel away, 0.5 from 2 and 0 from 2.5.
static float outline_at(const ink_mask &m, int x, int y, float radius) {
  if (radius <= 0) return 0;
  int r = static_cast<int>(std::ceil(radius)) + 1;
  float best = 0;
  for (int dy = -r; dy <= r; dy++)
    for (int dx = -r; dx <= r; dx++) {
      float v = m.at(x + dx, y + dy);
      // The reach is at most 1, so a weaker pixel cannot raise the result and its square root is
      // spared.
      if (v <= best) continue;
      float reach = clamp01(radius + 0.5f - std::sqrt(static_cast<float>(dx * dx + dy * dy)));
      best = std::fmax(best, v * reach);
    }
  return best;
}

static ink_layers layers_at(const ink_mask &m, int x, int y, const text_style &s) {
  ink_layers l;
  l.fill = m.at(x, y);
  l.outline = outline_at(m, x, y, s.outline_px);
  l.shadow = 0;
  if (s.shadow_dx || s.shadow_dy) {
    // Looks back by the offset: with shadow_dx 3, pixel 10 takes its shadow from the ink at 7.
    int sx = x - s.shadow_dx, sy = y - s.shadow_dy;
    l.shadow = s.outline_px > 0 ? outline_at(m, sx, sy, s.outline_px) : m.at(sx, sy);
  }
  return l;
}

// Bounds how far styled ink passes the mask's edge: outline 2 with shadow (3, -1) gives 2 + 1 + 3
// = 6.
static int style_pad(const text_style &s) {
  return static_cast<int>(std::ceil(s.outline_px)) + 1 +
         std::max(std::abs(s.shadow_dx), std::abs(s.shadow_dy));
}

ink_mask styled_coverage(const ink_mask &m, const text_style &style) {
  int pad = style_pad(style);
  ink_mask out;
  out.w = m.w + 2 * pad, out.h = m.h + 2 * pad;
  // Moving the origin out by the same pad keeps the glyphs in place relative to the pen.
  out.left = m.left - pad, out.top = m.top - pad;
  out.advance = m.advance;
  out.v.resize(static_cast<size_t>(out.w) * out.h);
  for (int y = 0; y < out.h; y++)
    for (int x = 0; x < out.w; x++) {
      ink_layers l = layers_at(m, x - pad, y - pad, style);
      // Multiplies what each layer lets through: shadow 0.5 and fill 0.5 without outline give
      // 0.75.
      float a =
          1 - (1 - l.shadow * style.shadow.a) * (1 - l.outline * style.outline.a) * (1 - l.fill);
      out.v[static_cast<size_t>(y) * out.w + x] = a;
    }
  return out;
}

void paint_ink(canvas &c, const ink_mask &m, int x, int baseline, float cap_height,
               const text_style &style) {
  int pad = style_pad(style);
  vgradient fill{style.fill_top, style.fill_bottom, baseline - cap_height,
                 static_cast<float>(baseline)};
  for (int my = -pad; my < m.h + pad; my++)
    for (int mx = -pad; mx < m.w + pad; mx++) {
      ink_layers l = layers_at(m, mx, my, style);
      int px = x + m.left + mx, py = baseline + m.top + my;
      // The outline layer also covers the glyph's inside, so the fill must be blended last.
      if (l.shadow > 0) c.blend(px, py, style.shadow, l.shadow);
      if (l.outline > 0) c.blend(px, py, style.outline, l.outline);
      if (l.fill > 0) c.blend(px, py, fill(0, py + 0.5f), l.fill);
    }
}

float draw_ttf_text(canvas &c, const char *font_path, const char *text, int x, int baseline,
                    float pixel_size, const text_style &style) {
  ink_mask m = render_text_mask(font_path, text, pixel_size, 1.0f);
  if (!m.w) return -1;
  paint_ink(c, m, x, baseline, pixel_size * 0.73f, style);
  return m.advance;
}
