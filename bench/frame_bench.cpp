// Cost of the setup's transition frames and of a help line redraw, at 320x200 in 8 bits.
// Run under an X server: tests/support/with_xvfb.sh 320x200x24 build/bench/frame_bench
#include <allegro.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include "app/startup.h"
#include "frame/backdrop.h"
#include "frame/dialog_stack.h"
#include "frame/help_line.h"

// One frame as the stack composes it: backdrop and banner, the help line when asked for, and the
// dialog's snapshot stretched to its place in the transition of that kind at that time.
static void transition_frame(benchmark::State &state, int kind, int time, bool with_help_line) {
  ACTIVE_DIALOG *menu = &dialog_stack[0];
  int x, y, w, h;
  transition_picture(kind, time, SCREEN_W, SCREEN_H, &x, &y, &w, &h);
  for (auto _ : state) {
    draw_backdrop(frame_buffer);
    if (with_help_line) {
      BITMAP *real_screen = screen;
      screen = frame_buffer;
      help_ticks = 1;
      help_line_proc(MSG_IDLE, nullptr, 0);
      screen = real_screen;
    }
    stretch_sprite(frame_buffer, menu->snapshot, x, y, w, h);
    benchmark::DoNotOptimize(frame_buffer->line[0][0]);
  }
}
// A dialog halfway into its closing corner.
BENCHMARK_CAPTURE(transition_frame, closing_halfway, DIALOG_CLOSING, 2048, true);
// The first frame of an entering dialog, its largest picture (1344x1224 clipped to the screen).
BENCHMARK_CAPTURE(transition_frame, entering_first, DIALOG_ENTERING, 0, false);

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
