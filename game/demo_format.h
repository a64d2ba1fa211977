// A recorded game: its text form, read back bounded and checked line by line, and written out.
#pragma once

#include <cstddef>
#include <cstdint>

enum {
  DEMO_FORMAT_VERSION = 2,          // written; version 1 (no pauses) is still read
  DEMO_MAX_ENTRIES = 262144,        // lines of steps and keys a demo may hold
  DEMO_MAX_RUN = 1000000,           // steps on one line
  DEMO_MAX_STEPS = 100000000,       // steps in the whole demo
  DEMO_MAX_FILE = 8 * 1024 * 1024,  // bytes of a demo file
  DEMO_MAX_LINE = 128,              // bytes of a line, its line break included
  DEMO_MIN_X = -32768,              // the mouse x a step may see
  DEMO_MAX_X = 32767,
  DEMO_PROGRAM_SIZE = 64,  // the program version's text, its end included
  DEMO_ERROR_SIZE = 160
};

enum {
  DEMO_STEPS = 1,      // `count` play steps, each seeing mouse x `x`
  DEMO_KEY_P = 2,      // P started a game (on the title or the game-over screen)
  DEMO_KEY_ESC = 3,    // Esc ended a game in play
  DEMO_KEY_PAUSE = 4,  // P or Pause paused or resumed a game in play (version 2)
};

struct demo_entry {
  int kind;
  int count;
  int x;
};

struct demo {
  uint64_t seed;  // of the game's generator, set before the title screen
  char program[DEMO_PROGRAM_SIZE];
  int entry_count;
  int64_t total_steps;
  demo_entry entries[DEMO_MAX_ENTRIES];
};

// Reads the text form from text[0..size) into out. Returns 0, or -1 with the problem in error
// (one line, no file name): a missing or unknown header, another format version, a line that does
// not parse, a number out of range, too many lines, a missing end line (a cut file), or steps or
// a new game while a game is paused.
int parse_demo(const char *text, size_t size, demo *out, char *error, size_t error_size);
// Reads the file at path, a regular file of at most DEMO_MAX_FILE bytes, without ever waiting on
// a FIFO or device, and parses it; the error as parse_demo's, or why the file cannot be read.
int load_demo(const char *path, demo *out, char *error, size_t error_size);

// Appends `count` steps at mouse x, merged into the last line when it has the same x. Returns 0,
// or -1 when the demo is full.
int add_demo_steps(demo *d, int x, int count);
int add_demo_key(demo *d, int kind);

// The text form into buffer; returns its length, or -1 when it does not fit.
long format_demo(const demo &d, char *buffer, size_t size);
// Whether path can take a demo: missing, or a regular file (a rename over anything else would
// replace a FIFO, a device or a link). Returns 0, or -1 with the reason in error.
int check_demo_target(const char *path, char *error, size_t error_size);
// Writes the text form to path through a temporary file in the same folder, flushed to the disk
// and renamed over path. Returns 0, or -1 with the reason in error.
int save_demo(const char *path, const demo &d, char *error, size_t error_size);
