// Entry of the game: command line, set-up, intro screens, data, music, the game loop and shutdown.
#include <allegro.h>

#include <cstdio>
#include <ctime>

#include "best_result.h"
#include "close_request.h"
#include "command_line.h"
#include "demo_format.h"
#include "demo_player.h"
#include "demo_recorder.h"
#include "game_loop.h"
#include "game_settings.h"
#include "intro.h"
#include "joystick_play.h"
#include "option_table.h"
#include "play_rules.h"
#include "play_state_dump.h"
#include "present/present.h"
#include "sound_controls.h"
#include "startup.h"
#include "version.h"
#include "message_text.h"

namespace {

demo loaded_demo;
// The game on the screen: the loop steps and draws it, a demo feeds and reads it.
game_session session;

// The one line of --timedemo, the frame figures from the whole run of the loop.
void print_timing(const demo_result &r) {
  const double fps = r.seconds > 0 ? static_cast<double>(r.frames) / r.seconds : 0.0;
  const double ms = r.frames > 0 ? 1000.0 * r.seconds / static_cast<double>(r.frames) : 0.0;
  std::printf("%lld steps, %lld frames in %.3f s: %.1f frames/s, %.3f ms/frame\n", r.steps,
              r.frames, r.seconds, fps, ms);
}

// Everything after the intro screens uses the datafile: tell the player, off the full screen, and
// say why on stderr.
int stop_without_data(void) {
  std::fprintf(stderr, "vell: %s: %s\n", GAME_DATA_PATH, game_data_problem());
  present_stop();
  set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
  allegro_message("Not dat file.\n%s: %s.\n", GAME_DATA_PATH, game_data_problem());
  return 1;
}

}  // namespace

int main(int argc, char **argv) {
  const int status = read_game_command_line(argc, argv);
  if (status != COMMAND_LINE_GO_ON) return status;
  const char *demo_path =
      game_options.playdemo_path ? game_options.playdemo_path : game_options.timedemo_path;
  // A demo that cannot be played, or a place a recording cannot take, is told before the screen
  // changes.
  char error[DEMO_ERROR_SIZE];
  if (demo_path && load_demo(demo_path, &loaded_demo, error, sizeof error) != 0) {
    std::fprintf(stderr, "vell: %s: %s\n", escaped_name(demo_path).c_str(), error);
    return 2;
  }
  if (game_options.record_path &&
      check_demo_target(game_options.record_path, error, sizeof error)) {
    std::fprintf(stderr, "vell: %s: %s\n", escaped_name(game_options.record_path).c_str(), error);
    return 2;
  }
  std::remove("log.txt");  // the log only ever holds lines of the current run
  init_system();
  seed_random(&session.play, static_cast<uint64_t>(std::time(nullptr)));
  load_game_settings();
  apply_sound_settings();
  // Before the intro, whose screens a pad's button ends too.
  start_joystick_play();

  // A file that cannot be loaded is told at once, not after the intro screens.
  if (!game_data_loadable()) {
    log_line("Not dat file.");
    return stop_without_data();
  }
  // A demo's game is shown without the intro; it starts from the demo's own seed.
  if (demo_path) {
    seed_random(&session.play, loaded_demo.seed);
  } else {
    start_keeping_best_result();
    show_logo_screen();
    show_compiler_credits();
    show_library_credits();
    ignore_held_keys();
    take_held_joystick();
  }

  if (load_game_data(&session.play) != 0) return stop_without_data();

  if (game_options.record_path) {
    // A seed of the kind the start-up takes, known so that the demo can carry it.
    const uint64_t seed = static_cast<uint64_t>(std::time(nullptr));
    seed_random(&session.play, seed);
    start_demo_recording(game_options.record_path, seed, "vell " VELL_VERSION, &session.hooks);
  }
  if (demo_path) {
    start_demo_playback(&loaded_demo, game_options.timedemo_path ? DEMO_TIME : DEMO_WATCH,
                        &session.hooks);
    logic_ticks.store(0);
  }

  play_midi(static_cast<MIDI *>(game_data[DAT_MUSIC].dat), TRUE);
  run_game_loop(&session);
  finish_best_result();

  int exit_status = 0;
  if (demo_path) {
    const demo_result r = finish_demo_playback();
    const std::string shown = escaped_name(demo_path);
    if (r.stopped)
      std::fprintf(stderr, "vell: %s: stopped by Esc after %lld of %lld steps\n", shown.c_str(),
                   r.steps, static_cast<long long>(loaded_demo.total_steps));
    if (r.passed_over)
      std::fprintf(stderr, "vell: %s: %lld steps after the end of a game passed over\n", shown.c_str(),
                   r.passed_over);
    if (r.pauses_passed_over)
      std::fprintf(stderr, "vell: %s: %lld pause lines with no step between passed over\n",
                   shown.c_str(), r.pauses_passed_over);
    if (game_options.timedemo_path) {
      print_timing(r);
      if (game_options.dump_state) print_play_state(stdout, session.play);
    }
  }
  shutdown_game();
  if (game_options.record_path && finish_demo_recording(session.play) != 0) exit_status = 1;
  if (finish_standard_output("vell") != 0) exit_status = 1;
  return final_status(exit_status);
}
