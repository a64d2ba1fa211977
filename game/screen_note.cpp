// The short note on the picture: one line of text with a deadline on the steady clock.
#include "screen_note.h"

#include <chrono>
#include <cstdio>

#include "bitmap_font.h"

namespace {

char note[64];
std::chrono::steady_clock::time_point note_end;

}  // namespace

void show_screen_note(const char *text) {
  std::snprintf(note, sizeof note, "%s", text);
  note_end = std::chrono::steady_clock::now() + std::chrono::milliseconds(NOTE_MILLISECONDS);
}

const char *screen_note_text(void) {
  if (note[0] && std::chrono::steady_clock::now() >= note_end) note[0] = '\0';
  return note;
}

void draw_screen_note(BITMAP *dest) {
  const char *text = screen_note_text();
  if (!text[0]) return;
  game_font.x = NOTE_RIGHT - text_width(&game_font, text);
  game_font.y = NOTE_Y;
  draw_text(&game_font, dest, text);
}
