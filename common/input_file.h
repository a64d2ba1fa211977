// The one way either program opens a file it reads from disk: never blocking, regular files only,
// capped.
#pragma once

#include <string>

// Size caps, in bytes. allegro.cfg is text a person edits: a few KB in practice, a few MB at most.
inline constexpr long long SETTINGS_FILE_CAP = 32LL << 20;
// A program's own small files (the game's demos, its window and best-result files).
inline constexpr long long SMALL_FILE_CAP = 16LL << 20;

// Options of open_input_file.
enum {
  INPUT_NO_LINK = 1,     // refuse a symbolic link as the last component (ELOOP)
  INPUT_EMPTY_NULL = 2,  // an empty character device (/dev/null) reads as an empty file
};

// Errors besides errno values: no regular file (a FIFO, device, socket or folder); larger than
// the cap. Both lie above every errno value, so that minus any error is negative and never
// mistaken for a descriptor.
enum { INPUT_NOT_REGULAR = 1 << 16, INPUT_TOO_LARGE };

// Opens path for reading without ever blocking (O_NONBLOCK, then cleared on a regular file) and
// checks what was opened, not the name: a regular file of at most cap bytes. The descriptor, or
// minus the error.
int open_input_file(const char *path, long long cap, int options);

// Reads the whole file into *bytes: 0 or the error.
int read_input_file(const char *path, long long cap, int options, std::string *bytes);

// The name under which the library opens the very file open on fd, whatever has become of its path
// since it was checked: "/proc/self/fd/N". For the library's loaders that take a name only.
struct descriptor_name {
  char text[32];
};
descriptor_name name_of_descriptor(int fd);

// A short text for an error of the functions above: "not a regular file", "larger than 32 MB",
// or the system's text.
const char *input_error_text(int error, long long cap);
