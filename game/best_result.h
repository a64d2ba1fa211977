// The player's best result: the highest level reached and the most objects saved in one game,
// kept between runs in a small file of the game's state folder and shown on the title and
// game-over screens.
#pragma once

#include <allegro.h>

#include <cstddef>

struct best_result {
  int level;  // the highest level reached in any game
  int saved;  // the most objects that left the screen on the right in one game
};

// Room for a path or a one-line report.
enum { BEST_TEXT_SIZE = 4096 };

// ${XDG_STATE_HOME:-$HOME/.local/state}/vell/best-result (a relative XDG_STATE_HOME counts as
// unset). 0, or -1 when neither variable gives an absolute folder.
int best_result_path(char *path, size_t size);

// Reads the file into *best. A missing file is an empty result (0, 0) and returns 0; a file that
// cannot be read, is a symbolic link, or is not one that record_best_result writes, also gives an
// empty result and returns -1 with the reason in error.
int read_best_result(const char *path, best_result *best, char *error, size_t error_size);

// What record_best_result did besides 0 (kept) and -1 (failed, the reason in error): the new file
// is in place but its folder could not be synced (the reason in error); another process held the
// folder's lock for the whole wait, and nothing was done.
enum { BEST_UNSYNCED = 1, BEST_LOCKED = 2 };

// Merges a game's result into the file, each figure the larger of the file's and the game's, and
// gives the merged result in *merged. Games running at once take turns on a lock of the folder,
// waited for at most lock_wait_ms, so none loses another's better figure; the file is replaced
// whole (temporary file, sync, rename, sync of the folder). Missing folders are made. A damaged
// file, or a link in its place, counts as empty and is replaced. 0, BEST_UNSYNCED, BEST_LOCKED,
// or -1 (then *merged is the game's result merged with what could be read).
int record_best_result(const char *path, best_result game, long lock_wait_ms, best_result *merged,
                       char *error, size_t error_size);

// The game's use of it, and of the ten best games beside it (best_games.h). Reads the player's
// file; problems are reported in one line on stderr. Until it is called the game neither reads
// nor writes a best result (demos never call it).
void start_keeping_best_result(void);
// A game ended at this level with this many objects saved: the shown result takes the better
// figures and the file is updated when one of them is better than the file's. The folder's lock
// is only tried, never waited for: while another process holds it, the result stays pending.
void end_of_game(int level, int saved);
// Once a frame: tries a pending result again, a few times a second, without waiting.
void keep_best_result(void);
// At the end of the run: a result still pending waits for the lock a little longer, and is told
// in one line on stderr when it still could not be written.
void finish_best_result(void);
// The best result as shown: zeros while nothing has been kept.
best_result shown_best_result(void);
// "Best: level L, S saved" at the top left of the title and game-over screens; nothing while
// there is no result.
void draw_best_result(BITMAP *dest);

// "This game: level L, S saved" below the best result's line on the game-over screen, and "New
// best" beside it when the game improved the best; nothing before a game has ended.
void draw_last_game(BITMAP *dest);
