// Walks a datafile through the library's packfile layer and checks every object it holds.
#include "datafile_check.h"

#include <allegro.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "input_file.h"

namespace {

// The library loads a nested datafile by calling itself; deeper files are not ours.
enum { MAX_NESTING = 4 };

// The dat tool's hidden bookkeeping object ("GrabberInfo"), which it adds to every file it writes
// unless told to strip it; the library loads it as plain bytes.
constexpr int DAT_GRABBER_INFO = DAT_ID('i', 'n', 'f', 'o');

// Reads n bytes; false when the data ends first.
bool read_bytes(PACKFILE *f, void *bytes, long n) {
  return pack_fread(bytes, n, f) == n;
}

// Big-endian 32- and 16-bit values, the byte order of the library's datafile format.
bool read_long(PACKFILE *f, int32_t *value) {
  unsigned char b[4];
  if (!read_bytes(f, b, 4)) return false;
  *value =
      static_cast<int32_t>(static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
                           static_cast<uint32_t>(b[2]) << 8 | b[3]);
  return true;
}

bool read_word(PACKFILE *f, int *value) {
  unsigned char b[2];
  if (!read_bytes(f, b, 2)) return false;
  *value = static_cast<int16_t>(static_cast<uint16_t>(b[0] << 8 | b[1]));
  return true;
}

// Reads past size bytes through a small fixed buffer, so that no declared size ever becomes an
// allocation; false when the data ends first.
bool skip_bytes(PACKFILE *f, int64_t size) {
  char buffer[4096];
  while (size > 0) {
    const long n = size < static_cast<int64_t>(sizeof buffer) ? static_cast<long>(size)
                                                              : static_cast<long>(sizeof buffer);
    if (!read_bytes(f, buffer, n)) return false;
    size -= n;
  }
  return true;
}

// A packfile that reads through another and counts the bytes taken from it: the library's
// decoder reads a packed chunk until it has the unpacked size, whatever the stored size says.
struct counted_source {
  PACKFILE *parent;
  int64_t taken;
};

int counted_getc(void *userdata) {
  auto *source = static_cast<counted_source *>(userdata);
  const int c = pack_getc(source->parent);
  if (c != EOF) source->taken++;
  return c;
}

long counted_fread(void *bytes, long n, void *userdata) {
  auto *source = static_cast<counted_source *>(userdata);
  const long got = pack_fread(bytes, n, source->parent);
  if (got > 0) source->taken += got;
  return got;
}

int counted_feof(void *userdata) {
  return pack_feof(static_cast<counted_source *>(userdata)->parent);
}

int counted_ferror(void *userdata) {
  return pack_ferror(static_cast<counted_source *>(userdata)->parent);
}

// One chunk's unpacked bytes, as a packfile: read from the parent as they are stored, or through
// the library's LZSS decoder from the counted parent.
struct chunk_source {
  PACKFILE *parent;
  PACKFILE *counted;  // packed chunks only
  LZSS_UNPACK_DATA *unpack;
  int64_t left;  // unpacked bytes not yet read
};

long chunk_fread(void *bytes, long n, void *userdata) {
  auto *chunk = static_cast<chunk_source *>(userdata);
  if (n > chunk->left) n = static_cast<long>(chunk->left);
  long got = 0;
  if (!chunk->unpack) {
    got = n > 0 ? pack_fread(bytes, n, chunk->parent) : 0;
    if (got < 0) got = 0;
  } else {
    auto *out = static_cast<unsigned char *>(bytes);
    while (got < n) {
      const int r = lzss_read(chunk->counted, chunk->unpack, static_cast<int>(n - got), out + got);
      if (r <= 0) break;
      got += r;
    }
  }
  chunk->left -= got;
  return got;
}

int chunk_getc(void *userdata) {
  unsigned char c;
  return chunk_fread(&c, 1, userdata) == 1 ? c : EOF;
}

int chunk_feof(void *userdata) {
  return static_cast<chunk_source *>(userdata)->left <= 0;
}

// Both packfiles only read.
int no_fclose(void *) {
  return 0;
}
int no_ungetc(int, void *) {
  return EOF;
}
int no_putc(int, void *) {
  return EOF;
}
long no_fwrite(const void *, long, void *) {
  return 0;
}
int no_fseek(void *, int) {
  return -1;
}
int no_ferror(void *) {
  return 0;
}

const PACKFILE_VTABLE COUNTED_VTABLE = {no_fclose,     counted_getc, no_ungetc,
                                        counted_fread, no_putc,      no_fwrite,
                                        no_fseek,      counted_feof, counted_ferror};
const PACKFILE_VTABLE CHUNK_VTABLE = {no_fclose, chunk_getc, no_ungetc,  chunk_fread, no_putc,
                                      no_fwrite, no_fseek,   chunk_feof, no_ferror};

struct walk {
  const datafile_rules *rules;
  int64_t budget;  // unpacked bytes the rest of the file may still hold
};

// Takes size bytes from the budget; false when the file would hold more than the cap in all.
bool spend(walk *w, int64_t size) {
  w->budget -= size;
  return w->budget >= 0;
}

// Bytes per pixel of a bitmap stored at the given depth (32 bits without alpha are stored as 24,
// -32 is 32 bits with alpha); 0 for a depth the library does not have.
int stored_pixel_size(int bits) {
  switch (bits) {
    case 8:
      return 1;
    case 15:
    case 16:
      return 2;
    case 24:
    case 32:
      return 3;
    case -32:
      return 4;
    default:
      return 0;
  }
}

// Depth, width and height, then the pixels, which the chunk must hold.
int check_bitmap(PACKFILE *chunk, int64_t size, const datafile_rules &rules) {
  if (rules.max_bitmap_w <= 0 || rules.max_bitmap_h <= 0) return DATAFILE_BAD_KIND;
  int bits, w, h;
  if (!read_word(chunk, &bits) || !read_word(chunk, &w) || !read_word(chunk, &h))
    return DATAFILE_CUT_SHORT;
  const int pixel = stored_pixel_size(bits);
  if (!pixel || w < 1 || h < 1 || w > rules.max_bitmap_w || h > rules.max_bitmap_h)
    return DATAFILE_BAD_BITMAP;
  if (6 + int64_t{w} * h * pixel > size) return DATAFILE_BAD_BITMAP;
  return DATAFILE_LOADABLE;
}

// Bits (negative for stereo), rate and length in frames, then the frames, which the chunk must
// hold. A rate of 0 or no frames would give a voice that never ends.
int check_sample(PACKFILE *chunk, int64_t size) {
  int bits, rate;
  int32_t length;
  if (!read_word(chunk, &bits) || !read_word(chunk, &rate) || !read_long(chunk, &length))
    return DATAFILE_CUT_SHORT;
  const int channels = bits < 0 ? 2 : 1;
  const int depth = std::abs(bits);
  if ((depth != 8 && depth != 16) || static_cast<uint16_t>(rate) == 0 || length < 1)
    return DATAFILE_BAD_SAMPLE;
  if (8 + int64_t{length} * channels * (depth / 8) > size) return DATAFILE_BAD_SAMPLE;
  return DATAFILE_LOADABLE;
}

// The bytes of one MIDI track, read one at a time from the chunk.
struct track_reader {
  PACKFILE *chunk;
  int64_t left;
  bool cut;  // the chunk ended inside the track
};

bool next_byte(track_reader *t, int *byte) {
  if (t->left <= 0) return false;
  const int c = pack_getc(t->chunk);
  if (c == EOF) {
    t->cut = true;
    return false;
  }
  t->left--;
  *byte = c;
  return true;
}

// A variable-length number of the MIDI format: at most four bytes of seven bits.
bool next_number(track_reader *t, int64_t *value) {
  *value = 0;
  for (int i = 0; i < 4; ++i) {
    int byte;
    if (!next_byte(t, &byte)) return false;
    *value = *value << 7 | (byte & 0x7F);
    if (!(byte & 0x80)) return true;
  }
  return false;
}

bool skip_track_bytes(track_reader *t, int64_t n) {
  if (n > t->left) return false;
  for (int64_t i = 0; i < n; ++i) {
    int byte;
    if (!next_byte(t, &byte)) return false;
  }
  return true;
}

// Walks the events of one track: every event complete within the track, channel data below 128,
// running status only after a channel event, a tempo of three bytes that is not 0, and an end of
// track before the track's bytes run out (an empty track is an unused one). The library's player
// reads the events as they come and trusts all of that.
bool track_plays(track_reader *t) {
  if (t->left == 0) return true;
  int running = 0;
  for (;;) {
    int64_t delta;
    int status;
    if (!next_number(t, &delta) || !next_byte(t, &status)) return false;
    int first = -1;  // a data byte read in place of a status byte
    if (!(status & 0x80)) {
      if (!running) return false;
      first = status;
      status = running;
    }
    if (status == 0xFF) {
      int type;
      int64_t length;
      if (!next_byte(t, &type) || !next_number(t, &length)) return false;
      if (type == 0x2F) return skip_track_bytes(t, length);
      if (type == 0x51) {
        int b[3];
        if (length != 3 || !next_byte(t, &b[0]) || !next_byte(t, &b[1]) || !next_byte(t, &b[2]))
          return false;
        if ((b[0] | b[1] | b[2]) == 0) return false;
      } else if (!skip_track_bytes(t, length)) {
        return false;
      }
    } else if (status == 0xF0 || status == 0xF7) {
      int64_t length;
      if (!next_number(t, &length) || !skip_track_bytes(t, length)) return false;
    } else if (status >= 0xF0) {
      return false;
    } else {
      running = status;
      const int kind = status & 0xF0;
      int count = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
      if (first >= 0) count--;
      for (int i = 0; i < count; ++i) {
        int data;
        if (!next_byte(t, &data) || (data & 0x80)) return false;
      }
    }
  }
}

// The division, then MIDI_TRACKS (32) tracks of a length and that many bytes, all within the chunk.
int check_midi(PACKFILE *chunk, int64_t size) {
  int division;
  if (!read_word(chunk, &division)) return DATAFILE_CUT_SHORT;
  if (division <= 0) return DATAFILE_BAD_MIDI;
  int64_t used = 2;
  for (int i = 0; i < MIDI_TRACKS; ++i) {
    int32_t length;
    if (!read_long(chunk, &length)) return DATAFILE_CUT_SHORT;
    used += 4 + int64_t{length};
    if (length < 0 || used > size) return DATAFILE_BAD_MIDI;
    track_reader track = {chunk, length, false};
    const bool plays = track_plays(&track);
    if (track.cut) return DATAFILE_CUT_SHORT;
    if (!plays) return DATAFILE_BAD_MIDI;
    if (!skip_bytes(chunk, track.left)) return DATAFILE_CUT_SHORT;
  }
  return DATAFILE_LOADABLE;
}

int check_objects(PACKFILE *f, walk *w, int depth);

// An object's own fields, read from its chunk of size unpacked bytes.
int check_content(PACKFILE *chunk, int type, int64_t size, walk *w, int depth) {
  const datafile_rules &rules = *w->rules;
  switch (type) {
    case DAT_FILE:
      if (depth + 1 > MAX_NESTING) return DATAFILE_TOO_DEEP;
      return check_objects(chunk, w, depth + 1);
    case DAT_BITMAP:
      return check_bitmap(chunk, size, rules);
    case DAT_SAMPLE:
      return rules.sounds ? check_sample(chunk, size) : DATAFILE_BAD_KIND;
    case DAT_MIDI:
      return rules.sounds ? check_midi(chunk, size) : DATAFILE_BAD_KIND;
    case DAT_DATA:
      return size > rules.max_data_size ? DATAFILE_BAD_TEXT : DATAFILE_LOADABLE;
    case DAT_GRABBER_INFO:
      return DATAFILE_LOADABLE;  // its size is in the budget like every object's
    default:
      return DATAFILE_BAD_KIND;
  }
}

// A chunk: its stored size, its unpacked size (negated when the bytes are packed), then the
// stored bytes. Every unpacked byte must be there, and a packed chunk's decoder must take
// exactly the stored bytes, so that the next object starts where its header says.
int check_chunk(PACKFILE *parent, int type, walk *w, int depth) {
  int32_t stored, unpacked;
  if (!read_long(parent, &stored) || !read_long(parent, &unpacked)) return DATAFILE_CUT_SHORT;
  const bool packed = unpacked < 0;
  if (stored < 0 || (!packed && stored != unpacked)) return DATAFILE_BAD_CHUNK;
  const int64_t size = packed ? -int64_t{unpacked} : unpacked;
  if (size > DATAFILE_SIZE_CAP || !spend(w, size)) return DATAFILE_TOO_LARGE;

  counted_source counted = {parent, 0};
  chunk_source source = {parent, nullptr, nullptr, size};
  if (packed) {
    source.counted = pack_fopen_vtable(&COUNTED_VTABLE, &counted);
    source.unpack = create_lzss_unpack_data();
  }
  PACKFILE *chunk = pack_fopen_vtable(&CHUNK_VTABLE, &source);
  int verdict = DATAFILE_NOT_DATAFILE;
  if (chunk && (!packed || (source.counted && source.unpack))) {
    verdict = check_content(chunk, type, size, w, depth);
    if (verdict == DATAFILE_LOADABLE && !skip_bytes(chunk, source.left))
      verdict = DATAFILE_CUT_SHORT;
    if (verdict == DATAFILE_LOADABLE && packed && counted.taken != stored)
      verdict = DATAFILE_BAD_CHUNK;
  }
  if (chunk) pack_fclose(chunk);
  if (source.unpack) free_lzss_unpack_data(source.unpack);
  if (source.counted) pack_fclose(source.counted);
  return verdict;
}

// The object count, then each object: its properties ("prop", an id, a size and that many
// bytes), its type and its chunk. The first objects of the outermost file must have the kinds
// the rules name.
int check_objects(PACKFILE *f, walk *w, int depth) {
  const datafile_rules &rules = *w->rules;
  int32_t count;
  if (!read_long(f, &count)) return DATAFILE_CUT_SHORT;
  if (count < 0) return DATAFILE_BAD_CHUNK;
  // The library allocates the whole array, its end marker included, before reading an object.
  if ((int64_t{count} + 1) * static_cast<int64_t>(sizeof(DATAFILE)) > DATAFILE_SIZE_CAP)
    return DATAFILE_TOO_LARGE;
  if (depth == 0 && count < rules.kind_count) return DATAFILE_BAD_KIND;
  for (int32_t i = 0; i < count; ++i) {
    int32_t type;
    for (;;) {
      if (!read_long(f, &type)) return DATAFILE_CUT_SHORT;
      if (type != DAT_PROPERTY) break;
      int32_t id, size;
      if (!read_long(f, &id) || !read_long(f, &size)) return DATAFILE_CUT_SHORT;
      // The library ends an object's property list with that id: what follows is lost.
      if (id == DAT_END) return DATAFILE_BAD_PROPERTY;
      if (size < 0) return DATAFILE_BAD_CHUNK;
      if (!spend(w, size)) return DATAFILE_TOO_LARGE;
      if (!skip_bytes(f, size)) return DATAFILE_CUT_SHORT;
    }
    // DAT_END marks the end of the loaded array, so no object may claim it.
    if (type == DAT_END) return DATAFILE_BAD_KIND;
    if (depth == 0 && i < rules.kind_count && type != rules.kinds[i]) return DATAFILE_BAD_KIND;
    const int verdict = check_chunk(f, type, w, depth);
    if (verdict != DATAFILE_LOADABLE) return verdict;
  }
  return DATAFILE_LOADABLE;
}

// The datafile open on fd, read again from its start through a name for that descriptor, so that
// what is checked is the file that was opened.
int check_open_datafile(int fd, const datafile_rules &rules) {
  // F_READ_PACKED takes both the packed and the plain magic and refuses any other file.
  PACKFILE *f = pack_fopen(name_of_descriptor(fd).text, F_READ_PACKED);
  if (!f) return DATAFILE_NOT_DATAFILE;
  int32_t magic;
  int verdict = DATAFILE_NOT_DATAFILE;
  if (read_long(f, &magic) && magic == DAT_MAGIC) {
    walk w = {&rules, DATAFILE_SIZE_CAP};
    verdict = check_objects(f, &w, 0);
  }
  pack_fclose(f);
  return verdict;
}

// One text per verdict, in the order of datafile_verdict.
const char *const VERDICT_TEXTS[] = {
    "loadable",
    "cannot be opened",
    "not an Allegro datafile",
    "damaged: cut short",
    "damaged: sizes that disagree with each other or with the data",
    "damaged: an object larger than 64 MB, or more than 64 MB in all",
    "an object of a kind that does not belong there",
    "datafiles nested too deep",
    "a bitmap of a colour depth or size that is not accepted",
    "a sample the library cannot play",
    "a MIDI tune the library cannot play",
    "a data object larger than is accepted",
    "a property the library cannot free",
};
static_assert(sizeof VERDICT_TEXTS / sizeof VERDICT_TEXTS[0] == DATAFILE_BAD_PROPERTY + 1,
              "one text per verdict");
static_assert(DATAFILE_SIZE_CAP == 64 << 20, "the texts say 64 MB");

}  // namespace

int check_datafile(const char *path, const datafile_rules &rules, int *open_error) {
  const int fd = open_input_file(path, DATAFILE_SIZE_CAP, 0);
  if (open_error) *open_error = fd < 0 ? -fd : 0;
  if (fd < 0) return DATAFILE_NOT_OPENED;
  const int verdict = check_open_datafile(fd, rules);
  close(fd);
  return verdict;
}

DATAFILE *load_checked_datafile(const char *path, const datafile_rules &rules, char *problem,
                                size_t problem_size) {
  const int fd = open_input_file(path, DATAFILE_SIZE_CAP, 0);
  if (fd < 0) {
    std::snprintf(problem, problem_size, "%s", datafile_problem(DATAFILE_NOT_OPENED, -fd));
    return nullptr;
  }
  const int verdict = check_open_datafile(fd, rules);
  DATAFILE *data = nullptr;
  if (verdict != DATAFILE_LOADABLE) {
    std::snprintf(problem, problem_size, "%s", datafile_problem(verdict, 0));
  } else {
    data = load_datafile(name_of_descriptor(fd).text);
    if (!data) std::snprintf(problem, problem_size, "the library could not load it");
  }
  close(fd);
  return data;
}

const char *datafile_problem(int verdict, int open_error) {
  if (verdict == DATAFILE_NOT_OPENED && open_error)
    return input_error_text(open_error, DATAFILE_SIZE_CAP);
  if (verdict < 0 || verdict > DATAFILE_BAD_PROPERTY) return "not an Allegro datafile";
  return VERDICT_TEXTS[verdict];
}
