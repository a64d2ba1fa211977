// The game font: texts drawn cell by cell from the glyph sheet, measured by the width table.
#include "bitmap_font.h"

#include "datafile_layout.h"
#include "game_data.h"

bitmap_font game_font;

namespace {

// Index of a character in the sheet and the table, or -1 for a character without a glyph.
int glyph_index(char c) {
  const int k = static_cast<unsigned char>(c) - FONT_FIRST_CHAR;
  return k >= 0 && k < FONT_CHAR_COUNT ? k : -1;
}

}  // namespace

void init_game_font(void) {
  game_font.bitmap = static_cast<BITMAP *>(game_data[DAT_GLYPHS].dat);
  game_font.cell_w = FONT_CELL_W;
  game_font.cell_h = FONT_CELL_H;
  for (int k = 0; k < FONT_CHAR_COUNT; ++k) game_font.widths[k] = FONT_WIDTHS[k];
}

void draw_text(const bitmap_font *f, BITMAP *dest, const char *text) {
  if (!f->visible) return;
  int pen = f->x;
  for (const char *p = text; *p; ++p) {
    const int k = glyph_index(*p);
    if (k < 0) continue;
    masked_blit(f->bitmap, dest, f->cell_w * (k % FONT_CELLS_PER_ROW),
                f->cell_h * (k / FONT_CELLS_PER_ROW) + FONT_SHEET_TOP, pen, f->y, f->cell_w,
                f->cell_h);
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
