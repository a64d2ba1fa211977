// The game font: texts drawn cell by cell from the glyph sheet, measured by the width table.
#include "bitmap_font.h"

#include "startup.h"

bitmap_font game_font;

namespace {

// Glyph widths of the characters 32 to 126, twenty to a line.
const int GAME_FONT_WIDTHS[FONT_CHAR_COUNT] = {
    22, 11, 13, 18, 13, 14, 19, 14, 13, 13, 8,  11, 11, 14, 8,  14, 18, 15, 16, 15,  // 32-51
    14, 15, 17, 14, 16, 16, 8,  8,  10, 13, 10, 16, 15, 22, 20, 18, 20, 17, 20, 19,  // 52-71
    18, 14, 14, 17, 15, 22, 19, 16, 19, 17, 22, 14, 18, 15, 19, 22, 20, 19, 22, 12,  // 72-91
    14, 10, 10, 22, 9,  13, 15, 12, 15, 15, 17, 16, 16, 7,  10, 14, 11, 17, 15, 13,  // 92-111
    15, 14, 14, 12, 13, 13, 14, 16, 15, 16, 14, 15, 14, 13, 10,                      // 112-126
};

// Index of a character in the sheet and the table, or -1 for a character without a glyph.
int glyph_index(char c) {
  const int k = static_cast<unsigned char>(c) - FONT_FIRST_CHAR;
  return k >= 0 && k < FONT_CHAR_COUNT ? k : -1;
}

}  // namespace

void init_game_font(void) {
  game_font.bitmap = static_cast<BITMAP *>(game_data[DAT_GLYPHS].dat);
  game_font.cell_w = 22;
  game_font.cell_h = 30;
  for (int k = 0; k < FONT_CHAR_COUNT; ++k) game_font.widths[k] = GAME_FONT_WIDTHS[k];
}

void draw_text(const bitmap_font *f, BITMAP *dest, const char *text) {
  if (!f->visible) return;
  int pen = f->x;
  for (const char *p = text; *p; ++p) {
    const int k = glyph_index(*p);
    if (k < 0) continue;
    masked_blit(f->bitmap, dest, f->cell_w * (k % FONT_CELLS_PER_ROW),
                f->cell_h * (k / FONT_CELLS_PER_ROW) + 1, pen, f->y, f->cell_w, f->cell_h);
    pen += f->widths[k] + 1;
  }
}

// The advances of all characters but the last, plus the first character's advance once more:
// the last glyph's own width is not counted.
int text_width(const bitmap_font *f, const char *text) {
  int width = 0;
  int previous = -1;
  for (const char *p = text; *p; ++p) {
    const int k = glyph_index(*p);
    if (k < 0) continue;
    width += f->widths[previous < 0 ? k : previous] + 1;
    previous = k;
  }
  return width;
}
