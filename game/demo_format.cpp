// A recorded game: its text form, read back bounded and checked line by line, and written out.
#include "demo_format.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "input_file.h"

namespace {

const char MAGIC[] = "vell-demo";

// The attribute lets the compiler check the arguments against the format. A message longer than
// size is cut and still ends in a null, so callers need not measure a path or a system error text.
__attribute__((format(printf, 3, 4))) void say(char *error, size_t size, const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(error, size, format, args);
  va_end(args);
}

// The digits of text[0..length), with a leading '-' for a negative number, as a number from low
// to high. Returns 0, 1 when it is no number, 2 when it is one out of range.
int read_number(const char *text, size_t length, int64_t low, int64_t high, int64_t *out) {
  const bool negative = length > 0 && text[0] == '-';
  const size_t first = negative ? 1 : 0;
  if (first == length) return 1;
  int64_t value = 0;
  bool too_large = false;
  // The scan goes on after an overflow, so that a bad character further along still makes the text
  // "no number" (1) rather than "out of range" (2). A lone "-" is no number either.
  for (size_t i = first; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') return 1;
    const int digit = text[i] - '0';
    if (value > (INT64_MAX - digit) / 10) too_large = true;
    if (!too_large) value = value * 10 + digit;
  }
  if (too_large) return 2;
  // value is at most INT64_MAX here, so negating it cannot overflow.
  if (negative) value = -value;
  if (value < low || value > high) return 2;
  *out = value;
  return 0;
}

// Unsigned 64-bit decimal, for the seed. Returns 0, 1 when it is no number, 2 when too large.
int read_seed(const char *text, size_t length, uint64_t *out) {
  if (length == 0) return 1;
  uint64_t value = 0;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') return 1;
    const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
    // Tests before multiplying, since unsigned arithmetic would wrap silently. For
    // 18446744073709551615 the last digit gives (max - 5) / 10 = 1844674407370955161, equal to
    // value, so it passes; with a last digit of 6 the limit is one lower and the result is 2.
    if (value > (UINT64_MAX - digit) / 10) {
      for (size_t k = i; k < length; ++k)
        if (text[k] < '0' || text[k] > '9') return 1;
      return 2;
    }
    value = value * 10 + digit;
  }
  *out = value;
  return 0;
}

// A line split at its one blank into a word and the rest; false when it has no blank.
struct split_line {
  const char *word;
  size_t word_length;
  const char *rest;
  size_t rest_length;
};

bool split(const char *line, size_t length, split_line *out) {
  // Only the first blank splits. Later blanks stay in rest, where a program text may hold them but
  // a number or a key name fails on them. The pointers refer into the caller's text and are not
  // null-terminated, hence the lengths.
  const void *blank = std::memchr(line, ' ', length);
  if (!blank) return false;
  out->word = line;
  out->word_length = static_cast<size_t>(static_cast<const char *>(blank) - line);
  out->rest = out->word + out->word_length + 1;
  out->rest_length = length - out->word_length - 1;
  return true;
}

bool is(const char *text, size_t length, const char *word) {
  // The lengths are compared first, so memcmp never reads past the end of either text.
  return std::strlen(word) == length && std::memcmp(text, word, length) == 0;
}

bool printable(const char *text, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (text[i] < 0x20 || text[i] > 0x7e) return false;
  return true;
}

// The order in which the reader moves through a file. Each header line is accepted once and in
// this order, and IN_BODY lasts until a valid end line.
enum { WANT_MAGIC, WANT_PROGRAM, WANT_SEED, IN_BODY, AFTER_END };

// The reader's place in the file: which line comes next, and whether a game is running or paused.
struct reader {
  int want;
  int version;
  // Set by P and cleared only by Esc. The reader does not play the game, so a game lost in play
  // still counts as running, and the next P is taken as the start of a new one.
  bool in_game;
  bool paused;
  bool game_seen;
};

// One line (its break removed). Returns 0, or -1 with the problem in error.
int parse_line(reader *r, const char *line, size_t length, demo *out, char *error, size_t size) {
  if (r->want == AFTER_END) {
    say(error, size, "text after the end line");
    return -1;
  }
  if (r->want != WANT_MAGIC && (length == 0 || line[0] == '#')) return 0;  // blank or comment
  split_line s{};
  const bool two_fields = split(line, length, &s);
  int64_t number = 0;

  switch (r->want) {
    case WANT_MAGIC: {
      if (!two_fields || !is(s.word, s.word_length, MAGIC)) {
        say(error, size, "not a vell demo (its first line is not \"%s %d\")", MAGIC,
            DEMO_FORMAT_VERSION);
        return -1;
      }
      // The wide range separates two messages: version 3 parses and is then refused by number,
      // while text or a number above 999999999 "does not parse".
      if (read_number(s.rest, s.rest_length, 0, 999999999, &number) != 0) {
        say(error, size, "the format version does not parse");
        return -1;
      }
      if (number < 1 || number > DEMO_FORMAT_VERSION) {
        say(error, size, "format version %lld; this vell reads versions 1 to %d",
            static_cast<long long>(number), DEMO_FORMAT_VERSION);
        return -1;
      }
      r->version = static_cast<int>(number);
      r->want = WANT_PROGRAM;
      return 0;
    }
    case WANT_PROGRAM:
      if (!two_fields || !is(s.word, s.word_length, "program") || s.rest_length == 0 ||
          s.rest_length >= DEMO_PROGRAM_SIZE || !printable(s.rest, s.rest_length)) {
        say(error, size, "expected \"program VERSION\" (at most %d printable characters)",
            DEMO_PROGRAM_SIZE - 1);
        return -1;
      }
      std::memcpy(out->program, s.rest, s.rest_length);
      // The check above leaves at most 63 characters, so the null always fits in the 64 bytes.
      out->program[s.rest_length] = '\0';
      r->want = WANT_SEED;
      return 0;
    case WANT_SEED: {
      if (!two_fields || !is(s.word, s.word_length, "seed")) {
        say(error, size, "expected \"seed N\"");
        return -1;
      }
      const int result = read_seed(s.rest, s.rest_length, &out->seed);
      if (result != 0) {
        say(error, size, result == 1 ? "the seed does not parse" : "the seed is out of range");
        return -1;
      }
      r->want = IN_BODY;
      return 0;
    }
    default:
      break;
  }

  if (two_fields && is(s.word, s.word_length, "key")) {
    const int kind = is(s.rest, s.rest_length, "P")       ? DEMO_KEY_P
                     : is(s.rest, s.rest_length, "Esc")   ? DEMO_KEY_ESC
                     : is(s.rest, s.rest_length, "Pause") ? DEMO_KEY_PAUSE
                                                          : 0;
    // Pause came with version 2, so a file that declares version 1 may not use it.
    if (kind == 0 || (kind == DEMO_KEY_PAUSE && r->version < 2)) {
      say(error, size,
          r->version < 2 ? "unknown key (the keys of version 1 are P and Esc)"
                         : "unknown key (the keys are P, Esc and Pause)");
      return -1;
    }
    if (kind != DEMO_KEY_P && !r->in_game) {
      say(error, size, "%s outside a game", kind == DEMO_KEY_ESC ? "Esc" : "Pause");
      return -1;
    }
    // P in play pauses: a new game needs the one before ended or resumed.
    if (kind == DEMO_KEY_P && r->paused) {
      say(error, size, "a new game while a game is paused");
      return -1;
    }
    // The only failure of add_demo_key is a full entry table, which is why the message can name
    // that cause.
    if (add_demo_key(out, kind) != 0) {
      say(error, size, "more than %d lines of steps and keys", DEMO_MAX_ENTRIES);
      return -1;
    }
    // Pause toggles: P, Pause, Pause leaves the game running. P and Esc both clear the pause, so
    // Esc may end a paused game directly.
    if (kind == DEMO_KEY_PAUSE) {
      r->paused = !r->paused;
    } else {
      r->in_game = kind == DEMO_KEY_P;
      r->paused = false;
    }
    r->game_seen = true;
    return 0;
  }
  if (two_fields && is(s.word, s.word_length, "end")) {
    const int result = read_number(s.rest, s.rest_length, 0, DEMO_MAX_STEPS, &number);
    if (result != 0) {
      say(error, size,
          result == 1 ? "the end line's step count does not parse"
                      : "the end line's step count is out of range");
      return -1;
    }
    // The count guards against lines lost or altered in the middle: after "120 400" and "80 410"
    // only "end 200" is accepted.
    if (number != out->total_steps) {
      say(error, size, "the end line counts %lld steps, the lines above hold %lld",
          static_cast<long long>(number), static_cast<long long>(out->total_steps));
      return -1;
    }
    // Steps, Esc and Pause are all refused outside a game, so the first key that sets game_seen is
    // a P.
    if (!r->game_seen) {
      say(error, size, "the demo holds no game");
      return -1;
    }
    r->want = AFTER_END;
    return 0;
  }

  int64_t count = 0, x = 0;
  if (!two_fields) {
    say(error, size,
        "expected \"STEPS X\", \"key P\", \"key Esc\", \"key Pause\" or \"end STEPS\"");
    return -1;
  }
  // Any other two-field line is taken as steps, so an unknown word fails here as a count that is
  // no number. Both fields are parsed before either is judged, and a malformed field is reported
  // ahead of one out of range.
  const int count_result = read_number(s.word, s.word_length, 1, DEMO_MAX_RUN, &count);
  const int x_result = read_number(s.rest, s.rest_length, DEMO_MIN_X, DEMO_MAX_X, &x);
  if (count_result == 1 || x_result == 1) {
    say(error, size,
        "expected \"STEPS X\", \"key P\", \"key Esc\", \"key Pause\" or \"end STEPS\"");
    return -1;
  }
  if (count_result == 2 || x_result == 2) {
    say(error, size, "%s out of range (steps 1 to %d, x %d to %d)",
        count_result == 2 ? "step count" : "mouse x", DEMO_MAX_RUN, DEMO_MIN_X, DEMO_MAX_X);
    return -1;
  }
  if (!r->in_game) {
    say(error, size, "steps outside a game (a game starts with \"key P\")");
    return -1;
  }
  if (r->paused) {
    say(error, size, "steps while the game is paused");
    return -1;
  }
  // Both terms are 64-bit and count is at most DEMO_MAX_RUN, so the sum cannot overflow.
  if (out->total_steps + count > DEMO_MAX_STEPS) {
    say(error, size, "more than %d steps in all", DEMO_MAX_STEPS);
    return -1;
  }
  // Lines are kept as written, so that a run split over two lines stays two entries.
  if (out->entry_count == DEMO_MAX_ENTRIES) {
    say(error, size, "more than %d lines of steps and keys", DEMO_MAX_ENTRIES);
    return -1;
  }
  out->entries[out->entry_count++] = {DEMO_STEPS, static_cast<int>(count), static_cast<int>(x)};
  out->total_steps += count;
  return 0;
}

// The entries keep their old contents; entry_count of 0 puts them out of use without clearing the
// whole large array.
void clear_demo(demo *d) {
  d->seed = 0;
  d->program[0] = '\0';
  d->entry_count = 0;
  d->total_steps = 0;
}

// A text being written into a fixed buffer; `used` reaches `size` once anything did not fit.
struct text_out {
  char *buffer;
  size_t size;
  size_t used;
};

__attribute__((format(printf, 2, 3))) void put(text_out *out, const char *format, ...) {
  // Once one piece has not fitted, nothing more is written, so a later short piece cannot land
  // after a gap.
  if (out->used >= out->size) return;
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(out->buffer + out->used, out->size - out->used, format, args);
  va_end(args);
  // vsnprintf returns the length the text needed, not what it stored. With size 10 and used 8, a
  // five-character piece makes used 13, which format_demo reports as too large. Filling the buffer
  // exactly counts as too large too, since the final null needs a byte.
  out->used = n < 0 ? out->size : out->used + static_cast<size_t>(n);
}

// Room for the largest file a demo of DEMO_MAX_ENTRIES lines can make, and the reader's copy.
char file_text[DEMO_MAX_FILE];

}  // namespace

// out is filled as the lines are read, so after a -1 it holds the part before the bad line and
// must not be played.
int parse_demo(const char *text, size_t size, demo *out, char *error, size_t error_size) {
  clear_demo(out);
  reader r{WANT_MAGIC, 0, false, false, false};
  size_t start = 0;
  int number = 0;
  char where[DEMO_ERROR_SIZE];
  while (start < size) {
    ++number;
    const void *found = std::memchr(text + start, '\n', size - start);
    const size_t end = found ? static_cast<size_t>(static_cast<const char *>(found) - text) : size;
    // The 1 added is the line break: 127 characters pass and 128 do not.
    if (end - start + 1 > DEMO_MAX_LINE) {
      say(error, error_size, "line %d: longer than %d characters", number, DEMO_MAX_LINE - 1);
      return -1;
    }
    // Even a complete-looking end line needs its break, since "end 200" could be the start of "end
    // 2000".
    if (!found) {
      say(error, error_size, "line %d: cut off (no line break at the end of the file)", number);
      return -1;
    }
    // The line's problem goes to a buffer of its own because the next call prints it into error,
    // and source and target must not overlap.
    if (parse_line(&r, text + start, end - start, out, where, sizeof where) != 0) {
      say(error, error_size, "line %d: %s", number, where);
      return -1;
    }
    start = end + 1;
  }
  // Any first line either moves the reader on or fails, so this state remains only when there was
  // no line at all.
  if (r.want == WANT_MAGIC) {
    say(error, error_size, "empty file");
    return -1;
  }
  if (r.want != AFTER_END) {
    say(error, error_size, "cut off after line %d (no end line)", number);
    return -1;
  }
  return 0;
}

int load_demo(const char *path, demo *out, char *error, size_t error_size) {
  const int fd = open_input_file(path, DEMO_MAX_FILE, 0);
  if (fd == -INPUT_NOT_REGULAR || fd == -INPUT_TOO_LARGE) {
    say(error, error_size, "%s", input_error_text(-fd, DEMO_MAX_FILE));
    return -1;
  }
  if (fd < 0) {
    say(error, error_size, "cannot open: %s", input_error_text(-fd, DEMO_MAX_FILE));
    return -1;
  }
  size_t size = 0;
  ssize_t n = 0;
  // A read may return less than asked, so this repeats until the end of the file, an error or a
  // full buffer. A read interrupted by a signal is tried again.
  while (
      size < sizeof file_text &&
      ((n = read(fd, file_text + size, sizeof file_text - size)) > 0 || (n < 0 && errno == EINTR)))
    if (n > 0) size += static_cast<size_t>(n);
  // Kept now because close may change errno.
  const int read_error = n < 0 ? errno : 0;
  // One byte beyond the buffer tells a file that grew past the cap while it was read.
  char more;
  const bool larger = !read_error && size == sizeof file_text && read(fd, &more, 1) > 0;
  close(fd);
  if (read_error) {
    say(error, error_size, "cannot read: %s", std::strerror(read_error));
    return -1;
  }
  if (larger) {
    say(error, error_size, "%s", input_error_text(INPUT_TOO_LARGE, DEMO_MAX_FILE));
    return -1;
  }
  // The parser copies what it keeps, so out does not depend on file_text, which the next load or
  // save overwrites.
  return parse_demo(file_text, size, out, error, error_size);
}

// Both limits are checked before anything changes, so a refused call leaves the demo as it was.
// The caller keeps count within 1 to DEMO_MAX_RUN and x within DEMO_MIN_X to DEMO_MAX_X, the
// ranges the reader accepts.
int add_demo_steps(demo *d, int x, int count) {
  if (d->total_steps + count > DEMO_MAX_STEPS) return -1;
  demo_entry *last = d->entry_count ? &d->entries[d->entry_count - 1] : nullptr;
  // Written as a subtraction to keep the merged run readable: 999999 steps plus 1 still merge, and
  // the next step at the same x opens a new entry. Merging works even when the table is full.
  if (last && last->kind == DEMO_STEPS && last->x == x && last->count <= DEMO_MAX_RUN - count) {
    last->count += count;
  } else {
    if (d->entry_count == DEMO_MAX_ENTRIES) return -1;
    d->entries[d->entry_count++] = {DEMO_STEPS, count, x};
  }
  d->total_steps += count;
  return 0;
}

int add_demo_key(demo *d, int kind) {
  if (d->entry_count == DEMO_MAX_ENTRIES) return -1;
  d->entries[d->entry_count++] = {kind, 0, 0};
  return 0;
}

// Writes the current version whatever version the demo was read from; comments and blank lines of
// a file read earlier are not kept.
long format_demo(const demo &d, char *buffer, size_t size) {
  text_out out{};
  out.buffer = buffer;
  out.size = size;
  put(&out, "%s %d\nprogram %s\nseed %llu\n", MAGIC, DEMO_FORMAT_VERSION, d.program,
      static_cast<unsigned long long>(d.seed));
  for (int i = 0; i < d.entry_count; ++i) {
    const demo_entry &e = d.entries[i];
    if (e.kind == DEMO_STEPS) put(&out, "%d %d\n", e.count, e.x);
    if (e.kind == DEMO_KEY_P) put(&out, "key P\n");
    if (e.kind == DEMO_KEY_ESC) put(&out, "key Esc\n");
    if (e.kind == DEMO_KEY_PAUSE) put(&out, "key Pause\n");
  }
  put(&out, "end %lld\n", static_cast<long long>(d.total_steps));
  return out.used < size ? static_cast<long>(out.used) : -1;
}

int check_demo_target(const char *path, char *error, size_t error_size) {
  struct stat info;
  // What cannot be looked at now is told by the save at the end, with its reason.
  if (lstat(path, &info) != 0 || S_ISREG(info.st_mode)) return 0;
  // lstat looks at the link itself, so a link to a regular file is refused as well.
  say(error, error_size, "%s; a demo is written only as a new file or over a regular file",
      S_ISLNK(info.st_mode)   ? "a symbolic link"
      : S_ISDIR(info.st_mode) ? "a folder"
                              : "not a regular file");
  return -1;
}

int save_demo(const char *path, const demo &d, char *error, size_t error_size) {
  const long length = format_demo(d, file_text, sizeof file_text);
  if (length < 0) {
    say(error, error_size, "the demo is larger than %d bytes", DEMO_MAX_FILE);
    return -1;
  }
  // The temporary file sits beside the demo, so that the rename stays within one file system.
  char temporary[4096];
  if (std::snprintf(temporary, sizeof temporary, "%s.XXXXXX", path) >=
      static_cast<int>(sizeof temporary)) {
    say(error, error_size, "the file name is too long");
    return -1;
  }
  // mkstemp replaces the XXXXXX in temporary with the name it chose, which the rename, the removal
  // and the message below rely on.
  const int fd = mkstemp(temporary);
  if (fd < 0) {
    say(error, error_size, "cannot create a temporary file beside it: %s", std::strerror(errno));
    return -1;
  }
  const char *step = "write";
  size_t done = 0;
  bool ok = true;
  // write may take only part of the text, so it goes on from done.
  while (ok && done < static_cast<size_t>(length)) {
    const ssize_t n = write(fd, file_text + done, static_cast<size_t>(length) - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      done += static_cast<size_t>(n);
  }
  // mkstemp makes the file private; a demo gets the mode any new file of the user gets.
  const mode_t mask = umask(0);
  // The mask can be read only by setting it, so it is put back at once. With a mask of 022 the
  // file gets mode 0644.
  umask(mask);
  if (ok && fchmod(fd, 0666 & ~mask) != 0) ok = false, step = "set the mode of";
  // Flushed before the rename, so that path does not come to name a file whose data has not
  // reached the disk.
  if (ok && fsync(fd) != 0) ok = false, step = "flush";
  int saved_errno = errno;
  // close runs even after a failure, but its own error counts only when nothing failed before, so
  // step and saved_errno describe the first problem.
  if (close(fd) != 0 && ok) ok = false, step = "close", saved_errno = errno;
  // The rename replaces the old demo in one step; until then any failure leaves it untouched.
  if (ok && std::rename(temporary, path) != 0) ok = false, step = "rename", saved_errno = errno;
  if (!ok) {
    std::remove(temporary);
    // A write that stores nothing may leave errno at 0, and EIO then gives the message a reason.
    say(error, error_size, "cannot %s the temporary file %s: %s", step, temporary,
        std::strerror(saved_errno ? saved_errno : EIO));
    return -1;
  }
  return 0;
}
