// The game's command line: its table of options and what they asked for.
#pragma once

// What the options asked for; the start-up reads it.
struct game_settings {
  const char *record_path;    // --record: the demo to write at the end, or null
  const char *playdemo_path;  // --playdemo: the demo to watch, or null
  const char *timedemo_path;  // --timedemo: the demo to time, or null
  bool dump_state;            // --dump-state: the final play state after --timedemo
};
extern game_settings game_options;

// Reads argv into game_options. Returns COMMAND_LINE_GO_ON (option_table.h) to start the
// game, or the status to exit with at once: 0 after --help or --version, 2 after a misuse. Needs
// no display.
int read_game_command_line(int argc, char *const *argv);
