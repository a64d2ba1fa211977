// The game's fixture: a small stand-in for its datafile, made in memory, the game started on it,
// and the play state as text.
#include "support/game_fixture.h"

#include <cstdio>
#include <cstdlib>

#include "bitmap_font.h"
#include "play_state_dump.h"
#include "startup.h"
#include "support/headless_library.h"

namespace {

// At the 11025 Hz used below, 64 frames last about 6 ms.
constexpr int SAMPLE_LENGTH = 64;  // frames of each short silent sample

// One static tune without tracks serves every object that is neither bitmap nor sample, so
// free_test_datafile must not free it.
MIDI empty_tune = {120, {}};

void draw_glyph_sheet(BITMAP *sheet) {
  clear_to_color(sheet, bitmap_mask_color(sheet));
  // Blue is 0 here and 40 in every glyph colour, which keeps this row distinct from the bars.
  hline(sheet, 0, 0, sheet->w - 1, makecol(255, 255, 0));
  for (int k = 0; k < FONT_CHAR_COUNT; ++k) {
    const int left = FONT_CELL_W * (k % FONT_CELLS_PER_ROW);
    const int top = FONT_CELL_H * (k / FONT_CELLS_PER_ROW) + FONT_SHEET_TOP;
    // rectfill includes both corners, hence the - 1 on each side.
    rectfill(sheet, left, top, left + GLYPH_BAR_W - 1, top + FONT_CELL_H - 1, glyph_colour(k));
  }
}

}  // namespace

int glyph_colour(int k) {
  // Red and green stay within 0 to 255 for k up to 123; 'P', glyph 48, gets (104, 159, 40).
  return makecol(8 + 2 * k, 255 - 2 * k, 40);
}

int background_colour(int index) {
  return index == DAT_TITLE ? makecol(0, 0, 160) : makecol(0, 96, 0);
}

DATAFILE *make_test_datafile(void) {
  // The extra entry holds the DAT_END mark that closes a datafile array.
  DATAFILE *data = static_cast<DATAFILE *>(std::calloc(DAT_COUNT + 1, sizeof(DATAFILE)));
  for (int i = 0; i < DAT_COUNT; ++i) {
    const data_object &o = DATA_OBJECTS[i];
    data[i].type = o.kind;
    if (o.kind == DAT_BITMAP) {
      BITMAP *b = create_bitmap(o.w, o.h);
      clear_to_color(b, i == DAT_PLAYFIELD || i == DAT_TITLE ? background_colour(i)
                                                             : makecol(200, 100 + 10 * i, 50));
      if (i == DAT_GLYPHS) draw_glyph_sheet(b);
      data[i].dat = b;
    } else if (o.kind == DAT_SAMPLE) {
      SAMPLE *s = create_sample(8, 0, 11025, SAMPLE_LENGTH);
      // Samples are unsigned, so 128 is the middle level and therefore silence.
      for (int n = 0; n < SAMPLE_LENGTH; ++n) static_cast<unsigned char *>(s->data)[n] = 128;
      data[i].dat = s;
    } else {
      data[i].dat = &empty_tune;
    }
  }
  data[DAT_COUNT].type = DAT_END;
  return data;
}

void free_test_datafile(DATAFILE *data) {
  for (int i = 0; i < DAT_COUNT; ++i) {
    if (data[i].type == DAT_BITMAP) destroy_bitmap(static_cast<BITMAP *>(data[i].dat));
    if (data[i].type == DAT_SAMPLE) destroy_sample(static_cast<SAMPLE *>(data[i].dat));
  }
  std::free(data);
}

int start_game_without_screen(void) {
  if (start_library_without_display(16) != 0) return -1;
  // A datafile left by an earlier call is kept, so repeated calls allocate nothing new.
  if (!game_data) game_data = make_test_datafile();
  return 0;
}

void start_game_on_screen(void) {
  init_system();
  remove_keyboard();
  game_data = make_test_datafile();
  init_game_font();
  game_font.visible = -1;
}

void free_game_data(void) {
  free_test_datafile(game_data);
  // The null lets start_game_without_screen make a fresh datafile later.
  game_data = nullptr;
}

std::string play_state_text(const play_state &state) {
  char *text = nullptr;
  size_t size = 0;
  FILE *out = open_memstream(&text, &size);
  print_play_state(out, state);
  // open_memstream guarantees text and size only after a flush or close, so the copy has to wait
  // for this.
  std::fclose(out);
  std::string copy(text, size);
  std::free(text);
  return copy;
}

// Checks one pixel per character, so text must hold characters from 32 up. A glyph 8 wide puts the
// next pen position 9 further right; empty text passes.
bool shows_line(const char *text, int x, int y) {
  int pen = x;
  for (const char *c = text; *c; ++c) {
    const int k = *c - 32;
    if (getpixel(back_buffer, pen, y) != glyph_colour(k)) return false;
    pen += game_font.widths[k] + 1;
  }
  return true;
}

bool shows_centred_line(const char *text, int y) {
  return shows_line(text, SCREEN_WIDTH / 2 - text_width(&game_font, text) / 2, y);
}

bool shows_paused_line(void) {
  const int left = SCREEN_WIDTH / 2 - text_width(&game_font, "Paused") / 2;
  const int top = SCREEN_HEIGHT / 2 - game_font.cell_h / 2;
  return getpixel(back_buffer, left, top) == glyph_colour('P' - 32);
}
