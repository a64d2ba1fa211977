// The setup's colour font: Unifont's 8x16 glyphs, emboldened and shaded in the blue ramp 1 to 14.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "file_bytes.h"
#include "setup_assets.h"

namespace {

constexpr int GLYPH_H = 16;
constexpr int PER_ROW = 16;
constexpr uint8_t SHEET_BORDER = 255;  // separates glyph boxes; never inside a glyph

struct glyph {
  int w = 0;
  bool ink[GLYPH_H][16] = {};
};

struct font_range {
  int first, last;
  const char* sheet;
};
// clang-format off
const font_range ranges[] = {
  {32,  127, "font_ascii.bmp"},
  {161, 255, "font_latin1.bmp"},
};
// clang-format on

constexpr int WIDE_CHARACTER = 218;  // one column wider than the rest
// Unifont has only wide control pictures for these two; they borrow narrow glyphs.
struct stand_in {
  int character, glyph;
};
// clang-format off
const stand_in stand_ins[] = {
  {127, 0x2302},  // delete: the house sign that PC fonts show there
  {173, 0x002D},  // soft hyphen: shown as a hyphen
};
// clang-format on

// Punctuation that hugs the word before it: its ink moves to the left edge of its cell. A caption
// such as "Patches:" then ends two pixels into its eighth cell, before the file box that the
// parameter dialog puts there.
// clang-format off
const int flush_left[] = {
  ':',
};
// clang-format on

glyph moved_flush_left(const glyph& g) {
  int first = g.w;
  for (int y = 0; y < GLYPH_H; y++)
    for (int x = 0; x < g.w; x++)
      if (g.ink[y][x]) first = std::min(first, x);
  if (first == g.w || first == 0) return g;
  glyph moved = g;
  for (int y = 0; y < GLYPH_H; y++)
    for (int x = 0; x < g.w; x++) moved.ink[y][x] = x + first < g.w && g.ink[y][x + first];
  return moved;
}

bool is_flush_left(int c) {
  for (int f : flush_left)
    if (f == c) return true;
  return false;
}

int glyph_of(int c) {
  for (const stand_in& s : stand_ins)
    if (s.character == c) return s.glyph;
  return c;
}

// Reads the 8-pixel-wide glyphs of the code points below 0x2400 from a Unifont .hex file.
bool read_unifont(const std::string& path, std::vector<glyph>& glyphs) {
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return false;
  glyphs.assign(0x2400, glyph());
  char line[160];
  while (std::fgets(line, sizeof line, f)) {
    char* colon = std::strchr(line, ':');
    if (!colon) continue;
    const long code = std::strtol(line, nullptr, 16);
    const char* hex = colon + 1;
    const size_t digits = std::strcspn(hex, "\r\n");
    if (code < 0 || code >= 0x2400 || digits != 32) continue;
    glyph& g = glyphs[code];
    g.w = 8;
    for (int y = 0; y < GLYPH_H; y++) {
      const char pair[3] = {hex[2 * y], hex[2 * y + 1], 0};
      const long bits = std::strtol(pair, nullptr, 16);
      for (int x = 0; x < 8; x++) g.ink[y][x] = bits & (0x80 >> x);
    }
  }
  std::fclose(f);
  return true;
}

// Thin strokes vanish on a 320x200 screen: each stroke gains the column to its right, except where
// that would close the gap to the next stroke (M, W and m stay open).
glyph embolden(const glyph& g) {
  glyph b = g;
  for (int y = 0; y < GLYPH_H; y++)
    for (int x = 1; x < g.w; x++)
      if (g.ink[y][x - 1] && (x + 1 == g.w || !g.ink[y][x + 1])) b.ink[y][x] = true;
  return b;
}

// Light blue at the top to dark blue at the bottom, one step darker on the lower and right edges.
uint8_t shade(const glyph& g, int x, int y) {
  int c = 1 + (y * 12 + 7) / 15;
  const bool below = y + 1 < GLYPH_H && g.ink[y + 1][x];
  const bool right = x + 1 < g.w && g.ink[y][x + 1];
  if (!below || !right) c += 2;
  return static_cast<uint8_t>(c > 14 ? 14 : c);
}

bool write_sheet(const std::string& path, const std::vector<glyph>& glyphs, const font_range& r,
                 const colour palette[256]) {
  const int count = r.last - r.first + 1;
  const int rows = (count + PER_ROW - 1) / PER_ROW;
  const int w = 1 + PER_ROW * (8 + 1) + 1;  // room for the one wide glyph
  const int h = 1 + rows * (GLYPH_H + 1);
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h, SHEET_BORDER);
  for (int i = 0; i < count; i++) {
    const int c = r.first + i;
    const glyph& source = glyphs[glyph_of(c)];
    if (source.w != 8) {
      std::fprintf(stderr, "no 8x16 glyph for character %d\n", c);
      return false;
    }
    // Flush-left punctuation keeps Unifont's dots, two columns wide already, unemboldened: so it
    // takes only the first two columns of its cell.
    glyph g = is_flush_left(c) ? moved_flush_left(source) : embolden(source);
    if (c == WIDE_CHARACTER) g.w = 9;
    int left = 1;
    for (int j = i - i % PER_ROW; j < i; j++) left += (r.first + j == WIDE_CHARACTER ? 9 : 8) + 1;
    const int top = 1 + (i / PER_ROW) * (GLYPH_H + 1);
    for (int y = 0; y < GLYPH_H; y++)
      for (int x = 0; x < g.w; x++)
        pixels[(top + y) * w + left + x] = g.ink[y][x] ? shade(g, x, y) : 0;
  }
  return write_bmp8(path, w, h, pixels, palette);
}

}  // namespace

bool write_font_sheets(const std::string& unifont_hex, const std::string& dir,
                       const std::string& script_name, const colour palette[256]) {
  std::vector<glyph> glyphs;
  if (!read_unifont(unifont_hex, glyphs)) {
    std::fprintf(stderr, "cannot read %s\n", unifont_hex.c_str());
    return false;
  }
  std::string script;
  for (const font_range& r : ranges) {
    if (!write_sheet(dir + "/" + r.sheet, glyphs, r, palette)) return false;
    char line[64];
    std::snprintf(line, sizeof line, "%s 0x%X 0x%X\n", r.sheet, r.first, r.last);
    script += line;
  }
  return write_bytes((dir + "/" + script_name).c_str(),
                     std::vector<uint8_t>(script.begin(), script.end())) == 0;
}
