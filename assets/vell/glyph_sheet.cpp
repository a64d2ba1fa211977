// The game font's glyph sheet: TrueType glyphs fitted into their widths, and a key-cap pair.
#include <cstdio>

#include "datafile_layout.h"
#include "vell_assets.h"

enum { GLYPH_PIXEL_SIZE = 25, GLYPH_BASELINE = 23, KEY_OPEN = '@', KEY_CLOSE = '\'' };

static const text_style glyph_style = {
    rgb(255, 250, 226), rgb(255, 178, 52), rgb(46, 14, 34), 1.2f, rgb(20, 6, 16, 0.85f), 1, 1,
};

// Columns (rows with by_rows) of the first and last pixel that the mask colour will not swallow;
// -1 when blank.
static void ink_extent(const ink_mask &m, bool by_rows, int *first, int *last) {
  *first = *last = -1;
  int lines = by_rows ? m.h : m.w, along = by_rows ? m.w : m.h;
  for (int i = 0; i < lines; i++)
    for (int j = 0; j < along; j++)
      if ((by_rows ? m.at(j, i) : m.at(i, j)) >= 0.5f) {
        if (*first < 0) *first = i;
        *last = i;
        break;
      }
}

// A TrueType glyph, squeezed where its ink is wider than its width and centred in that width.
// Fails when it cannot be made to fit its cell.
static int paint_font_glyph(canvas &cell, const char *font_path, int code, int width) {
  char text[2] = {static_cast<char>(code), 0};
  float scale = 1.0f;
  for (int attempt = 0; attempt < 40; attempt++, scale -= 0.02f) {
    ink_mask m = render_text_mask(font_path, text, GLYPH_PIXEL_SIZE, scale);
    ink_mask styled = styled_coverage(m, glyph_style);
    int first, last, top, bottom;
    ink_extent(styled, false, &first, &last);
    if (first < 0) return 0;  // the blank
    int ink_w = last - first + 1;
    if (ink_w > width) continue;
    ink_extent(styled, true, &top, &bottom);
    // A glyph that hangs below the cell (the underscore) is raised into it.
    int baseline = GLYPH_BASELINE;
    int overflow = baseline + styled.top + bottom - (FONT_CELL_H - 1);
    if (overflow > 0) baseline -= overflow;
    if (baseline + styled.top + top < 0) break;
    int pen = (width - ink_w) / 2 - (styled.left + first);
    paint_ink(cell, m, pen, baseline, GLYPH_PIXEL_SIZE * 0.73f, glyph_style);
    return 0;
  }
  std::fprintf(stderr, "glyph %d does not fit its %dx%d cell\n", code, width, FONT_CELL_H);
  return -1;
}

// One side of a key cap, so that "@" and "'" frame the key name between them like [P].
// The cap has a light rim, a darker front edge at the bottom and a dark outline.
static void paint_key_side(canvas &cell, int width, bool opening) {
  const float top = 1, bottom = 29, r = 6;
  // The open side runs out of the cell, so only the rounded side closes.
  float x0 = opening ? 1 : -30, x1 = opening ? width + 30 : width - 1;
  auto ring = [&](float inset, rgba colour) {
    fill_round_rect(cell, x0 + inset, top + inset, x1 - inset, bottom - inset, r - inset * 0.6f,
                    solid{colour});
  };
  rgba outline = rgb(40, 22, 48);
  ring(0, outline);
  ring(1, rgb(120, 110, 150));  // the cap's front edge (bottom)
  fill_round_rect(cell, x0 + 1, top + 1, x1 - 1, bottom - 4, r - 1,
                  vgradient{rgb(255, 255, 255), rgb(200, 196, 222), top, bottom - 4});
  fill_round_rect(cell, x0 + 3.5f, top + 3.5f, x1 - 3.5f, bottom - 6.5f, r - 3, solid{outline});
  // Clear the face: the key name shows through, framed by the rim.
  for (int y = 0; y < cell.h; y++)
    for (int x = 0; x < cell.w; x++) {
      float fx = x + 0.5f, fy = y + 0.5f;
      float ix0 = x0 + 4.5f, ix1 = x1 - 4.5f, iy0 = top + 4.5f, iy1 = bottom - 7.5f;
      if (fx > ix0 && fx < ix1 && fy > iy0 && fy < iy1) {
        float dx = std::fmax(std::fmax(ix0 + 2 - fx, fx - (ix1 - 2)), 0.0f);
        float dy = std::fmax(std::fmax(iy0 + 2 - fy, fy - (iy1 - 2)), 0.0f);
        if (dx * dx + dy * dy <= 4) cell.at(x, y) = {0, 0, 0, 0};
      }
    }
}

BITMAP *render_glyph_sheet(const char *font_path) {
  if (!render_text_mask(font_path, "A", GLYPH_PIXEL_SIZE, 1.0f).w) return nullptr;
  canvas sheet(FONT_SHEET_W, FONT_SHEET_H);
  for (int k = 0; k < FONT_CHAR_COUNT; k++) {
    int code = FONT_FIRST_CHAR + k, width = FONT_WIDTHS[k];
    canvas cell(FONT_CELL_W, FONT_CELL_H);
    if (code == KEY_OPEN || code == KEY_CLOSE)
      paint_key_side(cell, width, code == KEY_OPEN);
    else if (paint_font_glyph(cell, font_path, code, width))
      return nullptr;
    // Only the glyph's own columns are kept: neighbouring cells overlap when text is drawn.
    for (int y = 0; y < FONT_CELL_H; y++)
      for (int x = 0; x < width && x < FONT_CELL_W; x++)
        sheet.at(FONT_CELL_W * (k % FONT_CELLS_PER_ROW) + x,
                 FONT_CELL_H * (k / FONT_CELLS_PER_ROW) + FONT_SHEET_TOP + y) = cell.at(x, y);
  }
  return to_bitmap(sheet, true);
}
