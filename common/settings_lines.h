// The programs' own small settings files of "name = value" lines (the display choice, the game's
// settings): read as the small files are (no link followed, capped), written whole with the
// small-file writer.
#pragma once

#include <string>

// Takes one line's name and value (both without surrounding blanks) into the record being read:
// nullptr, or what is wrong with the line.
using settings_line_reader = const char *(*)(const std::string &name, const std::string &value,
                                             void *record);

// Reads the file at path line by line into record; blank lines and lines starting with "#" are
// skipped. 0 when read, or when the file is missing (record untouched); -1 when it cannot be read
// (a symbolic link in its place included) or a line is wrong: error holds one line ("PATH: line
// N: problem"), and record may hold what
// came before that line, so callers read into a copy.
int read_settings_lines(const char *path, settings_line_reader reader, void *record,
                        std::string *error);

// Replaces the file at path with text (mode 0666 less the umask) under its folder's lock, waited
// for at most lock_wait_ms, making its folders when missing. 0; 1 when the new file is in place
// but its folder could not be synced, with one line in error; -1 with one line in error, the old
// file untouched.
int write_settings_file(const char *path, const std::string &text, long lock_wait_ms,
                        std::string *error);
