// The present at the size of the screen it runs on, in play: the game's whole frame (a step, the
// frame composed, presented) against its floor, the same step and frame with only the scale and
// the copy to the X screen, by the same calls. Paced by the retrace as the game is, the CPU of the
// game and of the X server, beside today's 800x600 screen copied as it is.
// Run under an X server of each size of the table: bench/present.sh (see bench/CMakeLists.txt).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bitmap_font.h"
#include "game_loop.h"
#include "play_rules.h"
#include "present/display_choice.h"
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

double server_cpu(void) {
  static const int pid = server_pid();
  if (!pid) return 0;
  FILE *f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (!f) return 0;
  char text[1024] = "";
  const size_t n = std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  text[n] = 0;
  const char *p = std::strrchr(text, ')');  // the fields after the command's name
  unsigned long utime = 0, stime = 0;
  if (!p || std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime,
                        &stime) != 2)
    return 0;
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A player that keeps the catcher under the object lowest over the field, so that play goes on
// with objects in flight instead of ending.
int follow_lowest(void) {
  const bouncer *lowest = nullptr;
  for (const bouncer &b : session.play.bouncers)
    if (b.active && b.x < 700 && (!lowest || b.y > lowest->y)) lowest = &b;
  return lowest ? static_cast<int>(lowest->x) : 400;
}

// The game started as it starts, in play, on the full screen of this X server, a minute into a
// game so that objects are in flight.
const char *start(void) {
  static const char *failure = nullptr;
  static bool started = false;
  if (started) return failure;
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

// The frame scaled onto a 32-bit picture of the present's size and copied to the X screen, by the
// calls the present makes, without the present around them.
struct scaled_picture {
  explicit scaled_picture(const present_state &present) : now(present) {
    plan_scale(&plan, now.look, SCREEN_WIDTH, SCREEN_HEIGHT, now.picture.w, now.picture.h);
    fill_colour_table(16, &colours);
    canvas = create_bitmap_ex(32, now.picture.w, now.picture.h);
  }
  ~scaled_picture() { destroy_bitmap(canvas); }
  scaled_picture(const scaled_picture &) = delete;
  scaled_picture &operator=(const scaled_picture &) = delete;

  void scale() { scale_frame(back_buffer, colours.data(), &plan, canvas, nullptr, &first, &last); }
  void copy() const {
    blit(canvas, now.real_screen, 0, 0, now.picture.x, now.picture.y, now.picture.w, now.picture.h);
  }

  const present_state &now;
  scale_plan plan;
  std::vector<uint32_t> colours;
  BITMAP *canvas;
  int first = 0, last = 0;
};

// The floor: the same step and frame, then only the scale onto a picture of the same size and
// its copy to the X screen, by the calls the present makes.
void BM_floor(benchmark::State &state) {
  if (const char *failure = start()) return state.SkipWithError(failure);
  const present_state now = present_now();
  if (now.one_to_one) {
    for (auto _ : state) {
      play_frame();
      blit(back_buffer, now.real_screen, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    }
    return;
  }
  scaled_picture picture(now);
  for (auto _ : state) {
    play_frame();
    picture.scale();
    picture.copy();
  }
}
BENCHMARK(BM_floor)->UseRealTime()->Unit(benchmark::kMillisecond);

// The floor's two parts apart: the scale alone, and the copy of the scaled picture alone.
void floor_part(benchmark::State &state, bool scale) {
  if (const char *failure = start()) return state.SkipWithError(failure);
  const present_state now = present_now();
  if (now.one_to_one) return state.SkipWithError("the screen is the frame's size: no scale");
  scaled_picture picture(now);
  play_frame();
  picture.scale();
  for (auto _ : state) {
    if (scale)
      picture.scale();
    else
      picture.copy();
  }
}
BENCHMARK_CAPTURE(floor_part, scale, true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(floor_part, copy, false)->UseRealTime()->Unit(benchmark::kMillisecond);

// In play as the game runs, paced by the retrace: the CPU of the game and of the X server.
void BM_play_paced(benchmark::State &state) {
  if (const char *failure = start()) return state.SkipWithError(failure);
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

// Today's: an 800x600 screen in 16 bits, the frame copied to it as it is, paced the same way.
void BM_today_paced(benchmark::State &state) {
  if (const char *failure = start()) return state.SkipWithError(failure);
  present_stop();
  set_color_depth(16);
  if (set_gfx_mode(GFX_AUTODETECT_FULLSCREEN, SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0) != 0)
    return state.SkipWithError("no 800x600 screen in 16 bits");
  const double own = own_cpu(), server = server_cpu();
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) {
    vsync();
    play_frame();
    blit(back_buffer, screen, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  count_cpu(state, wall, own_cpu() - own, server_cpu() - server);
}
BENCHMARK(BM_today_paced)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
