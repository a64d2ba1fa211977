// Cost of one play step and of composing one play frame, ten objects in flight, against the floor
// of a bare full-frame blit of the field.
#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "bitmap_font.h"
#include "fixture.h"
#include "game_loop.h"
#include "play_rules.h"
#include "startup.h"

namespace {

bouncer ten_in_flight[BOUNCER_COUNT];

// The game's own datafile when it has been built, else the in-memory stand-in of the tests.
const char *start_game_state(void) {
  static const char *source = nullptr;
  if (source) return source;
  start_library_headless();
  set_color_conversion(COLORCONV_TOTAL);
  back_buffer = create_bitmap(800, 600);
  game_data = load_datafile(VELL_DATAFILE);
  source = game_data ? "vell.dat" : "test datafile";
  if (!game_data) game_data = make_test_datafile();
  reset_bouncers();
  init_game_font();
  game_font.visible = -1;
  tries = 5;
  level = 1;

  // Ten objects, 4 to 40 steps into their arcs, spinning and spread 40 pixels apart: no landing or
  // crossing comes within the 100 steps of a batch, so all ten stay in flight.
  seed_random(1);
  for (int i = 0; i < BOUNCER_COUNT; ++i) {
    spawn_bouncer();
    for (int n = 0; n <= i; ++n)
      for (int k = 0; k < 4; ++k) update_bouncer(&bouncers[i], 0);
    bouncers[i].x += 40.0f * i;
  }
  std::memcpy(ten_in_flight, bouncers, sizeof bouncers);
  return source;
}

constexpr int STEPS_PER_BATCH = 100;

void BM_game_step(benchmark::State &state) {
  state.SetLabel(start_game_state());
  mouse_x = 400;
  for (auto _ : state) {
    std::memcpy(bouncers, ten_in_flight, sizeof bouncers);
    for (int i = 0; i < STEPS_PER_BATCH; ++i) game_step();
    benchmark::DoNotOptimize(bouncers);
  }
  state.SetItemsProcessed(state.iterations() * STEPS_PER_BATCH);
}
BENCHMARK(BM_game_step);

void BM_draw_play_frame(benchmark::State &state) {
  state.SetLabel(start_game_state());
  std::memcpy(bouncers, ten_in_flight, sizeof bouncers);
  catcher_x = 360;
  for (auto _ : state) {
    draw_play_frame();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_draw_play_frame);

void BM_blit_field_floor(benchmark::State &state) {
  state.SetLabel(start_game_state());
  BITMAP *field = static_cast<BITMAP *>(game_data[DAT_PLAYFIELD].dat);
  for (auto _ : state) {
    blit(field, back_buffer, 0, 0, 0, 0, 800, 600);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_blit_field_floor);

}  // namespace

BENCHMARK_MAIN();
