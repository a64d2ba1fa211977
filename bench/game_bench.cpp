// Cost of one play step, of one play frame with ten objects in flight and of one whole loop pass
// with its present to the X screen; each frame against its floor, the same library calls issued
// bare with their arguments worked out beforehand.
// Run under an X server of the game's size (see bench/CMakeLists.txt).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "bitmap_font.h"
#include "game_loop.h"
#include "play_rules.h"
#include "present/present.h"
#include "startup.h"

namespace {

// The game on the screen, as the program holds it.
game_session session;

play_state ten_in_flight;

// One library call of the play frame with its arguments: a blit, masked or not, or a turned sprite.
enum { CALL_BLIT, CALL_MASKED_BLIT, CALL_ROTATE_SPRITE };
struct library_call {
  int kind;
  BITMAP *source;
  int source_x, source_y, x, y, w, h;
  fixed angle;
};
// The frame's calls: 7 pictures, 10 objects and the glyphs of the two counters.
library_call play_frame_calls[64];
int play_frame_call_count;

BITMAP *data_bitmap(int index) {
  return static_cast<BITMAP *>(game_data[index].dat);
}

void add_call(int kind, BITMAP *source, int source_x, int source_y, int x, int y, int w, int h,
              fixed angle = 0) {
  if (play_frame_call_count < static_cast<int>(std::size(play_frame_calls)))
    play_frame_calls[play_frame_call_count++] = {kind, source, source_x, source_y, x,
                                                 y,    w,      h,        angle};
}

void add_object(int kind, int index, int x, int y, int w = 0) {
  add_call(kind, data_bitmap(index), 0, 0, x, y, w ? w : DATA_OBJECTS[index].w,
           DATA_OBJECTS[index].h);
}

// The glyph blits of text drawn from (x, y), worked out with the font's own width table.
void add_text(const char *text, int x, int y) {
  for (const char *p = text; *p; ++p) {
    const int k = *p - FONT_FIRST_CHAR;
    add_call(CALL_MASKED_BLIT, game_font.bitmap, game_font.cell_w * (k % FONT_CELLS_PER_ROW),
             game_font.cell_h * (k / FONT_CELLS_PER_ROW) + 1, x, y, game_font.cell_w,
             game_font.cell_h);
    x += game_font.widths[k] + 1;
  }
}

// The calls that draw_play_frame makes for the scene of session.play, in its order.
void work_out_play_frame_calls(void) {
  play_frame_call_count = 0;
  add_object(CALL_BLIT, DAT_PLAYFIELD, 0, 0);
  add_object(CALL_MASKED_BLIT, DAT_CORNER_BACK, CORNER_X, CORNER_Y);
  add_object(CALL_MASKED_BLIT, DAT_SCENERY, SCENERY_X, SCENERY_Y, SCENERY_PLAY_W);
  for (const bouncer &b : session.play.bouncers)
    if (b.active)
      add_call(CALL_ROTATE_SPRITE, data_bitmap(DAT_BOUNCER_0 + b.frame), 0, 0, b.draw_x, b.draw_y,
               0, 0, ftofix(b.angle));
  add_object(CALL_MASKED_BLIT, DAT_CORNER_FRONT, CORNER_X, CORNER_Y);
  add_object(CALL_MASKED_BLIT, DAT_CATCHER, session.play.catcher_x, CATCHER_Y);
  add_object(CALL_MASKED_BLIT, DAT_CATCHER, FIXED_CATCHER_X, CATCHER_Y);
  add_text("Level 1", 10, 10);
  add_text("Tries 5", 664, 10);
}

void issue_play_frame_calls(void) {
  for (int i = 0; i < play_frame_call_count; ++i) {
    const library_call &c = play_frame_calls[i];
    if (c.kind == CALL_BLIT)
      blit(c.source, back_buffer, c.source_x, c.source_y, c.x, c.y, c.w, c.h);
    else if (c.kind == CALL_MASKED_BLIT)
      masked_blit(c.source, back_buffer, c.source_x, c.source_y, c.x, c.y, c.w, c.h);
    else
      rotate_sprite(back_buffer, c.source, c.x, c.y, c.angle);
  }
}

// True when the ten objects are in flight, each drawn where it is, at least partly on the screen,
// and together over more than 360 pixels: the scene the frame benchmarks are meant to draw.
bool scene_is_spread(void) {
  int left = SCREEN_WIDTH, right = 0;
  for (const bouncer &b : session.play.bouncers) {
    if (!b.active || b.draw_x != std::lrint(b.x - b.half_w)) return false;
    if (b.draw_x + b.width <= 0 || b.draw_x >= SCREEN_WIDTH) return false;
    left = std::min(left, b.draw_x);
    right = std::max(right, b.draw_x);
  }
  return right - left > 360;
}

// The game's own start-up and its built datafile, with the ten objects in flight; the reason when
// that fails.
const char *start_game_state(void) {
  static const char *failure = nullptr;
  static bool started = false;
  if (started) return failure;
  started = true;
  init_system();
  remove_int(tick_handler);  // each benchmark runs the steps it measures, and no others
  game_data = load_datafile(VELL_DATAFILE);
  if (!game_data) return failure = "the built vellres/vell.dat cannot be loaded";
  begin_game(&session.play);
  init_game_font();
  game_font.visible = -1;
  game_state = STATE_PLAY;
  session.play.level = 1;
  session.play.catcher_x = 360;

  // Ten objects, spread 40 pixels apart and 4 to 40 steps into their arcs, spinning: no landing or
  // crossing comes within the 100 steps of a batch, so all ten stay in flight.
  seed_random(&session.play, 1);
  play_events ignored{};
  for (int i = 0; i < BOUNCER_COUNT; ++i) {
    bouncer &b = session.play.bouncers[i];
    spawn_bouncer(&session.play, &ignored);
    b.x += 40.0f * static_cast<float>(i);
    for (int n = 0; n <= i; ++n)
      for (int k = 0; k < 4; ++k) update_bouncer(&session.play, &b, 0, &ignored);
  }
  if (!scene_is_spread()) return failure = "the ten objects are not spread over the screen";
  ten_in_flight = session.play;
  work_out_play_frame_calls();
  return nullptr;
}

// Puts the scene back and reports whether the start-up worked; a benchmark without it is skipped.
bool set_scene(benchmark::State &state) {
  if (const char *failure = start_game_state()) {
    state.SkipWithError(failure);
    return false;
  }
  session.play = ten_in_flight;
  logic_ticks = 0;
  return true;
}

constexpr int STEPS_PER_BATCH = 100;

void BM_game_step(benchmark::State &state) {
  if (!set_scene(state)) return;
  for (auto _ : state) {
    session.play = ten_in_flight;
    for (int i = 0; i < STEPS_PER_BATCH; ++i)
      benchmark::DoNotOptimize(game_step(&session.play, session.play.catcher_x));
    benchmark::DoNotOptimize(session.play);
  }
  state.SetItemsProcessed(state.iterations() * STEPS_PER_BATCH);
}
BENCHMARK(BM_game_step);

// The play frame composed in back_buffer by compose: the game's draw_play_frame or its floor.
void play_frame(benchmark::State &state, void (*compose)(void)) {
  if (!set_scene(state)) return;
  for (auto _ : state) {
    compose();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
void draw_game_play(void) {
  draw_play_frame(&session.play);
}
BENCHMARK_CAPTURE(play_frame, draw_play_frame, draw_game_play);
BENCHMARK_CAPTURE(play_frame, floor, issue_play_frame_calls);

// One pass of the game loop in play as run_loop_iteration makes it: input polled, the frame
// composed, the retrace waited for and the frame copied to the X screen. The retrace wait paces
// it, so it reports the frame period.
void BM_loop_pass(benchmark::State &state) {
  if (!set_scene(state)) return;
  for (auto _ : state) run_loop_iteration(&session);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_loop_pass)->UseRealTime();

// The same pass made of its library calls, the frame composed by compose, with or without the
// retrace wait; without it, it tells what a pass costs.
void loop_pass(benchmark::State &state, void (*compose)(void), bool paced) {
  if (!set_scene(state)) return;
  BITMAP *real_screen = present_now().real_screen;
  for (auto _ : state) {
    poll_keyboard();
    poll_mouse();
    compose();
    if (paced) vsync();
    // The bare copy to the X screen; `screen` is the present's frame.
    blit(back_buffer, real_screen, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(loop_pass, floor, issue_play_frame_calls, true)->UseRealTime();
BENCHMARK_CAPTURE(loop_pass, unpaced, draw_game_play, false)->UseRealTime();
BENCHMARK_CAPTURE(loop_pass, unpaced_floor, issue_play_frame_calls, false)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
