// The floor of the whole-program benchmark: as many 800x600 frames as a --timedemo run presented,
// each a bare copy of a memory bitmap to the game's full-screen 16-bit screen, no retrace wait.
// Run under an X server: present_floor_bench [FRAMES] [benchmark options] (1000 frames by default).
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr long DEFAULT_FRAMES = 1000;

BITMAP *frame;

// The game's mode, set by the same calls; the frame holds a picture, so the copy is not of zeros.
bool start_screen(void) {
  if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0) return false;
  set_color_depth(16);
  if (set_gfx_mode(GFX_AUTODETECT_FULLSCREEN, 800, 600, 0, 0) < 0) {
    set_color_depth(15);
    if (set_gfx_mode(GFX_AUTODETECT_FULLSCREEN, 800, 600, 0, 0) < 0) return false;
  }
  frame = create_bitmap(800, 600);
  for (int y = 0; y < 600; ++y) hline(frame, 0, y, 799, makecol(y % 256, (y * 3) % 256, 128));
  return frame != nullptr;
}

void BM_present_floor(benchmark::State &state) {
  for (auto _ : state) blit(frame, screen, 0, 0, 0, 0, 800, 600);
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

int main(int argc, char **argv) {
  // The frame count comes first when given; the rest are the benchmark library's options.
  char *end = nullptr;
  const long given = argc > 1 ? std::strtol(argv[1], &end, 10) : 0;
  const bool counted = argc > 1 && end != argv[1] && *end == '\0';
  if (counted && given < 1) {
    std::fprintf(stderr, "usage: present_floor_bench [FRAMES] [benchmark options]\n");
    return 2;
  }
  if (!start_screen()) {
    std::fprintf(stderr, "present_floor_bench: no 800x600 screen (is DISPLAY set?)\n");
    return 1;
  }
  benchmark::RegisterBenchmark("BM_present_floor", BM_present_floor)
      ->Iterations(counted ? given : DEFAULT_FRAMES)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  if (counted) {
    argv[1] = argv[0];
    ++argv;
    --argc;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
