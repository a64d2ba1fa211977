// The game's command line: its table of options and what they asked for.
#include "command_line.h"

#include <cstdio>

#include "present/display_choice.h"
#include "option_table.h"

// Turns the program's arguments into the settings that the start-up reads. read_game_command_line
// hands a constant option table to the general option reader; the demo options' handlers in that
// table write what was asked into the one global settings object. When the reader reports that the
// start may go on, a second pass checks the demo options against each other. As a global without
// an initializer, the object starts with null paths and a false flag, and these stand for options
// not given.
game_settings game_options;

namespace {

// Declared ahead of its definition because the two form a circle: the help and version handlers
// print from this object, whose option table in turn holds pointers to those handlers. Without
// extern this would be a definition of a const object with no value, which does not compile.
extern const command_line GAME_COMMAND_LINE;

// The unnamed parameter is there only to give every handler in the table the same signature; the
// option takes no value.
int show_help(const char *) {
  return print_help(GAME_COMMAND_LINE);
}

int show_version(const char *) {
  return print_version(GAME_COMMAND_LINE);
}

// Keeps the pointer, not a copy, so the text must stay alive for as long as the settings are read.
// A second call replaces the first path. Conflicts with the other demo options are left to
// check_demo_options, since a later option may still change the picture.
int record_into(const char *path) {
  game_options.record_path = path;
  return COMMAND_LINE_GO_ON;
}

int watch_demo(const char *path) {
  game_options.playdemo_path = path;
  return COMMAND_LINE_GO_ON;
}

int time_demo(const char *path) {
  game_options.timedemo_path = path;
  return COMMAND_LINE_GO_ON;
}

// Only notes the wish; whether a timing goes with it cannot be known until the other options have
// been read.
int ask_for_state(const char *) {
  game_options.dump_state = true;
  return COMMAND_LINE_GO_ON;
}

// A demo is recorded, watched or timed, one at a time; the state is dumped after a timing only.
int check_demo_options(void) {
  // Each comparison adds 0 or 1, so the sum counts the different kinds of demo asked for: a record
  // path with a timing path gives 2, while one option given twice still gives 1.
  const int demos = (game_options.record_path != nullptr) +
                    (game_options.playdemo_path != nullptr) +
                    (game_options.timedemo_path != nullptr);
  const char *problem = nullptr;
  if (demos > 1) problem = "--record, --playdemo and --timedemo exclude each other";
  // Tested last, so its message replaces the one above when both apply: recording and watching
  // together with a state dump report only the dump. With a timing path among the two, the first
  // message stays.
  if (game_options.dump_state && !game_options.timedemo_path)
    problem = "--dump-state goes with --timedemo FILE";
  if (!problem) return COMMAND_LINE_GO_ON;
  std::fprintf(stderr, "vell: %s; see vell --help\n", problem);
  return COMMAND_LINE_MISUSE;
}

// clang-format off
const command_option GAME_OPTIONS[] = {
  // long          short  value    apply           help
  {"--windowed",   "-w",  nullptr, ask_windowed,   HELP_WINDOWED                                        },
  {"--full-screen", nullptr, nullptr, ask_full_screen, HELP_FULL_SCREEN                                   },
  {"--scale",      nullptr, "N",   ask_scale,      HELP_SCALE                                           },
  {"--window-size", nullptr, "WxH", ask_window_size, HELP_WINDOW_SIZE                                   },
  {"--look",       nullptr, "LOOK", ask_look,      HELP_LOOK                                            },
  {"--help",       nullptr, nullptr, show_help,    "show this help and exit"                            },
  {"--record",     nullptr, "FILE", record_into,   "play as usual and write the session into the demo FILE"},
  {"--playdemo",   nullptr, "FILE", watch_demo,    "watch the demo FILE in real time (Esc stops it)"     },
  {"--timedemo",   nullptr, "FILE", time_demo,     "play the demo FILE as fast as possible and print the speed"},
  {"--dump-state", nullptr, nullptr, ask_for_state, "with --timedemo: print the final play state too"    },
  {"--version",    nullptr, nullptr, show_version, "show the name and version and exit"                 },
};
// clang-format on

const char GAME_ABOUT[] =
    "Vell, a one-screen arcade game: keep the flying objects bouncing with your catcher,\n"
    "moved by the mouse or a lane per press of Left/Right (A/D). Keys: P plays, P or Pause\n"
    "pauses and resumes play, Esc ends a game or quits from the title, Q goes from the\n"
    "game-over screen back to the title, T shows the ten best games on the title, M mutes\n"
    "and unmutes, 9 and 0 turn the volume down and up. A pad (the joystick vell-setup\n"
    "saved): left/right moves a lane, button 1 plays, button 2 pauses, goes back to the\n"
    "title and, pressed twice, quits from it, button 7 ends a game, any button ends an\n"
    "intro screen; game.cfg can change them.\n";

// Joined by the compiler from adjacent literals, so the HELP_ macros between them must expand to
// string literals too, and no comma may separate the pieces.
const char GAME_DETAILS[] =
    "Files, relative to the working directory:\n"
    "  vellres/                 the game's data: vell.dat and the intro pictures (read)\n"
    "  log.txt                  the game's log: removed at every start, written only when the\n"
    "                           game's data cannot be loaded (\"Not dat file.\")\n"
    HELP_PATCH_SET_LINES
    "  ${XDG_CONFIG_HOME:-~/.config}/vell/display.cfg\n"
    "                           window or full screen, window size and look (Alt+Enter or F11\n"
    "                           switches, Ctrl+Plus and Ctrl+Minus size the window)\n"
    "  ${XDG_CONFIG_HOME:-~/.config}/vell/game.cfg\n"
    "                           the volume, the mute and the pad's buttons (volume, muted,\n"
    "                           pad_start, pad_pause, pad_end, pad_back)\n"
    "The best result (highest level, most objects saved in one game) is kept in\n"
    "${XDG_STATE_HOME:-~/.local/state}/vell/best-result, the ten best games (level, saved,\n"
    "date) beside it in best-games; demos neither read nor write them.\n"
    "A demo holds the seed, the catcher's x in every play step and the keys that started,\n"
    "paused and ended games; a demo that cannot be read ends the game with status 2 before\n"
    "it starts.\n"
    HELP_LIBRARY_FILES_LINES
    "The installed launcher runs the game in ${XDG_STATE_HOME:-~/.local/state}/vell with\n"
    "ALLEGRO set to ${XDG_CONFIG_HOME:-~/.config}/vell, where vell-setup saves allegro.cfg.\n"
    "Environment:\n"
    "  DISPLAY                  the X display to play on (needed to play)\n"
    HELP_ALLEGRO_VARIABLE_LINE
    "  HOME                     where the library looks for allegro.cfg after that\n"
    "  XDG_STATE_HOME           the folder of the best result, when absolute (else HOME)\n";

// The row count comes from the array's size, now 11, so a new option needs only its row in the
// table. This works only where GAME_OPTIONS is visible as an array, not as a pointer.
const command_line GAME_COMMAND_LINE = {
    "vell",     GAME_OPTIONS, static_cast<int>(sizeof GAME_OPTIONS / sizeof GAME_OPTIONS[0]),
    GAME_ABOUT, GAME_DETAILS,
};

}  // namespace

int read_game_command_line(int argc, char *const *argv) {
  const int status = read_command_line(GAME_COMMAND_LINE, argc, argv);
  // The cross-check waits for the whole line, so the order of options does not matter: a state
  // dump may come before its timing. Any other status is passed on unchanged, and the combination
  // is then not checked.
  return status == COMMAND_LINE_GO_ON ? check_demo_options() : status;
}
