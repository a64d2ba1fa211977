// Recording a played session into a demo: the seed, the catcher's x in every step and the keys
// that started, paused and ended games.
#include "demo_recorder.h"

#include <allegro.h>

#include <cstdio>
#include <cstring>

#include "demo_format.h"
#include "game_loop.h"
#include "play_state_dump.h"
#include "startup.h"
#include "message_text.h"

namespace {

demo recorded;
const char *demo_path;
bool overflow;  // the session outgrew the demo; the file is not written

// The hook's form is the player's, which writes the x; recording only reads it.
int record_step(const play_state &, int tick_due,
                int *input_x) {  // NOLINT(readability-non-const-parameter)
  if (!tick_due) return 0;
  if (add_demo_steps(&recorded, *input_x, 1) != 0) overflow = true;
  return 1;
}

// A pause or resume in play, before the steps that follow it in the same frame.
void record_pause(const play_state &, player_actions *actions) {
  if (game_state == STATE_PLAY && actions->pause && add_demo_key(&recorded, DEMO_KEY_PAUSE) != 0)
    overflow = true;
}

// Only the keys that changed the play state are kept: P starting a game, Esc ending one that its
// tries had not already ended, and pauses. Going to the title and quitting change nothing a replay
// shows.
void record_keys(const play_state &play, int state_before, const player_actions &actions) {
  int kind = 0;
  if ((state_before == STATE_TITLE || state_before == STATE_GAME_OVER) && actions.start)
    kind = DEMO_KEY_P;
  if (state_before == STATE_PLAY && actions.quit && play.tries >= 1) kind = DEMO_KEY_ESC;
  if (kind && add_demo_key(&recorded, kind) != 0) overflow = true;
}

}  // namespace

void start_demo_recording(const char *path, uint64_t seed, const char *program, loop_hooks *hooks) {
  demo_path = path;
  recorded.seed = seed;
  std::snprintf(recorded.program, sizeof recorded.program, "%s", program);
  recorded.entry_count = 0;
  recorded.total_steps = 0;
  overflow = false;
  hooks->take_actions = record_pause;
  hooks->before_step = record_step;
  hooks->after_branch = record_keys;
}

int finish_demo_recording(const play_state &end) {
  if (overflow) {
    std::fprintf(stderr, "vell: %s: not written: the session is longer than a demo can hold\n",
                 escaped_name(demo_path).c_str());
    return -1;
  }
  if (recorded.entry_count == 0) {
    std::fprintf(stderr, "vell: %s: not written: no game was played\n",
                 escaped_name(demo_path).c_str());
    return -1;
  }
  char error[DEMO_ERROR_SIZE];
  if (save_demo(demo_path, recorded, error, sizeof error) != 0) {
    std::fprintf(stderr, "vell: %s: not written: %s\n", escaped_name(demo_path).c_str(), error);
    return -1;
  }
  std::fprintf(stderr, "vell: recorded %lld steps into %s; the state at the end:\n",
               static_cast<long long>(recorded.total_steps), escaped_name(demo_path).c_str());
  print_play_state(stderr, end);
  return 0;
}
