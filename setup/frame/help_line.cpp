// The help line at the bottom of the screen: its 160 Hz clock, its scrolling row and its fade.
#include "frame/help_line.h"

#include <allegro.h>

#include <cstdio>
#include <cstring>

#include "frame/dialog_text.h"
#include "frame/window_note.h"
#include "loop_wait.h"

// The setup's own empty text: a pointer distinct from the library's empty_string.
static const char no_help[4] = {0, 0, 0, 0};

const char *help_text = no_help;
const char *help_shown = no_help;
int help_index = 0;
static int help_offset = 0;
int help_fade = 256;
char help_chars[256];
volatile int help_ticks = 0;
// Set while the loop sleeps on a help line at rest: its ticks would move nothing.
static volatile int help_resting = 0;

static int row_length(void) {
  return SCREEN_W / 8 + 2;
}

// Runs in the library's timer thread; the main thread consumes the ticks.
void help_tick(void) {
  if (__atomic_load_n(&help_resting, __ATOMIC_SEQ_CST)) return;
  __atomic_add_fetch(&help_ticks, 1, __ATOMIC_SEQ_CST);
  wake_loop();  // a loop asleep on a still page looks again
}
END_OF_FUNCTION(help_tick)

void help_clear(void) {
  int pos = 0;
  for (int i = 0; i < row_length(); i++) pos += usetc(help_chars + pos, ' ');
  usetc(help_chars + pos, 0);
}

static void help_push_char(int c) {
  // Room for a whole row of the widest characters plus the terminator, on the stack, so the
  // shift cannot fail for want of memory.
  char row[sizeof help_chars + 16];
  char *from = help_chars;
  int pos = 0;
  if (ugetx(&from) != 0) {  // the first character scrolls out
    for (int i = 1; i < row_length(); i++) {
      int ch = ugetx(&from);
      if (ch == 0) break;
      pos += usetc(row + pos, ch);
    }
  }
  pos += usetc(row + pos, c);
  usetc(row + pos, 0);
  ustrzncpy(help_chars, sizeof help_chars, row, row_length());
}

// The colour of a character cell at x: bright at the centre, fading by one step every 32nd of
// the screen's width towards both edges. Before a mode is set (or below 32 pixels wide) the step
// is one pixel, so the line is simply dark away from the centre.
int help_colour(int x, int fade) {
  int dist = ABS(SCREEN_W / 2 - x);
  int step = MAX(SCREEN_W / 32, 1);
  int v = 15 - dist / step;
  if (v < 0) v = 0;
  return 16 + (v * fade) / 256;
}

// The note drawn last in the row, so that the row is drawn again when it comes, changes or goes.
static char note_drawn[64];

// The window's note in place of the row while it lasts: the row black, the note in its middle
// at the line's full brightness.
static void draw_window_note(const char *ascii) {
  char buffer[256];
  const char *text = uconvert(ascii, U_ASCII, buffer, U_CURRENT, sizeof buffer);
  rectfill(screen, 0, SCREEN_H - 16, SCREEN_W - 1, SCREEN_H - 16 + text_height(font) - 1, 0);
  textout_centre_ex(screen, font, text, SCREEN_W / 2, SCREEN_H - 16, help_colour(SCREEN_W / 2, 256),
                    0);
}

static void draw_help_line(void) {
  static const char *one_char = to_current_encoding("%c");
  const char *note = window_note_text();
  std::snprintf(note_drawn, sizeof note_drawn, "%s", note);
  freeze_mouse_flag = TRUE;
  acquire_screen();
  if (note[0]) {
    draw_window_note(note);
    release_screen();
    freeze_mouse_flag = FALSE;
    return;
  }
  char *p = help_chars;
  for (int i = 0; i < row_length(); i++) {
    int c = ugetx(&p);
    if (c == 0) break;
    int x = help_offset + 8 * i;
    textprintf_ex(screen, font, x, SCREEN_H - 16, help_colour(x, help_fade), 0, one_char, c);
  }
  release_screen();
  freeze_mouse_flag = FALSE;
}

// Shifts the next character of the shown text in, or a space once the text has run out.
static void shift_next_char(void) {
  int c = ugetat(help_shown, help_index);
  if (c != 0) {
    help_push_char(c);
    help_index++;
  } else {
    help_push_char(' ');
  }
}

static void advance_one_tick(void) {
  help_offset--;
  if (help_offset > -8) return;
  help_offset = 0;
  shift_next_char();
  if (help_text == help_shown) {
    help_fade += MIN(16, 256 - help_fade);
    return;
  }
  help_fade -= MIN(32, help_fade);
  if (help_fade > 0) return;
  // The old text has faded out: the new one starts with up to four characters already shown.
  help_clear();
  help_index = 0;
  help_shown = help_text;
  for (int i = 0; i < 4; i++) {
    int c = ugetat(help_shown, help_index);
    if (c != 0) {
      help_push_char(c);
      help_index++;
    }
  }
  help_fade = 256;
}

bool help_line_at_rest(void) {
  if (help_text != help_shown || help_fade != 256 || ugetat(help_shown, help_index) != 0)
    return false;
  for (const char *p = help_chars; *p; ++p)
    if (*p != ' ') return false;
  return true;
}

void rest_help_line(bool on) {
  __atomic_store_n(&help_resting, on ? 1 : 0, __ATOMIC_SEQ_CST);
}

int help_line_proc(int msg, DIALOG *, int) {
  if (msg == MSG_IDLE) {
    if (__atomic_load_n(&help_ticks, __ATOMIC_SEQ_CST) <= 0) {
      if (std::strcmp(window_note_text(), note_drawn) != 0) draw_help_line();
      return D_O_K;
    }
    while (__atomic_load_n(&help_ticks, __ATOMIC_SEQ_CST) > 0) {
      advance_one_tick();
      __atomic_sub_fetch(&help_ticks, 1, __ATOMIC_SEQ_CST);
    }
    draw_help_line();
  } else if (msg == MSG_RADIO) {
    help_clear();
    help_shown = help_text;
    help_index = ustrlen(help_text);
    help_fade = 256;
    draw_help_line();
  }
  return D_O_K;
}
