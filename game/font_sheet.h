// The game font's glyph sheet as the generator paints it and the game reads it: cells and widths.
#pragma once

enum {
  FONT_FIRST_CHAR = 32,
  FONT_CHAR_COUNT = 95,
  FONT_CELLS_PER_ROW = 20,
  FONT_CELL_W = 22,
  FONT_CELL_H = 30,
  FONT_SHEET_TOP = 1  // the sheet's first row is left out of every cell
};

// Glyph widths of the characters 32 to 126, twenty to a line; the pen advances by width + 1.
inline constexpr int FONT_WIDTHS[FONT_CHAR_COUNT] = {
    22, 11, 13, 18, 13, 14, 19, 14, 13, 13, 8,  11, 11, 14, 8,  14, 18, 15, 16, 15,  // 32-51
    14, 15, 17, 14, 16, 16, 8,  8,  10, 13, 10, 16, 15, 22, 20, 18, 20, 17, 20, 19,  // 52-71
    18, 14, 14, 17, 15, 22, 19, 16, 19, 17, 22, 14, 18, 15, 19, 22, 20, 19, 22, 12,  // 72-91
    14, 10, 10, 22, 9,  13, 15, 12, 15, 15, 17, 16, 16, 7,  10, 14, 11, 17, 15, 13,  // 92-111
    15, 14, 14, 12, 13, 13, 14, 16, 15, 16, 14, 15, 14, 13, 10,                      // 112-126
};
