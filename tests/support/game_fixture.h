// The game's fixture: a small stand-in for its datafile, made in memory, the game started on it,
// and the play state as text.
#pragma once

#include <allegro.h>

#include <string>

#include "play_rules.h"

enum { GLYPH_BAR_W = 7 };  // narrower than every glyph, so neighbouring bars never touch

// Colour of glyph k (character 32 + k) on the fixture's glyph sheet.
int glyph_colour(int k);
// Colour of the whole fixture background object (3 or 10).
int background_colour(int index);

// The fourteen objects in the game's layout: bitmaps of the sizes the game copies, in the current
// colour depth, short silent samples, an empty tune and a glyph sheet whose glyph k is a bar of
// GLYPH_BAR_W x cell_h in glyph_colour(k) at the left of its cell; the rest of each cell is the
// mask colour, and the sheet's top row, which belongs to no cell, is in a colour no glyph has.
DATAFILE *make_test_datafile(void);
void free_test_datafile(DATAFILE *data);

// The game without a screen, for its play rules and font: the library started without a display in
// 16-bit colour (once per process), and game_data the fixture datafile unless it holds one already.
// Returns 0 on success.
int start_game_without_screen(void);

// Starts the game as the program does, on the real screen, but with key[] set by the tests alone
// (the X keyboard driver would clear it on focus changes); game_data is the fixture datafile and
// the game font is made from it, its glyphs drawn as the game loop draws them.
void start_game_on_screen(void);
// Frees the fixture datafile that game_data holds and clears game_data.
void free_game_data(void);

// The play state as --dump-state prints it.
std::string play_state_text(const play_state &state);
// Whether back_buffer holds text drawn in the game's font with its first character at (x, y):
// every character's glyph bar at its pen position, as the fixture's sheet draws them.
bool shows_line(const char *text, int x, int y);
// The same for a line centred on the frame as the game centres its lines, its top at y.
bool shows_centred_line(const char *text, int y);
// Whether back_buffer holds "Paused" centred on the frame, as the fixture's font draws it (its
// first glyph's bar at the line's top left).
bool shows_paused_line(void);
