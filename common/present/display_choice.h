// The player's choice of screen (window or full screen, the window's size, the look): from the
// command line and from the program's own small settings file.
#pragma once

#include <string>

struct display_choice {
  bool windowed;
  int window_w, window_h;  // 0 x 0: the largest whole multiple of the frame that fits the desktop
  int look;                // LOOK_ of present_geometry.h
};

// What the command line asked for; each field is left as it is when its option was not given.
struct display_request {
  int windowed;            // -1 not asked, 0 --full-screen, 1 --windowed, --scale or --window-size
  int scale_percent;       // --scale N (decimals allowed) in percent, else 0
  int window_w, window_h;  // --window-size WxH, else 0
  int look;                // --look NAME, else -1
};
extern display_request display_options;

// The options' apply functions (option_table.h) and their help lines, for both programs' tables.
int ask_windowed(const char *);
int ask_full_screen(const char *);
int ask_scale(const char *value);
int ask_window_size(const char *value);
int ask_look(const char *value);
extern const char HELP_WINDOWED[], HELP_FULL_SCREEN[], HELP_SCALE[], HELP_WINDOW_SIZE[],
    HELP_LOOK[];

// The names of the looks in the file and on the command line, by LOOK_ value.
extern const char *const LOOK_NAMES[];

// The settings file's path: file_name in ${XDG_CONFIG_HOME:-~/.config}/vell; empty without a
// home folder.
std::string display_choice_path(const char *file_name);

// Reads the file into *choice. 0 when it was read or is missing (then *choice is untouched); -1
// when it cannot be read, is damaged or is a symbolic link: *choice is untouched and error holds
// one line.
int read_display_choice(const char *path, display_choice *choice, std::string *error);

// The file's text for a choice.
std::string display_choice_text(const display_choice &choice);

// Replaces the file atomically under its folder's lock (temporary file, sync, rename, folder
// sync), making its folder when missing. 0; 1 when the new file is in place but its folder could
// not be synced, with one line in error; -1 with one line in error, the old file untouched.
int write_display_choice(const char *path, const display_choice &choice, std::string *error);
