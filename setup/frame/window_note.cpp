// The window's new size, a note the help line shows in its row while it lasts.
#include "frame/window_note.h"

#include "timed_note.h"

static timed_note window_note;

void show_window_note(int w, int h) {
  show_window_size_note(&window_note, w, h);
}

const char *window_note_text(void) {
  return timed_note_text(&window_note);
}
