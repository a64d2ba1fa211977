// The short note on the picture: one line of text in the game's font at the top right.
#include "screen_note.h"

#include "bitmap_font.h"
#include "timed_note.h"

namespace {

timed_note note;

}  // namespace

void show_screen_note(const char *text) {
  show_timed_note(&note, text);
}

void note_window_size(int w, int h) {
  show_window_size_note(&note, w, h);
}

const char *screen_note_text(void) {
  return timed_note_text(&note);
}

void draw_screen_note(BITMAP *dest) {
  const char *text = screen_note_text();
  if (!text[0]) return;
  game_font.x = NOTE_RIGHT - text_width(&game_font, text);
  game_font.y = NOTE_Y;
  draw_text(&game_font, dest, text);
}
