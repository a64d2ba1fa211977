// The setup's command line: its table of options.
#pragma once

// Reads argv. Returns COMMAND_LINE_GO_ON (option_table.h) to start the setup, or the status to
// exit with at once: 0 after --help or --version, 2 after a misuse. Needs no display.
int read_setup_command_line(int argc, char *const *argv);
