// The ten best games: level, objects saved and date of each, kept in a small file beside the best
// result in the game's state folder and shown as a table from the title.
#pragma once

#include <allegro.h>

#include <cstddef>

enum { BEST_GAMES = 10, BEST_GAMES_TEXT_SIZE = 4096 };

struct best_game {
  int level;
  int saved;
  int date;  // the day it ended, as YYYYMMDD
};

// Best first: the higher level, then more saved; between equal figures the older game first.
struct best_games_table {
  int count;
  best_game games[BEST_GAMES];
};

// ${XDG_STATE_HOME:-$HOME/.local/state}/vell/best-games. 0, or -1 without an absolute folder.
int best_games_path(char *path, size_t size);

// Adds a game in its place; beyond ten, the last game drops out (a game below all of ten full
// places is not added). Whether it took a place.
bool add_best_game(best_games_table *table, best_game game);

// Reads the file: a missing file is an empty table and returns 0; a file that cannot be read, is a
// symbolic link, or is not one that record_best_games writes gives an empty table and returns -1
// with the reason in error.
int read_best_games(const char *path, best_games_table *table, char *error, size_t error_size);
// The file's text: one line "LEVEL SAVED YYYY-MM-DD" a game, best first.
void best_games_text(const best_games_table &table, char *text, size_t size);

// Adds the games of `games` to the file's under the folder's lock, waited for at most
// lock_wait_ms (games running at once take turns, and none loses another's), replacing the file
// whole (temporary, sync, rename, folder sync); a damaged file counts as empty. The merged table
// in *merged. 0; BEST_UNSYNCED or BEST_LOCKED as for the best result; or -1 with the reason.
int record_best_games(const char *path, const best_games_table &games, long lock_wait_ms,
                      best_games_table *merged, char *error, size_t error_size);

// The game's use of it, beside the best result's: read when the best result starts to be kept
// (a damaged file told in one line on stderr), a game (of level 1 or more) that takes a place
// written at its end or,
// while another process holds the lock, retried as the best result is.
void start_keeping_best_games(void);
void add_ended_game(int level, int saved);
void keep_best_games(void);
void finish_best_games(void);
const best_games_table &shown_best_games(void);

// The table over the title's picture, between the best result's line and the title's controls.
void draw_best_games(BITMAP *dest);
