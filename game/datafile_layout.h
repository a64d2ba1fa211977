// The objects of vellres/vell.dat that the game uses: indices, kinds, sizes and fixed places.
#pragma once

#include <allegro.h>

#include "font_sheet.h"

// Objects of vellres/vell.dat, by position.
enum {
  DAT_BOUNCER_0 = 0,     // bouncer frame 0 (centre above y = 425)
  DAT_BOUNCER_1 = 1,     // bouncer frame 1
  DAT_BOUNCER_2 = 2,     // bouncer frame 2 (centre at y = 450 or lower)
  DAT_PLAYFIELD = 3,     // play and game-over background
  DAT_BOUNCE_SND = 4,    // bounce sound
  DAT_CORNER_BACK = 5,   // piece of the launch corner, behind the objects
  DAT_CORNER_FRONT = 6,  // piece of the launch corner, in front of the objects
  DAT_LAUNCH_SND = 7,    // launch sound
  DAT_LOSS_SND = 8,      // loss sound
  DAT_GLYPHS = 9,        // glyph sheet of the game font
  DAT_TITLE = 10,        // title background
  DAT_MUSIC = 11,        // background music
  DAT_CATCHER = 12,      // catcher sprite
  DAT_SCENERY = 13,      // scenery over the background, behind the objects
  DAT_COUNT = 14
};

// An object's kind, the library's DAT_BITMAP, DAT_SAMPLE or DAT_MIDI, and for a bitmap the size of
// the rectangle that the game copies from its top-left corner (the whole of it but for
// DAT_SCENERY in play, see SCENERY_PLAY_W).
struct data_object {
  int kind;
  int w;
  int h;
};

// The glyph sheet holds all cells of font_sheet.h below its spare top row.
enum {
  FONT_SHEET_W = FONT_CELL_W * FONT_CELLS_PER_ROW,
  FONT_SHEET_H = FONT_SHEET_TOP +
                 FONT_CELL_H * ((FONT_CHAR_COUNT + FONT_CELLS_PER_ROW - 1) / FONT_CELLS_PER_ROW)
};

// Indexed by the DAT_ constants.
inline constexpr data_object DATA_OBJECTS[DAT_COUNT] = {
    {DAT_BITMAP, 99,           108         }, // DAT_BOUNCER_0, drawn turned about its centre
    {DAT_BITMAP, 99,           108         }, // DAT_BOUNCER_1
    {DAT_BITMAP, 99,           108         }, // DAT_BOUNCER_2
    {DAT_BITMAP, 800,          600         }, // DAT_PLAYFIELD
    {DAT_SAMPLE, 0,            0           }, // DAT_BOUNCE_SND
    {DAT_BITMAP, 108,          18          }, // DAT_CORNER_BACK
    {DAT_BITMAP, 100,          102         }, // DAT_CORNER_FRONT
    {DAT_SAMPLE, 0,            0           }, // DAT_LAUNCH_SND
    {DAT_SAMPLE, 0,            0           }, // DAT_LOSS_SND
    {DAT_BITMAP, FONT_SHEET_W, FONT_SHEET_H}, // DAT_GLYPHS
    {DAT_BITMAP, 800,          600         }, // DAT_TITLE
    {DAT_MIDI,   0,            0           }, // DAT_MUSIC
    {DAT_BITMAP, 99,           34          }, // DAT_CATCHER
    {DAT_BITMAP, 299,          308         }, // DAT_SCENERY, all of it on the game-over screen
};

// Where the game draws the objects that have a fixed place on its 800x600 screen, in pixels.
enum {
  SCREEN_WIDTH = 800,
  SCREEN_HEIGHT = 600,
  CORNER_X = -20,  // both launch corner pieces
  CORNER_Y = 498,
  SCENERY_X = 460,
  SCENERY_Y = 130,
  SCENERY_PLAY_W = 295,  // the play screen copies four columns fewer than the game-over screen
  CATCHER_Y = 565,       // top of every catcher
  FIXED_CATCHER_X = 740  // the catcher at the right
};
