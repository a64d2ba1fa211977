// The ten best games' file (read, merged under the folder's lock, replaced atomically) and their
// table on the title.
#include "best_games.h"

#include <errno.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "best_result.h"
#include "bitmap_font.h"
#include "input_file.h"
#include "message_text.h"
#include "small_file.h"

namespace {

// Turns ended games into a ranked table that lives in memory in kept and is carried to disk in
// batches. A game enters both the shown and the waiting table, and write_pending then hands the
// waiting ones to record_best_games, which takes the lock, rereads the file, inserts them and
// replaces it. While the lock is held elsewhere the games stay waiting, and keep_best_games and
// finish_best_games try again. start_keeping_best_games must run first, because it sets the path
// and the flag that add_ended_game checks. Drawing reads only the shown table, so it never touches
// the file.
const char FILE_NAME[] = "best-games";
constexpr long MAX_FIGURE = 999999999;
constexpr long RETRY_MS = 250;
constexpr long EXIT_WAIT_MS = 2000;

// The table's place on the title: a dark box from below the best result's line to above the
// controls, the column heads in its first row.
enum {
  BOX_LEFT = 110,
  BOX_TOP = 45,
  BOX_RIGHT = 690,
  BOX_BOTTOM = 400,
  HEAD_Y = 52,
  FIRST_ROW_Y = 88,
  ROW_STEP = 30,
  RANK_RIGHT = 190,
  LEVEL_RIGHT = 330,
  SAVED_RIGHT = 470,
  DATE_LEFT = 500,
};

// a is better than b: the higher level, then more saved.
bool better(const best_game &a, const best_game &b) {
  // Level 5 with 10 saved beats level 4 with 90. Equal figures are better in neither direction,
  // and both the parser and add_best_game rely on that for ties.
  return a.level != b.level ? a.level > b.level : a.saved > b.saved;
}

// Reads decimal digits at *p (at least one, at most max_digits), advancing past them.
bool read_digits(const char **p, int max_digits, long *value) {
  long n = 0;
  int digits = 0;
  for (; **p >= '0' && **p <= '9'; ++*p) {
    // Nine digits at most keep n within 999999999, so the sum cannot overflow a long.
    if (++digits > max_digits) return false;
    n = n * 10 + (**p - '0');
  }
  *value = n;
  return digits > 0;
}

bool valid_date(long year, long month, long day) {
  static const int DAYS[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is checked before it indexes DAYS, so the order of these tests matters. 29 February
  // passes in any year.
  return year >= 1970 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DAYS[month - 1];
}

// One line "LEVEL SAVED YYYY-MM-DD\n" at *p.
bool read_game(const char **p, best_game *game) {
  long level, saved, year, month, day;
  // The separator is consumed even when it does not match, which can step past the closing NUL, so
  // a caller must stop using p after a false return.
  if (!read_digits(p, 9, &level) || level > MAX_FIGURE || *(*p)++ != ' ') return false;
  if (!read_digits(p, 9, &saved) || saved > MAX_FIGURE || *(*p)++ != ' ') return false;
  const char *date = *p;
  // read_digits accepts fewer digits than its maximum; the pointer difference demands exactly
  // four, so "987-01-02" is refused.
  if (!read_digits(p, 4, &year) || *p - date != 4 || *(*p)++ != '-') return false;
  date = *p;
  if (!read_digits(p, 2, &month) || *p - date != 2 || *(*p)++ != '-') return false;
  date = *p;
  if (!read_digits(p, 2, &day) || *p - date != 2 || *(*p)++ != '\n') return false;
  if (!valid_date(year, month, day)) return false;
  *game = {static_cast<int>(level), static_cast<int>(saved),
           static_cast<int>(year * 10000 + month * 100 + day)};
  return true;
}

// The file's games in the order it keeps them, no more than ten.
bool parse_best_games(const std::string &bytes, best_games_table *table) {
  // The loop below stops at the first NUL, so without this check anything behind one would be
  // ignored unnoticed.
  if (bytes.find('\0') != std::string::npos) return false;
  // Parsed into a local table, so *table stays untouched when a later line is bad. Empty bytes
  // give an empty table and true.
  best_games_table read = {};
  const char *p = bytes.c_str();
  while (*p) {
    if (read.count == BEST_GAMES) return false;
    best_game game;
    if (!read_game(&p, &game)) return false;
    // Only a game strictly better than the one before it breaks the order; equal figures may
    // follow each other.
    if (read.count > 0 && better(game, read.games[read.count - 1])) return false;
    read.games[read.count++] = game;
  }
  *table = read;
  return true;
}

int today(void) {
  const time_t now = time(nullptr);
  struct tm local;
  // The fallback is the earliest date valid_date accepts, so a line written with it can be read
  // back.
  if (!localtime_r(&now, &local)) return 19700101;
  return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

// The game's side: the table shown, and games waiting for the folder's lock.
struct keeper {
  bool keeping;
  bool write_reported;
  bool sync_reported;
  bool pending;
  // Set on the now_ms clock, and only when a try found the lock held.
  long next_try_ms;
  best_games_table shown;
  // Games already in the shown table but not yet handed over to the file.
  best_games_table waiting;
  char path[BEST_GAMES_TEXT_SIZE];
};
keeper kept;

void write_pending(long wait_ms) {
  char error[BEST_GAMES_TEXT_SIZE];
  best_games_table merged;
  const int status =
      record_best_games(kept.path, kept.waiting, wait_ms, &merged, error, sizeof error);
  if (status == BEST_LOCKED) {
    kept.next_try_ms = now_ms() + RETRY_MS;
    return;
  }
  kept.pending = false;
  // Emptied after a failed write too, so those games are not tried again. After a success, keeping
  // them would enter them twice, since merging does not look for duplicates.
  kept.waiting = {};
  if (status == 0 || status == BEST_UNSYNCED) kept.shown = merged;  // with games beside it
  if (status == BEST_UNSYNCED && !kept.sync_reported) {
    kept.sync_reported = true;
    std::fprintf(stderr, "vell: %s\n", error);
  } else if (status == -1 && !kept.write_reported) {
    kept.write_reported = true;
    std::fprintf(stderr, "vell: %s: the best games cannot be kept: %s\n",
                 escaped_name(kept.path).c_str(), error);
  }
}

void draw_right(BITMAP *dest, const char *text, int right, int y) {
  // The font's position is shared state, so it is set anew before each draw_text.
  game_font.x = right - text_width(&game_font, text);
  game_font.y = y;
  draw_text(&game_font, dest, text);
}

void draw_left(BITMAP *dest, const char *text, int x, int y) {
  game_font.x = x;
  game_font.y = y;
  draw_text(&game_font, dest, text);
}

}  // namespace

int best_games_path(char *path, size_t size) {
  char result[BEST_TEXT_SIZE];
  if (best_result_path(result, sizeof result) != 0) return -1;
  // Cuts the last name off, so ".../vell/best-result" becomes ".../vell/best-games". A slash is
  // certain, as the path is absolute.
  char *slash = strrchr(result, '/');
  *slash = '\0';
  const int n = std::snprintf(path, size, "%s/%s", result, FILE_NAME);
  return n > 0 && static_cast<size_t>(n) < size ? 0 : -1;
}

bool add_best_game(best_games_table *table, best_game game) {
  int place = 0;
  // After every game at least as good: an equal game that came earlier keeps its place.
  while (place < table->count && !better(game, table->games[place])) ++place;
  if (place == BEST_GAMES) return false;
  // With three games the shift starts at index 3, the free slot; with ten it starts at 9, so the
  // old tenth is overwritten. A new game placed at 2 of three moves games[2] to games[3] and makes
  // the count 4.
  const int last = table->count < BEST_GAMES ? table->count : BEST_GAMES - 1;
  for (int i = last; i > place; --i) table->games[i] = table->games[i - 1];
  table->games[place] = game;
  if (table->count < BEST_GAMES) ++table->count;
  return true;
}

int read_best_games(const char *path, best_games_table *table, char *error, size_t error_size) {
  *table = {};
  std::string bytes;
  const int failure = read_small_file(path, &bytes);
  if (failure == ENOENT) return 0;
  if (failure) {
    std::snprintf(error, error_size, "%s", input_error_text(failure, SMALL_FILE_CAP));
    return -1;
  }
  if (!parse_best_games(bytes, table)) {
    std::snprintf(error, error_size,
                  "not a table of best games (at most ten lines \"LEVEL SAVED YYYY-MM-DD\", best "
                  "first)");
    return -1;
  }
  return 0;
}

void best_games_text(const best_games_table &table, char *text, size_t size) {
  size_t used = 0;
  text[0] = '\0';
  for (int i = 0; i < table.count && used < size; ++i) {
    const best_game &g = table.games[i];
    const int n = std::snprintf(text + used, size - used, "%d %d %04d-%02d-%02d\n", g.level,
                                g.saved, g.date / 10000, g.date / 100 % 100, g.date % 100);
    if (n < 0) break;
    // On truncation snprintf returns the full length, so used can pass size; the loop condition
    // then ends the loop before size - used could wrap.
    used += static_cast<size_t>(n);
  }
}

int record_best_games(const char *path, const best_games_table &games, long lock_wait_ms,
                      best_games_table *merged, char *error, size_t error_size) {
  *merged = games;
  const int folder_fd = lock_small_file(path, lock_wait_ms);
  if (folder_fd == -EWOULDBLOCK) return BEST_LOCKED;
  if (folder_fd < 0) {
    std::snprintf(error, error_size, "%s", strerror(-folder_fd));
    return -1;
  }
  char ignored[BEST_GAMES_TEXT_SIZE];
  // Read only once the lock is held, so games another process has just written are included. This
  // empties *merged first, so games must not be the same object as *merged.
  read_best_games(path, merged, ignored, sizeof ignored);  // a damaged file counts as empty
  for (int i = 0; i < games.count; ++i) add_best_game(merged, games.games[i]);
  // Two figures of up to 11 characters and a ten-character date take 35 with separators, so 48 a
  // line is enough.
  char text[BEST_GAMES * 48];
  best_games_text(*merged, text, sizeof text);
  int sync_error = 0;
  const int failure = replace_small_file(path, folder_fd, text, 0600, &sync_error);
  // Closed only after the replacement; earlier, another process could read the old file and
  // overwrite this one's games.
  close(folder_fd);  // and with it the lock
  if (failure) {
    std::snprintf(error, error_size, "%s", strerror(failure));
    return -1;
  }
  if (sync_error) {
    std::snprintf(error, error_size, "%s", unsynced_text(path, sync_error).c_str());
    return BEST_UNSYNCED;
  }
  return 0;
}

void start_keeping_best_games(void) {
  kept = {};
  if (best_games_path(kept.path, sizeof kept.path) != 0) return;  // told by the best result
  kept.keeping = true;
  char error[BEST_GAMES_TEXT_SIZE];
  // Keeping goes on after a failed read: the shown table is empty, and the next recorded game
  // replaces the file.
  if (read_best_games(kept.path, &kept.shown, error, sizeof error) != 0)
    std::fprintf(stderr, "vell: %s: %s; the best games start afresh\n",
                 escaped_name(kept.path).c_str(), error);
}

void add_ended_game(int level, int saved) {
  if (!kept.keeping || level < 1) return;  // a game ended before its first step is no game
  const best_game game = {level, saved, today()};
  // A game that takes no place in the table as known changes nothing on file either.
  best_games_table known = kept.shown;
  if (!add_best_game(&known, game)) return;
  // Shown at once, whether or not the write below gets the lock.
  kept.shown = known;
  add_best_game(&kept.waiting, game);
  kept.pending = true;
  write_pending(0);
}

void keep_best_games(void) {
  // Without the time check a held lock would be tried on every call.
  if (kept.pending && now_ms() >= kept.next_try_ms) write_pending(0);
}

void finish_best_games(void) {
  if (!kept.pending) return;
  write_pending(EXIT_WAIT_MS);
  // Still pending means only that the lock stayed held; other failures were already handled in
  // write_pending.
  if (!kept.pending) return;
  kept.pending = false;
  std::fprintf(stderr,
               "vell: %s: the best games were not kept with the %d played meanwhile: another "
               "program held the lock of its folder\n",
               escaped_name(kept.path).c_str(), kept.waiting.count);
}

const best_games_table &shown_best_games(void) {
  return kept.shown;
}

void draw_best_games(BITMAP *dest) {
  rectfill(dest, BOX_LEFT, BOX_TOP, BOX_RIGHT, BOX_BOTTOM, makecol(24, 16, 48));
  rect(dest, BOX_LEFT, BOX_TOP, BOX_RIGHT, BOX_BOTTOM, makecol(232, 200, 120));
  draw_right(dest, "Level", LEVEL_RIGHT, HEAD_Y);
  draw_right(dest, "Saved", SAVED_RIGHT, HEAD_Y);
  draw_left(dest, "Date", DATE_LEFT, HEAD_Y);
  if (kept.shown.count == 0) {
    const char none[] = "No games yet.";
    draw_left(dest, none, SCREEN_W / 2 - text_width(&game_font, none) / 2,
              FIRST_ROW_Y + 2 * ROW_STEP);
    return;
  }
  for (int i = 0; i < kept.shown.count; ++i) {
    const best_game &g = kept.shown.games[i];
    // Row ten lands at 88 + 9 * 30 = 358, still above the box's bottom at 400.
    const int y = FIRST_ROW_Y + i * ROW_STEP;
    char text[32];
    std::snprintf(text, sizeof text, "%d.", i + 1);
    draw_right(dest, text, RANK_RIGHT, y);
    std::snprintf(text, sizeof text, "%d", g.level);
    draw_right(dest, text, LEVEL_RIGHT, y);
    std::snprintf(text, sizeof text, "%d", g.saved);
    draw_right(dest, text, SAVED_RIGHT, y);
    // 20240307 splits into 2024, 3 and 7, printed as 2024-03-07.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", g.date / 10000, g.date / 100 % 100,
                  g.date % 100);
    draw_left(dest, text, DATE_LEFT, y);
  }
}
