// Program-wide state of the game and its start-up, data loading, log and shutdown.
#pragma once

#include <allegro.h>

#include <atomic>

#include "datafile_check.h"
#include "datafile_layout.h"
#include "game_data.h"
#include "play_rules.h"
#include "present/present.h"

enum { STATE_TITLE = 1, STATE_PLAY = 2, STATE_GAME_OVER = 3, STATE_QUIT = 4 };

extern BITMAP *back_buffer;
extern int game_state;
extern std::atomic<int> logic_ticks;

// Library, display, back buffer, input, timer and sound; sets game_state. Ends the process with
// status -1 when the library cannot start or no 800x600 mode can be set.
void init_system(void);
// The game's frame for the present: 800x600 in 16 bits (15 where a screen of that size refuses
// 16), shown on the desktop's own screen, its window marked as the game's.
present_setup game_present_setup(void);
// The game's datafile and what the game accepts in it.
inline constexpr const char *GAME_DATA_PATH = "vellres/vell.dat";
extern const datafile_rules GAME_DATA_RULES;
// Whether vellres/vell.dat is a regular file and every object of it can be loaded safely.
bool game_data_loadable(void);
// Loads vellres/vell.dat (the very file checked), resets play's bouncers to its sprites and sets
// up the font. Returns 0, or
// -1 when the datafile cannot be loaded (logged as "Not dat file.").
int load_game_data(play_state *play);
// Why the last of the two calls above refused vellres/vell.dat, as "not a regular file".
const char *game_data_problem(void);
// Appends message and CR LF to log.txt; failures are ignored.
void log_line(const char *message);
// Ticks of the game loop in a second: one play step each.
enum { TICKS_PER_SECOND = 33 };
// Timer callback, TICKS_PER_SECOND times a second: one more tick for the game loop.
void tick_handler(void);
void shutdown_game(void);
