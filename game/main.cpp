// Entry of the game: command line, set-up, intro screens, data, music, the game loop and shutdown.
#include <allegro.h>

#include <cstdio>

#include "command_line.h"
#include "game_loop.h"
#include "intro.h"
#include "option_table.h"
#include "startup.h"

int main(int argc, char **argv) {
  const int status = read_game_command_line(argc, argv);
  if (status != COMMAND_LINE_GO_ON) return status;
  std::remove("log.txt");  // the log only ever holds lines of the current run
  init_system();

  show_logo_screen();
  show_compiler_credits();
  show_library_credits();

  if (load_game_data() != 0) {
    // Everything from here on uses the datafile: tell the player, off the full screen, and stop.
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    allegro_message("Not dat file.\nvellres/vell.dat is missing or unreadable.\n");
    return 1;
  }

  play_midi(static_cast<MIDI *>(game_data[DAT_MUSIC].dat), TRUE);
  run_game_loop();
  shutdown_game();
  return 0;
}
