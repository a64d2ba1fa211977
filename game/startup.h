// Program-wide state of the game and its start-up, data loading, log and shutdown.
#pragma once

#include <allegro.h>

#include <atomic>

// Objects of vellres/vell.dat, by position.
enum {
  DAT_BOUNCER_0 = 0,     // bouncer frame 0 (centre above y = 425)
  DAT_BOUNCER_1 = 1,     // bouncer frame 1
  DAT_BOUNCER_2 = 2,     // bouncer frame 2 (centre at y = 450 or lower)
  DAT_PLAYFIELD = 3,     // 800x600 play and game-over background
  DAT_BOUNCE_SND = 4,    // bounce sound
  DAT_CORNER_BACK = 5,   // 108x18 piece of the launch corner, behind the objects
  DAT_CORNER_FRONT = 6,  // 100x102 piece of the launch corner, in front of the objects
  DAT_LAUNCH_SND = 7,    // launch sound
  DAT_LOSS_SND = 8,      // loss sound
  DAT_GLYPHS = 9,        // glyph sheet of the game font
  DAT_TITLE = 10,        // 800x600 title background
  DAT_MUSIC = 11,        // background music
  DAT_CATCHER = 12,      // 99x34 catcher sprite
  DAT_SCENERY = 13,      // drawn at (460, 130)
  DAT_COUNT = 14
};

enum { STATE_TITLE = 1, STATE_PLAY = 2, STATE_GAME_OVER = 3, STATE_QUIT = 4 };

extern DATAFILE *game_data;
extern BITMAP *back_buffer;
extern int game_state;
extern std::atomic<int> logic_ticks;

// Library, display, back buffer, input, timer and sound; sets game_state. Ends the process with
// status -1 when the library cannot start or no 800x600 mode can be set.
void init_system(void);
// Loads vellres/vell.dat, resets the bouncers and the font. Returns 0, or -1 when the datafile
// cannot be loaded (logged as "Not dat file.").
int load_game_data(void);
// Appends message and CR LF to log.txt; failures are ignored.
void log_line(const char *message);
// Timer callback, 33 times a second: one more tick for the game loop.
void tick_handler(void);
void shutdown_game(void);
