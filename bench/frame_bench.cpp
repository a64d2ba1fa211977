// Cost of the setup's transition frames and of a help line redraw, at 320x200 in 8 bits.
// Run under an X server: tests/support/with_xvfb.sh 320x200x24 build/bench/frame_bench
#include <allegro.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include "frame/backdrop.h"
#include "frame/dialog_stack.h"
#include "frame/help_line.h"
#include "frame/startup.h"

// One frame as the stack composes it: backdrop and banner, the help line, the stretched
// snapshot of a dialog halfway into its closing corner.
static void BM_TransitionFrame(benchmark::State &state) {
  ACTIVE_DIALOG *menu = &dialog_stack[0];
  int x, y, w, h;
  transition_picture(DIALOG_CLOSING, 2048, SCREEN_W, SCREEN_H, &x, &y, &w, &h);
  for (auto _ : state) {
    draw_backdrop(frame_buffer);
    BITMAP *real_screen = screen;
    screen = frame_buffer;
    help_ticks = 1;
    help_line_proc(MSG_IDLE, nullptr, 0);
    screen = real_screen;
    stretch_sprite(frame_buffer, menu->snapshot, x, y, w, h);
    benchmark::DoNotOptimize(frame_buffer->line[0][0]);
  }
}
BENCHMARK(BM_TransitionFrame);

// The same frame at the largest size of the entering picture (1344x1224 clipped to the screen).
static void BM_EnteringFrame(benchmark::State &state) {
  ACTIVE_DIALOG *menu = &dialog_stack[0];
  int x, y, w, h;
  transition_picture(DIALOG_ENTERING, 0, SCREEN_W, SCREEN_H, &x, &y, &w, &h);
  for (auto _ : state) {
    draw_backdrop(frame_buffer);
    stretch_sprite(frame_buffer, menu->snapshot, x, y, w, h);
    benchmark::DoNotOptimize(frame_buffer->line[0][0]);
  }
}
BENCHMARK(BM_EnteringFrame);

// For scale: a bare copy of the frame buffer to a bitmap of the same size.
static void BM_BareBlit(benchmark::State &state) {
  BITMAP *target = create_bitmap(SCREEN_W, SCREEN_H);
  for (auto _ : state) {
    blit(frame_buffer, target, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
    benchmark::DoNotOptimize(target->line[0][0]);
  }
  destroy_bitmap(target);
}
BENCHMARK(BM_BareBlit);

// One help line step and redraw of its 42 characters.
static void BM_HelpLineRedraw(benchmark::State &state) {
  static const char text[] = "Exit from the program, saving the current settings into the file";
  help_text = text;
  BITMAP *real_screen = screen;
  screen = frame_buffer;
  for (auto _ : state) {
    help_ticks = 1;
    help_line_proc(MSG_IDLE, nullptr, 0);
  }
  screen = real_screen;
}
BENCHMARK(BM_HelpLineRedraw);

int main(int argc, char **argv) {
  char folder[] = "/tmp/frame-bench-XXXXXX";
  if (!mkdtemp(folder) || chdir(folder) != 0) return 1;
  setenv("HOME", folder, 1);
  if (setup_start() != 0) return 1;
  remove_int(help_tick);  // the benchmarks hand out the ticks
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  rmdir(folder);
  return 0;
}
