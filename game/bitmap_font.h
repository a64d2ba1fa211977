// The game's proportional font: glyph cells of a sheet, spaced by a width table.
#pragma once

#include <allegro.h>

#include "font_sheet.h"

struct bitmap_font {
  BITMAP *bitmap;
  int x;
  int y;
  int cell_w;
  int cell_h;
  int visible;  // 0 or -1
  int widths[FONT_CHAR_COUNT];
};

extern bitmap_font game_font;

void init_game_font(void);
// Characters outside 32 to 126 have no glyph: they are skipped by both functions.
void draw_text(const bitmap_font *f, BITMAP *dest, const char *text);
int text_width(const bitmap_font *f, const char *text);
