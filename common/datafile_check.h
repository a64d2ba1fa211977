// Checks a datafile on disk, object by object, before the library loads it.
#pragma once

#include <allegro.h>

#include <cstddef>
#include <cstdint>

// Largest allocation a datafile may lead the library to make, the most unpacked data a datafile
// may hold in all, and the largest datafile on disk.
inline constexpr int32_t DATAFILE_SIZE_CAP = 64 << 20;

// What a program accepts in a datafile. Only bitmaps, samples, MIDI tunes, DATA objects and
// nested datafiles are ever accepted, besides the dat tool's hidden info object; the library's
// other kinds are refused.
struct datafile_rules {
  const int *kinds;  // types of the first kind_count objects, in order; nullptr when none
  int kind_count;
  int max_bitmap_w;  // bitmaps up to this size; 0 refuses every bitmap
  int max_bitmap_h;
  bool sounds;            // whether samples and MIDI tunes are accepted
  int32_t max_data_size;  // largest DATA object
};

// The check's answer: DATAFILE_LOADABLE, or why the file is refused.
enum datafile_verdict {
  DATAFILE_LOADABLE = 0,
  DATAFILE_NOT_OPENED,    // missing, unreadable, no regular file or larger than DATAFILE_SIZE_CAP
  DATAFILE_NOT_DATAFILE,  // of another format
  DATAFILE_CUT_SHORT,     // the data ends before a size it declares
  DATAFILE_BAD_CHUNK,     // negative sizes, or sizes that disagree with each other or the data
  DATAFILE_TOO_LARGE,     // a size or count beyond DATAFILE_SIZE_CAP
  DATAFILE_BAD_KIND,      // an object of a kind not accepted, or not the kind expected there
  DATAFILE_TOO_DEEP,      // datafiles nested too deep
  DATAFILE_BAD_BITMAP,    // a colour depth the library lacks, or a size out of bounds
  DATAFILE_BAD_SAMPLE,    // a bit depth, channel count, rate or length the library cannot play
  DATAFILE_BAD_MIDI,      // a division, track length or event the library's player cannot take
  DATAFILE_BAD_TEXT,      // a DATA object above max_data_size
  DATAFILE_BAD_PROPERTY,  // a property of the end marker's id, which the library never frees
};

// Opens path through open_input_file (never blocking, a regular file of at most DATAFILE_SIZE_CAP
// bytes), reads it through the library's packfile layer the way load_datafile reads it (plain,
// globally packed or packed per object) and answers DATAFILE_LOADABLE only when every object can
// be loaded safely under rules: every declared size agrees with the data, no size leads to an
// allocation beyond DATAFILE_SIZE_CAP or beyond what the data holds, and every object's own
// fields are ones the library handles. The library trusts all of them. For DATAFILE_NOT_OPENED,
// *open_error (when given) receives the open's error for input_error_text.
int check_datafile(const char *path, const datafile_rules &rules, int *open_error = nullptr);

// Checks the datafile at path as check_datafile does and has the library load that very file.
// The loaded datafile, or nullptr with the reason in problem (datafile_problem's text, or that
// the library failed).
DATAFILE *load_checked_datafile(const char *path, const datafile_rules &rules, char *problem,
                                size_t problem_size);

// A short text for a verdict of check_datafile, as "not a regular file" or "cut short".
const char *datafile_problem(int verdict, int open_error);
