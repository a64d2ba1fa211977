// The setup's command line: its table of options.
#include "app/command_line.h"

#include "present/display_choice.h"
#include "option_table.h"

namespace {

// The option table, its handlers and the command line refer to each other in a circle:
// SETUP_COMMAND_LINE points to SETUP_OPTIONS, whose --help and --version rows point to handlers
// that print from SETUP_COMMAND_LINE. This declaration breaks the circle. It needs extern, since a
// const object without an initialiser would otherwise be an error here.
extern const command_line SETUP_COMMAND_LINE;

// The parameter is unnamed because the --help row takes no value; it stays so that the function
// fits the table's apply column.
int show_help(const char *) {
  return print_help(SETUP_COMMAND_LINE);
}

int show_version(const char *) {
  return print_version(SETUP_COMMAND_LINE);
}

// clang-format off
const command_option SETUP_OPTIONS[] = {
  // long          short    value    apply         help
  {"--windowed",   "-w",    nullptr, ask_windowed, HELP_WINDOWED                       },
  {"--full-screen", nullptr, nullptr, ask_full_screen, HELP_FULL_SCREEN                 },
  {"--scale",      nullptr, "N",     ask_scale,    HELP_SCALE                          },
  {"--window-size", nullptr, "WxH",  ask_window_size, HELP_WINDOW_SIZE                 },
  {"--look",       nullptr, "LOOK",  ask_look,     HELP_LOOK                           },
  {"--help",       nullptr, nullptr, show_help,    "show this help and exit"           },
  {"--version",    nullptr, nullptr, show_version, "show the name and version and exit"},
};
// clang-format on

const char SETUP_ABOUT[] =
    "Vell Setup edits the game library's settings file allegro.cfg: sound drivers and their\n"
    "parameters, keyboard layout and language, joystick and mouse. \"Save and Exit\" writes the\n"
    "file; \"Just Exit\", Esc on the main menu and the window's close button leave it untouched.\n";

// Adjacent string literals are joined at compile time, so each HELP_ macro in here has to expand
// to a literal; a pointer variable would not compile.
const char SETUP_DETAILS[] =
    "Files:\n"
    "  allegro.cfg              the settings, in the working directory (read, and written by\n"
    "                           \"Save and Exit\")\n"
    "  keyboard.dat             keyboard layouts, and language.dat, languages: looked for in the\n"
    "                           program's folder, the folder named by ALLEGRO, the home folder,\n"
    "                           /etc, /usr/share/allegro and /usr/local/share/allegro\n"
    HELP_PATCH_SET_LINES
    "  ${XDG_CONFIG_HOME:-~/.config}/vell/setup-display.cfg\n"
    "                           window or full screen, window size and look (Alt+Enter or F11\n"
    "                           switches, Ctrl+Plus and Ctrl+Minus size the window)\n"
    HELP_LIBRARY_FILES_LINES
    "The installed launcher runs the setup in ${XDG_CONFIG_HOME:-~/.config}/vell, where the game\n"
    "reads the same allegro.cfg.\n"
    "Environment:\n"
    "  DISPLAY                  the X display to show the setup on (needed to run it)\n"
    HELP_ALLEGRO_VARIABLE_LINE
    "  HOME                     where the library looks for allegro.cfg and resources after that\n";

// The row count comes from the array's size, 7 at present, so an option added to SETUP_OPTIONS is
// counted without a change here and the table needs no end marker.
const command_line SETUP_COMMAND_LINE = {
    "vell-setup", SETUP_OPTIONS, static_cast<int>(sizeof SETUP_OPTIONS / sizeof SETUP_OPTIONS[0]),
    SETUP_ABOUT,  SETUP_DETAILS,
};

}  // namespace

// main calls this before setup_start and returns any result but COMMAND_LINE_GO_ON as the exit
// status, so --help ends before the library is started.
int read_setup_command_line(int argc, char *const *argv) {
  return read_command_line(SETUP_COMMAND_LINE, argc, argv);
}
