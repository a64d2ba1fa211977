// Messages in a box with the single button "Ok": every text broken into lines that fit the screen.
#include "frame/message_box.h"

#include <allegro.h>
#include <limits.h>

#include "frame/dialog_text.h"

char message_lines[MESSAGE_LINES_MAX][MESSAGE_LINE_SIZE];
int message_line_count = 0;

int message_line_width(void) {
  return SCREEN_W - 32;
}

// Width in pixels of the characters of text from index from up to (not including) index to; a
// span that a line's buffer cannot hold counts as too wide for any line.
static int span_width(const char *text, int from, int to) {
  if (uoffset(text, to) - uoffset(text, from) >= MESSAGE_LINE_SIZE) return INT_MAX;
  char span[MESSAGE_LINE_SIZE];
  ustrzncpy(span, sizeof span, text + uoffset(text, from), to - from);
  return text_length(font, span);
}

int break_into_lines(const char *text, int width, char lines[][MESSAGE_LINE_SIZE], int max_lines) {
  const int length = ustrlen(text);
  int count = 0;
  int start = 0;
  while (count < max_lines) {
    while (start < length && ugetat(text, start) == ' ') start++;
    if (start >= length) break;
    int end;
    if (count == max_lines - 1) {
      end = length;  // the rest, cut below to what the line buffer takes
    } else {
      // The longest run of whole words from start that fits; without one, as many characters
      // as fit, at least one.
      int last_fit = -1;
      int i = start;
      while (i <= length) {
        if (i == length || (ugetat(text, i) == ' ' && ugetat(text, i - 1) != ' ')) {
          if (span_width(text, start, i) > width) break;
          last_fit = i;
          if (i == length) break;
        }
        i++;
      }
      if (last_fit > start) {
        end = last_fit;
      } else {
        end = start + 1;
        while (end < length && span_width(text, start, end + 1) <= width) end++;
      }
    }
    ustrzncpy(lines[count], MESSAGE_LINE_SIZE, text + uoffset(text, start), end - start);
    // A last line that is still too wide loses characters at its end; no line ends in blanks.
    while (ustrlen(lines[count]) > 1 && text_length(font, lines[count]) > width)
      usetat(lines[count], ustrlen(lines[count]) - 1, 0);
    while (ustrlen(lines[count]) > 1 && ugetat(lines[count], -1) == ' ')
      usetat(lines[count], -1, 0);
    count++;
    start = end;
  }
  return count;
}

// Joins before, the first count characters of text, tail and after into out (cut to its size);
// true when all of it went in and is at most width pixels wide.
static bool join_within(char *out, int size, const char *before, const char *text, int count,
                        const char *tail, const char *after, int width) {
  const int bytes = ustrsize(before) + uoffset(text, count) + ustrsize(tail) + ustrsize(after);
  ustrzcpy(out, size, before);
  ustrzncat(out, size, text, count);
  ustrzcat(out, size, tail);
  ustrzcat(out, size, after);
  return bytes + ucwidth(0) <= size && text_length(font, out) <= width;
}

void fit_with_ellipsis(char *out, int size, const char *before, const char *text, const char *after,
                       int width) {
  static const char *ellipsis = to_current_encoding("...");
  static const char *none = to_current_encoding("");
  int count = ustrlen(text);
  if (join_within(out, size, before, text, count, none, after, width)) return;
  while (count > 0 && !join_within(out, size, before, text, count, ellipsis, after, width)) count--;
  if (count == 0) join_within(out, size, before, text, 0, ellipsis, after, width);
}

// The library's alert, measured: the box is 32 pixels wider than its widest line and 16 pixels
// (one text height) taller for each line beyond five; the lines stand from the second text row
// on, the button two rows below the last line, as wide as its label and 23 pixels, two rows high.
static void show_in_own_box(const char *ok) {
  static DIALOG box[MESSAGE_LINES_MAX + 4];
  const int row = text_height(font);
  int widest = text_length(font, ok) + 23;
  for (int i = 0; i < message_line_count; i++)
    widest = MAX(widest, text_length(font, message_lines[i]));
  const int w = MIN(widest + 32, SCREEN_W);
  const int h = row * (message_line_count + 5);
  int n = 0;
  box[n++] =
      DIALOG{d_shadow_box_proc, 0,       0,      w, h, gui_fg_color, gui_bg_color, 0, 0, 0, 0,
             nullptr,           nullptr, nullptr};
  // Each line's object covers its text exactly: the dialog manager hides the pointer over an
  // object's area while drawing it, and a pointer left over text drawn outside that area would
  // put back the pixels from before the text once it moves away.
  for (int i = 0; i < message_line_count; i++) {
    const int len = text_length(font, message_lines[i]);
    box[n++] = DIALOG{d_text_proc,
                      (w - len) / 2,
                      row * (1 + i),
                      len,
                      row,
                      gui_fg_color,
                      gui_bg_color,
                      0,
                      0,
                      0,
                      0,
                      message_lines[i],
                      nullptr,
                      nullptr};
  }
  const int button_w = text_length(font, ok) + 23;
  const int button = n;
  box[n++] = DIALOG{d_button_proc,
                    (w - button_w) / 2,
                    row * (message_line_count + 2),
                    button_w,
                    row * 2 - 1,
                    gui_fg_color,
                    gui_bg_color,
                    0,
                    D_EXIT,
                    0,
                    0,
                    const_cast<char *>(ok),
                    nullptr,
                    nullptr};
  box[n] = DIALOG{nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr};
  centre_dialog(box);
  clear_keybuf();
  popup_dialog(box, button);
}

void show_message(const char *const texts[], int count) {
  static const char *ok = to_current_encoding("Ok");
  message_line_count = 0;
  for (int t = 0; t < count; t++) {
    if (!texts[t]) continue;
    const int room = MESSAGE_LINES_MAX - message_line_count;
    if (room <= 0) break;
    message_line_count +=
        break_into_lines(texts[t], message_line_width(), message_lines + message_line_count, room);
  }
  if (message_line_count <= 3) {
    const char *line[3] = {nullptr, nullptr, nullptr};
    for (int i = 0; i < message_line_count; i++) line[i] = message_lines[i];
    alert(line[0], line[1], line[2], ok, nullptr, 0, 0);
  } else {
    show_in_own_box(ok);
  }
}
