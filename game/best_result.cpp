// The best result's file (read, merged under a lock, replaced atomically) and its line on screen.
#include "best_result.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "best_games.h"
#include "bitmap_font.h"
#include "input_file.h"
#include "message_text.h"
#include "small_file.h"

namespace {

// The last game that ended in this run, and whether it improved either figure of the best result
// known when it ended.
struct game_outcome {
  bool known;  // a game has ended in this run
  best_result game;
  bool new_best;  // only while the best result is kept
};

const char FILE_NAME[] = "vell/best-result";
// Figures beyond this are not a game's: a file that holds them is damaged.
constexpr long MAX_FIGURE = 999999999;

// Position of the line on the title and game-over screens: the corner where play shows its level.
// The last game's line goes one line lower, its cue one cell's width after it.
enum { BEST_LINE_X = 10, BEST_LINE_Y = 10, GAME_LINE_Y = 50 };
const char NEW_BEST[] = "New best";
// A pending result is tried again this often while the game runs, and waited for this long at
// its end.
constexpr long RETRY_MS = 250;
constexpr long EXIT_WAIT_MS = 2000;

void set_error(char *error, size_t size, const char *format, const char *detail) {
  std::snprintf(error, size, format, detail);
}

// Reads "NAME DIGITS\n" at *text; advances past it.
bool read_figure(const char **text, const char *name, int *value) {
  const size_t n = strlen(name);
  if (strncmp(*text, name, n) != 0 || (*text)[n] != ' ') return false;
  const char *digit = *text + n + 1;
  long figure = 0;
  const char *p = digit;
  for (; *p >= '0' && *p <= '9'; ++p) {
    figure = figure * 10 + (*p - '0');
    if (figure > MAX_FIGURE) return false;
  }
  if (p == digit || *p != '\n') return false;
  *value = static_cast<int>(figure);
  *text = p + 1;
  return true;
}

bool parse_best_result(const std::string &bytes, best_result *best) {
  if (bytes.find('\0') != std::string::npos) return false;
  const char *text = bytes.c_str();
  best_result read = {};
  if (!read_figure(&text, "level", &read.level)) return false;
  if (!read_figure(&text, "saved", &read.saved)) return false;
  if (*text != '\0') return false;
  *best = read;
  return true;
}

// The game's side: what is shown, and where it is kept.
struct keeper {
  bool keeping;
  bool has_file;        // the path is known
  bool write_reported;  // a failed write is told once a run
  bool sync_reported;   // and so is a folder that could not be synced
  bool pending;         // a better result waits for the folder's lock
  long next_try_ms;
  best_result shown;
  best_result on_file;  // as last read or written
  best_result waiting;  // the better figures not yet written
  char path[BEST_TEXT_SIZE];
};
keeper kept;

best_result better_of(best_result a, best_result b) {
  return {std::max(a.level, b.level), std::max(a.saved, b.saved)};
}

// One try to write the pending figures, waiting at most wait_ms for the lock.
void write_pending(long wait_ms) {
  char error[BEST_TEXT_SIZE];
  best_result merged;
  const int status =
      record_best_result(kept.path, kept.waiting, wait_ms, &merged, error, sizeof error);
  if (status == BEST_LOCKED) {
    kept.next_try_ms = now_ms() + RETRY_MS;
    return;
  }
  kept.pending = false;
  if (status == 0 || status == BEST_UNSYNCED) {
    kept.on_file = merged;
    kept.shown = better_of(kept.shown, merged);  // with what games running beside it kept
  }
  if (status == BEST_UNSYNCED && !kept.sync_reported) {
    kept.sync_reported = true;
    std::fprintf(stderr, "vell: %s\n", error);
  } else if (status == -1 && !kept.write_reported) {
    kept.write_reported = true;
    std::fprintf(stderr, "vell: %s: the best result cannot be kept: %s\n",
                 escaped_name(kept.path).c_str(), error);
  }
}

game_outcome last_game;

}  // namespace

int best_result_path(char *path, size_t size) {
  const char *state = getenv("XDG_STATE_HOME");
  int n;
  if (state && state[0] == '/') {
    n = std::snprintf(path, size, "%s/%s", state, FILE_NAME);
  } else {
    const char *home = getenv("HOME");
    if (!home || home[0] != '/') return -1;
    n = std::snprintf(path, size, "%s/.local/state/%s", home, FILE_NAME);
  }
  return n > 0 && static_cast<size_t>(n) < size ? 0 : -1;
}

int read_best_result(const char *path, best_result *best, char *error, size_t error_size) {
  *best = {};
  std::string bytes;
  const int failure = read_small_file(path, &bytes);
  if (failure == ENOENT) return 0;
  if (failure) {
    set_error(error, error_size, "%s", input_error_text(failure, SMALL_FILE_CAP));
    return -1;
  }
  if (!parse_best_result(bytes, best)) {
    set_error(error, error_size, "%s",
              "not a best result (a line \"level N\", a line \"saved N\")");
    return -1;
  }
  return 0;
}

int record_best_result(const char *path, best_result game, long lock_wait_ms, best_result *merged,
                       char *error, size_t error_size) {
  *merged = game;
  // Another game writing at the same time holds the lock until its file is in place.
  const int folder_fd = lock_small_file(path, lock_wait_ms);
  if (folder_fd == -EWOULDBLOCK) return BEST_LOCKED;
  if (folder_fd < 0) {
    set_error(error, error_size, "%s", strerror(-folder_fd));
    return -1;
  }
  best_result on_file;
  char ignored[BEST_TEXT_SIZE];
  const bool readable = read_best_result(path, &on_file, ignored, sizeof ignored) == 0;
  *merged = better_of(on_file, game);
  int failure = 0, sync_error = 0;
  if (!readable || merged->level != on_file.level || merged->saved != on_file.saved) {
    char text[64];
    std::snprintf(text, sizeof text, "level %d\nsaved %d\n", merged->level, merged->saved);
    failure = replace_small_file(path, folder_fd, text, 0600, &sync_error);
  }
  close(folder_fd);  // and with it the lock
  if (failure) {
    set_error(error, error_size, "%s", strerror(failure));
    return -1;
  }
  if (sync_error) {
    set_error(error, error_size, "%s", unsynced_text(path, sync_error).c_str());
    return BEST_UNSYNCED;
  }
  return 0;
}

void start_keeping_best_result(void) {
  kept = {};
  last_game = {};
  kept.keeping = true;
  if (best_result_path(kept.path, sizeof kept.path) != 0) {
    std::fprintf(stderr,
                 "vell: the best result is not kept: neither XDG_STATE_HOME nor HOME names an "
                 "absolute folder\n");
    return;
  }
  kept.has_file = true;
  char error[BEST_TEXT_SIZE];
  if (read_best_result(kept.path, &kept.on_file, error, sizeof error) != 0)
    std::fprintf(stderr, "vell: %s: %s; the best result starts afresh\n",
                 escaped_name(kept.path).c_str(), error);
  kept.shown = kept.on_file;
  start_keeping_best_games();
}

void end_of_game(int level, int saved) {
  const best_result game = {level, saved};
  last_game = {true, game, false};
  if (!kept.keeping) return;
  last_game.new_best = game.level > kept.shown.level || game.saved > kept.shown.saved;
  kept.shown = better_of(kept.shown, game);
  add_ended_game(level, saved);
  if (!kept.has_file) return;
  const best_result known = better_of(kept.on_file, game);
  if (known.level == kept.on_file.level && known.saved == kept.on_file.saved) return;
  kept.waiting = kept.pending ? better_of(kept.waiting, game) : game;
  kept.pending = true;
  write_pending(0);
}

void keep_best_result(void) {
  keep_best_games();
  if (kept.pending && now_ms() >= kept.next_try_ms) write_pending(0);
}

void finish_best_result(void) {
  finish_best_games();
  if (!kept.pending) return;
  write_pending(EXIT_WAIT_MS);
  if (!kept.pending) return;
  kept.pending = false;
  const best_result lost = better_of(kept.on_file, kept.waiting);
  std::fprintf(stderr,
               "vell: %s: the best result (level %d, %d saved) was not kept: another program "
               "held the lock of its folder\n",
               escaped_name(kept.path).c_str(), lost.level, lost.saved);
}

best_result shown_best_result(void) {
  return kept.shown;
}

void draw_best_result(BITMAP *dest) {
  if (kept.shown.level <= 0 && kept.shown.saved <= 0) return;
  char line[64];
  std::snprintf(line, sizeof line, "Best: level %d, %d saved", kept.shown.level, kept.shown.saved);
  game_font.x = BEST_LINE_X;
  game_font.y = BEST_LINE_Y;
  draw_text(&game_font, dest, line);
}

void draw_last_game(BITMAP *dest) {
  if (!last_game.known) return;
  char line[64];
  std::snprintf(line, sizeof line, "This game: level %d, %d saved", last_game.game.level,
                last_game.game.saved);
  game_font.x = BEST_LINE_X;
  game_font.y = GAME_LINE_Y;
  draw_text(&game_font, dest, line);
  if (!last_game.new_best) return;
  game_font.x = BEST_LINE_X + text_width(&game_font, line) + game_font.cell_w;
  draw_text(&game_font, dest, NEW_BEST);
}
