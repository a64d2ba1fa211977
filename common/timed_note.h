// A short note shown on a program's picture for a moment: one line of text with a deadline.
#pragma once

#include <chrono>

// How long a note lasts.
enum { NOTE_MILLISECONDS = 1500 };

struct timed_note {
  char text[64];
  std::chrono::steady_clock::time_point end;
};

// Shows text (copied, cut to the note's room) from now on for NOTE_MILLISECONDS.
void show_timed_note(timed_note *note, const char *text);
// The note's text while it lasts; an empty text once it has gone.
const char *timed_note_text(timed_note *note);
// The note of a window's new size after Ctrl+Plus or Ctrl+Minus: "Window 1200x900".
void show_window_size_note(timed_note *note, int w, int h);
