// A program's command line read against its table of options, and the help texts made from it.
#pragma once

// What read_command_line and an option's apply return when the program should go on.
enum { COMMAND_LINE_GO_ON = -1 };
// Exit status after an unknown option, a missing or unwanted value, or an operand.
enum { COMMAND_LINE_MISUSE = 2 };

// One option. A value is given as "--name VALUE", "--name=VALUE" or "-x VALUE".
struct command_option {
  const char *long_name;            // "--windowed"
  const char *short_name;           // "-w", or nullptr
  const char *value_name;           // "FILE" when the option takes a value, else nullptr
  int (*apply)(const char *value);  // COMMAND_LINE_GO_ON, or the status to exit with at once
  const char *help;                 // its line in the --help text
};

struct command_line {
  const char *program;  // name in the usage texts and in --version
  const command_option *options;
  int count;
  const char *about;    // --help text above the options
  const char *details;  // --help text below them: files and environment
};

// Applies the options of argv in their order. Returns COMMAND_LINE_GO_ON; the status an option's
// apply returned to stop with; or COMMAND_LINE_MISUSE after one usage line on stderr.
int read_command_line(const command_line &line, int argc, char *const *argv);
// The --help text on stdout: usage, about, the options, details. Returns the exit status: 0, or
// 1 when it could not be written (told as finish_standard_output tells it).
int print_help(const command_line &line);
// "program version" on stdout; the exit status as print_help's.
int print_version(const command_line &line);
// Flushes stdout. Returns 0, or 1 after one line on stderr when any of its output was lost (a full
// disk, a closed pipe): the exit status of a program whose output did not reach its reader.
int finish_standard_output(const char *program);

// The lines of both programs' --help file lists for the patch set, which the library's software
// MIDI driver reads by itself.
#define HELP_PATCH_SET_LINES                                                                   \
  "  default.cfg              the patch set of the library's software MIDI driver (DIGMID),\n" \
  "                           looked for beside the program, then patches.dat (read)\n"

// Both programs' --help lines on the files the library reads by itself as it starts, and on the
// folder the environment can name for them.
#define HELP_LIBRARY_FILES_LINES                                                                \
  "At its start the library reads its own settings from allegro.cfg in the program's folder,\n" \
  "the folder named by ALLEGRO, then ~/allegro.cfg, ~/.allegrorc, /etc/allegro.cfg and\n"       \
  "/etc/allegrorc. The texts of its own messages, in the [system] language of those settings\n" \
  "(English by default), are looked for as LANGtext.cfg (entext.cfg, ...) and in\n"             \
  "language.dat, in the program's folder and the library's other resource folders.\n"
#define HELP_ALLEGRO_VARIABLE_LINE \
  "  ALLEGRO                  a folder holding allegro.cfg, keyboard.dat and language.dat\n"
