// The check, made before the library reads it, of a settings file or text: no hang, no endless
// read, no file too large to read whole.
#pragma once

#include <cstddef>
#include <string>

// What check_settings_file finds.
enum {
  SETTINGS_FILE_GOOD = 0,         // missing, unreadable, a folder, or safe to read
  SETTINGS_FILE_HANGS = 1,        // a byte sequence on which the library's reader loops
  SETTINGS_FILE_NOT_REGULAR = 2,  // a FIFO (opening blocks) or a device that blocks or never ends
  SETTINGS_FILE_TOO_LARGE = 3,    // larger than SETTINGS_FILE_CAP: the library reads it whole
};

// The line (from 1) on which the library's reader would loop for ever, or 0 when it returns.
int settings_hang_line(const std::string &text);

// What the file at path is for the library's reader; *line is the line of a hang, else 0. An
// empty device such as /dev/null is good: it reads as empty.
int check_settings_file(const char *path, int *line);

// The one-line description of a finding, as the programs print it after "program: path: ".
std::string settings_problem_text(int problem, int line);

// Checks allegro.cfg in the executable's folder and in $ALLEGRO, ~/allegro.cfg, ~/.allegrorc,
// /etc/allegro.cfg, /etc/allegrorc, and extra_path when not null; a file reached by two names is
// checked once, under the first. Each bad file is reported on stderr as "program: path: ...";
// 1 when any is bad, else 0.
int check_startup_settings(const char *program, const char *extra_path);
