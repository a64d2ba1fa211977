// Fuzzes the game's datafile: any bytes as vellres/vell.dat through load_game_data, then 400
// steps of play, each heard and drawn into the back buffer as the play screen.
#include <allegro.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game_loop.h"
#include "play_rules.h"
#include "play_sounds.h"
#include "startup.h"
#include "support/file_bytes.h"
#include "support/headless_library.h"

namespace {

// The game on the screen, as the program holds it.
game_session session;

enum { PLAY_STEPS = 400 };

// Sweeps the catcher over the screen, so that objects are caught, bounced and lost.
int sweeping_mouse_x(int step) {
  return step * 37 % SCREEN_WIDTH;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  if (start_library_in_scratch_folder("game-data-fuzz", 8).empty()) std::abort();
  if (mkdir("vellres", 0700) != 0) std::abort();
  // The game's screen depth, with every loaded bitmap converted to it as the game has it.
  set_color_depth(16);
  set_color_conversion(COLORCONV_TOTAL);
  back_buffer = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
  if (!back_buffer) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string bytes(reinterpret_cast<const char *>(data), size);
  if (write_bytes("vellres/vell.dat", bytes) != 0) std::abort();
  const bool accepted = game_data_loadable();
  if (load_game_data(&session.play) != 0) {
    // What the check accepts, the library must load.
    if (accepted) {
      std::fprintf(stderr, "game data: accepted by the check, refused by the library\n");
      std::abort();
    }
    return 0;
  }
  seed_random(&session.play, size);
  start_new_game(&session);
  for (int step = 0; step < PLAY_STEPS; ++step) {
    play_event_sounds(game_step(&session.play, sweeping_mouse_x(step)));
    draw_play_frame(&session.play);
  }
  unload_datafile(game_data);
  game_data = nullptr;
  return 0;
}
