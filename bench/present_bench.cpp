// The present at the size of the screen it runs on, in play: the game's whole frame (a step, the
// frame composed, presented) beside its two floors, the same step and frame shown by the plain two
// library calls (a 16 to 32-bit blit and a stretch_blit of the whole frame), and by a present of
// only the changed rectangles with the same look (bands of changed rows, each band's changed
// column span widened by the look's reach, scaled and sent; no pointer, no palette, no lock).
// Paced by the retrace as the game is, the CPU of the game and of the X server beside the same
// game with the changed-rectangle floor's present. Every benchmark starts from the same moment of
// one game, so that each shows the same frames. Run under an X server of each size of the table:
// bench/present.sh (see bench/CMakeLists.txt).
#include <benchmark/benchmark.h>
#include <glob.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bitmap_font.h"
#include "game_loop.h"
#include "play_rules.h"
#include "present/display_choice.h"
#include "present/frame_changes.h"
#include "present/present.h"
#include "present/present_scale.h"
#include "startup.h"

namespace {

// The game on the screen, as the program holds it.
game_session session;

// CPU seconds used so far by this process and by the X server (0 when it cannot be read).
double own_cpu(void) {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int server_pid(void) {
  const char *display = std::getenv("DISPLAY");
  if (!display || display[0] != ':') return 0;
  const std::string lock =
      std::string("/tmp/.X") + std::to_string(std::atoi(display + 1)) + "-lock";
  FILE *f = std::fopen(lock.c_str(), "r");
  if (!f) return 0;
  int pid = 0;
  if (std::fscanf(f, "%d", &pid) != 1) pid = 0;
  std::fclose(f);
  return pid;
}

// The time on the CPU of every thread of the server, in nanoseconds as the scheduler counts it:
// the clock ticks of /proc/PID/stat are too coarse for the few milliseconds of one repetition.
double server_cpu(void) {
  static const int pid = server_pid();
  if (!pid) return 0;
  glob_t tasks;
  if (glob(("/proc/" + std::to_string(pid) + "/task/*/schedstat").c_str(), 0, nullptr, &tasks) != 0)
    return 0;
  double total = 0;
  for (size_t i = 0; i < tasks.gl_pathc; ++i) {
    FILE *f = std::fopen(tasks.gl_pathv[i], "r");
    if (!f) continue;
    unsigned long long ns = 0;
    if (std::fscanf(f, "%llu", &ns) == 1) total += static_cast<double>(ns) / 1e9;
    std::fclose(f);
  }
  globfree(&tasks);
  return total;
}

// A player that keeps the catcher under the object lowest over the field, so that play goes on
// with objects in flight instead of ending.
int follow_lowest(void) {
  const bouncer *lowest = nullptr;
  for (const bouncer &b : session.play.bouncers)
    if (b.active && b.x < 700 && (!lowest || b.y > lowest->y)) lowest = &b;
  return lowest ? static_cast<int>(lowest->x) : 400;
}

// The game a minute in, where every benchmark begins, so that the game and its floors show the
// same frames.
play_state begun;

// The game started as it starts, in play, on the full screen of this X server, a minute into a
// game so that objects are in flight; each call puts the game back there, with its frame drawn.
const char *start(void) {
  static const char *failure = nullptr;
  static bool started = false;
  if (started) {
    session.play = begun;
    draw_play_frame(&session.play);
    return failure;
  }
  started = true;
  setenv("XDG_CONFIG_HOME", "/nonexistent-vell-bench", 1);
  display_options = {0, 0, 0, 0, LOOK_SHARP};
  init_system();
  remove_int(tick_handler);  // each frame runs one step, and no others
  game_data = load_datafile(VELL_DATAFILE);
  if (!game_data) return failure = "the built vellres/vell.dat cannot be loaded";
  begin_game(&session.play);
  init_game_font();
  game_font.visible = -1;
  start_new_game(&session);
  seed_random(&session.play, 1);
  for (int i = 0; i < 60 * TICKS_PER_SECOND; ++i) game_step(&session.play, follow_lowest());
  if (session.play.tries < 1) return failure = "the player lost the game before it was measured";
  begun = session.play;
  draw_play_frame(&session.play);
  return nullptr;
}

// One step and its frame; a game lost along the way starts again.
void play_frame(void) {
  if (session.play.tries < 1) start_new_game(&session);
  game_step(&session.play, follow_lowest());
  draw_play_frame(&session.play);
}

void count_cpu(benchmark::State &state, double wall, double own, double server) {
  state.counters["CPU %"] = 100.0 * own / wall;
  state.counters["X CPU %"] = 100.0 * server / wall;
  state.counters["both %"] = 100.0 * (own + server) / wall;
}

// The whole frame: step, composed, presented as the game loop does.
void BM_frame(benchmark::State &state) {
  if (const char *failure = start()) return state.SkipWithError(failure);
  present_blit(back_buffer);
  for (auto _ : state) {
    play_frame();
    present_blit(back_buffer);
  }
  const present_state now = present_now();
  int flying = 0;
  for (const bouncer &b : session.play.bouncers) flying += b.active != 0;
  state.SetLabel(std::to_string(now.picture.w) + "x" + std::to_string(now.picture.h) + " of " +
                 std::to_string(now.real_screen->w) + "x" + std::to_string(now.real_screen->h) +
                 ", " + std::to_string(flying) + " in flight");
}
BENCHMARK(BM_frame)->UseRealTime()->Unit(benchmark::kMillisecond);

// The changed-rectangle floor: the frame against the one shown, only the reach of its changes
// scaled and handed to the X server, the frame shown kept only where it changed.
struct changed_present {
  explicit changed_present(const present_state &present) : now(present) {
    shown = create_bitmap_ex(16, SCREEN_WIDTH, SCREEN_HEIGHT);
    blit(back_buffer, shown, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    spans.resize(SCREEN_HEIGHT);
    if (now.one_to_one) return;
    plan_scale(&plan, now.look, SCREEN_WIDTH, SCREEN_HEIGHT, now.picture.w, now.picture.h);
    fill_colour_table(16, &colours);
    canvas = create_bitmap_ex(32, now.picture.w, now.picture.h);
    scale_rect(back_buffer, colours.data(), &plan, canvas, {0, 0, now.picture.w, now.picture.h});
  }
  ~changed_present() {
    destroy_bitmap(shown);
    if (canvas) destroy_bitmap(canvas);
  }
  changed_present(const changed_present &) = delete;
  changed_present &operator=(const changed_present &) = delete;

  void show(BITMAP *frame) {
    frame_changes changes;
    const bool scaled = !now.one_to_one;
    find_changes(frame, shown, spans.data(), scaled ? plan.columns.data() : nullptr, now.picture.w,
                 scaled ? plan.rows.data() : nullptr, now.picture.h, &changes);
    for (int i = 0; i < changes.count; ++i) {
      const present_rect &f = changes.frame[i], &p = changes.picture[i];
      if (scaled) {
        scale_rect(frame, colours.data(), &plan, canvas, p);
        blit(canvas, now.real_screen, p.x, p.y, now.picture.x + p.x, now.picture.y + p.y, p.w, p.h);
      } else {
        blit(frame, now.real_screen, f.x, f.y, f.x, f.y, f.w, f.h);
      }
      blit(frame, shown, f.x, f.y, f.x, f.y, f.w, f.h);
    }
  }

  const present_state &now;
  BITMAP *shown;
  std::vector<row_span> spans;
  scale_plan plan;
  std::vector<uint32_t> colours;
  BITMAP *canvas = nullptr;
};

void BM_floor_changed(benchmark::State &state) {
  if (const char *failure = start()) return state.SkipWithError(failure);
  const present_state now = present_now();
  changed_present floor(now);
  for (auto _ : state) {
    play_frame();
    floor.show(back_buffer);
  }
}
BENCHMARK(BM_floor_changed)->UseRealTime()->Unit(benchmark::kMillisecond);

// The library's floor: the whole frame by the plain two calls, a blit to 32 bits and a
// stretch_blit onto the picture (its nearest-pixel look), or one blit to a screen of the frame's
// own size.
void BM_floor_library(benchmark::State &state) {
  if (const char *failure = start()) return state.SkipWithError(failure);
  const present_state now = present_now();
  BITMAP *wide = create_bitmap_ex(32, SCREEN_WIDTH, SCREEN_HEIGHT);
  for (auto _ : state) {
    play_frame();
    if (now.one_to_one) {
      blit(back_buffer, now.real_screen, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
      continue;
    }
    blit(back_buffer, wide, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    stretch_blit(wide, now.real_screen, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, now.picture.x,
                 now.picture.y, now.picture.w, now.picture.h);
  }
  destroy_bitmap(wide);
}
BENCHMARK(BM_floor_library)->UseRealTime()->Unit(benchmark::kMillisecond);

// In play as the game runs, paced by the retrace: the CPU of the game and of the X server.
void BM_play_paced(benchmark::State &state) {
  if (const char *failure = start()) return state.SkipWithError(failure);
  present_blit(back_buffer);
  const double own = own_cpu(), server = server_cpu();
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) {
    vsync();
    play_frame();
    present_blit(back_buffer);
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  count_cpu(state, wall, own_cpu() - own, server_cpu() - server);
}
BENCHMARK(BM_play_paced)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// The same, with the changed-rectangle floor's present in place of the game's.
void BM_floor_paced(benchmark::State &state) {
  if (const char *failure = start()) return state.SkipWithError(failure);
  const present_state now = present_now();
  changed_present floor(now);
  const double own = own_cpu(), server = server_cpu();
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) {
    vsync();
    play_frame();
    floor.show(back_buffer);
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  count_cpu(state, wall, own_cpu() - own, server_cpu() - server);
  // The game's present shows its own frame again.
  present_force();
}
BENCHMARK(BM_floor_paced)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
