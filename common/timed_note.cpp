// A short note with a deadline on the steady clock, so a slow frame never stretches it.
#include "timed_note.h"

#include <cstdio>

void show_timed_note(timed_note *note, const char *text) {
  std::snprintf(note->text, sizeof note->text, "%s", text);
  note->end = std::chrono::steady_clock::now() + std::chrono::milliseconds(NOTE_MILLISECONDS);
}

const char *timed_note_text(timed_note *note) {
  if (note->text[0] && std::chrono::steady_clock::now() >= note->end) note->text[0] = '\0';
  return note->text;
}

void show_window_size_note(timed_note *note, int w, int h) {
  char text[32];
  std::snprintf(text, sizeof text, "Window %dx%d", w, h);
  show_timed_note(note, text);
}
