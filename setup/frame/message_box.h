// Messages in a box with the single button "Ok": every text broken into lines that fit the screen.
#pragma once

enum { MESSAGE_LINE_SIZE = 256, MESSAGE_LINES_MAX = 7 };

// The widest line a message may have, in pixels: the library's alert box is 32 pixels wider than
// its widest line, so a line of SCREEN_W - 32 pixels gives a box as wide as the screen.
int message_line_width(void);
// Breaks a text (current encoding) into lines of at most width pixels in the current font, at
// blanks, which are dropped; a word wider than a line is broken between characters. Fills at most
// max_lines lines and returns how many; a text that needs more ends in its last line, cut.
int break_into_lines(const char *text, int width, char lines[][MESSAGE_LINE_SIZE], int max_lines);

// Writes before, text and after (current encoding) into out, a buffer of size bytes. Where the
// whole would be wider than width pixels in the current font, or longer than out holds, text
// loses characters at its end and "..." stands in their place; before and after stay whole.
void fit_with_ellipsis(char *out, int size, const char *before, const char *text, const char *after,
                       int width);

// The lines of the message shown last (tests read them).
extern char message_lines[MESSAGE_LINES_MAX][MESSAGE_LINE_SIZE];
extern int message_line_count;
// Shows the texts (null ones left out) one after the other, each broken into lines, with the
// button "Ok" and no shortcut keys: in the library's alert when they take at most three lines,
// else in a box of the same look with room for more.
void show_message(const char *const texts[], int count);
