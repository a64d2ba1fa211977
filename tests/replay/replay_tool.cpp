// Makes the recordings of this folder anew and writes their golden traces; also prints the trace
// of any recording. Not run by the tests: see README.md.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "demo_format.h"
#include "play_rules.h"
#include "play_state_dump.h"
#include "replay.h"
#include "support/game_fixture.h"
#include "version.h"

namespace {

// The mouse x that puts the catcher in a lane: the middle of lanes 1, 2 and 3.
const int LANE_MOUSE_X[4] = {0, 160, 410, 650};

int lane_of(double x, int previous) {
  if (x >= 0 && x <= 314) return 1;
  if (x >= 315 && x <= 504) return 2;
  if (x >= 505 && x <= 800) return 3;
  return previous;
}

// The lane in which the next object that needs the player's catcher will land, or 0 when none
// will. Each record is moved forward on a copy the way a step moves it, until its landing.
int next_landing_lane(const play_state &state) {
  int best_lane = 0, best_steps = 1 << 30;
  for (const bouncer &b : state.bouncers) {
    if (!b.active) continue;
    float x = b.x, y = b.y, vy = b.vy;
    int lane = b.lane;
    for (int k = 0; k < 400 && x <= 810.0 + b.half_w; ++k) {
      lane = lane_of(x, lane);
      if (y > 510.0f && y < 520.0f) {
        if (x <= 700.0f && k < best_steps) best_steps = k, best_lane = lane;
        break;
      }
      x = static_cast<float>(static_cast<double>(x) + b.vx);
      y = static_cast<float>(static_cast<double>(y) + vy);
      vy = static_cast<float>(vy + 0.1);
    }
  }
  return best_lane;
}

// Follows the lane of the next object to land; stays put while nothing is coming down.
struct perfect_player {
  int x = LANE_MOUSE_X[1];
  int operator()(int, const play_state &state) {
    if (int lane = next_landing_lane(state)) x = LANE_MOUSE_X[lane];
    return x;
  }
};

// Stands in a lane the first object does not land in until a try is lost, then plays perfectly.
struct first_miss_player {
  perfect_player perfect;
  int operator()(int step, const play_state &state) {
    if (state.tries == 5) {
      int lane = next_landing_lane(state);
      return lane == 3 || lane == 0 ? LANE_MOUSE_X[1] : LANE_MOUSE_X[3];
    }
    return perfect(step, state);
  }
};

// Holds a random x for a random while, also x outside the screen and in the lane gaps.
struct random_player {
  std::mt19937_64 engine{20000};
  int x = 0, left = 0;
  int operator()(int, const play_state &) {
    if (left-- <= 0) {
      x = std::uniform_int_distribution<int>(-40, 840)(engine);
      left = std::uniform_int_distribution<int>(1, 90)(engine);
    }
    return x;
  }
};

bool write_lines(const std::string &path, const std::vector<std::string> &lines) {
  std::ofstream out(path);
  for (const std::string &line : lines) out << line << "\n";
  return static_cast<bool>(out);
}

// Records a run with the player, then writes the golden trace by replaying the saved file, so
// that the golden file is exactly what the test will compute from the recording.
template <class player>
bool record(const std::string &dir, const char *name, uint64_t seed, int steps, player p,
            const char *comment) {
  recording rec{seed, {}};
  run_play(seed, steps, p, &rec.mouse_x);
  const std::string base = dir + "/" + name;
  recording saved;
  std::string error;
  if (!save_recording(base + ".rec", rec, comment) ||
      !load_recording(base + ".rec", &saved, &error)) {
    std::fprintf(stderr, "replay_tool: %s: %s\n", base.c_str(), error.c_str());
    return false;
  }
  const std::vector<std::string> trace = replay_trace(saved);
  std::printf("%s: %d steps, %zu trace lines\n", name, steps, trace.size());
  return write_lines(base + ".trace", trace);
}

demo converted;

// A demo of the mouse x that `choose` gives for each of `steps` steps, played through the rules
// as run_play plays it: P at the start and again as soon as the tries are used up. Writes
// BASE.demo and the state the rules end in, as --dump-state prints it, into BASE.state.
bool write_demo(const std::string &base, uint64_t seed, int steps, const mouse_chooser &choose) {
  if (start_game_without_screen() != 0) return false;
  play_state play{};
  seed_random(&play, seed);
  begin_game(&play);
  converted.seed = seed;
  std::snprintf(converted.program, sizeof converted.program, "vell %s", VELL_VERSION);
  converted.entry_count = 0;
  converted.total_steps = 0;
  bool ok = add_demo_key(&converted, DEMO_KEY_P) == 0;
  for (int step = 1; step <= steps && ok; ++step) {
    const int x = choose(step, play);
    game_step(&play, x);
    ok = add_demo_steps(&converted, x, 1) == 0;
    if (play.tries < 1) {
      begin_game(&play);
      ok = ok && add_demo_key(&converted, DEMO_KEY_P) == 0;
    }
  }
  char error[DEMO_ERROR_SIZE] = "the demo is full";
  if (!ok || save_demo((base + ".demo").c_str(), converted, error, sizeof error) != 0) {
    std::fprintf(stderr, "replay_tool: %s.demo: %s\n", base.c_str(), error);
    return false;
  }
  FILE *state = std::fopen((base + ".state").c_str(), "w");
  if (!state) return false;
  print_play_state(state, play);
  const bool written = std::fclose(state) == 0;
  std::printf("%s.demo: %d steps, %d lines\n", base.c_str(), steps, converted.entry_count);
  return written;
}

// The recordings of the folder as demos, and the 20,000-step game of a perfect player that the
// whole-program benchmark times.
bool write_demos(const std::string &dir) {
  bool ok = true;
  for (const char *name : {"perfect", "first_miss", "random"}) {
    recording rec;
    std::string error;
    const std::string base = dir + "/" + name;
    if (!load_recording(base + ".rec", &rec, &error)) {
      std::fprintf(stderr, "replay_tool: %s\n", error.c_str());
      ok = false;
      continue;
    }
    ok = write_demo(base, rec.seed, static_cast<int>(rec.mouse_x.size()),
                    [&rec](int step, const play_state &) { return rec.mouse_x[step - 1]; }) &&
         ok;
  }
  return write_demo(dir + "/marathon", 20261222, 20000, perfect_player{}) && ok;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 3 && std::strcmp(argv[1], "record") == 0) {
    const std::string dir = argv[2];
    bool ok = record(dir, "perfect", 20261221, 6000, perfect_player{},
                     "a perfect player: the catcher follows the lane of the next object to land");
    ok = record(dir, "first_miss", 7, 1500, first_miss_player{},
                "misses the first landing, then plays perfectly") &&
         ok;
    ok =
        record(dir, "random", 99, 20000, random_player{},
               "random mouse positions held for random times, off screen and lane gaps included") &&
        ok;
    return ok ? 0 : 1;
  }
  if (argc == 3 && std::strcmp(argv[1], "demos") == 0) return write_demos(argv[2]) ? 0 : 1;
  if (argc == 3 && std::strcmp(argv[1], "trace") == 0) {
    recording rec;
    std::string error;
    if (!load_recording(argv[2], &rec, &error)) {
      std::fprintf(stderr, "replay_tool: %s\n", error.c_str());
      return 1;
    }
    for (const std::string &line : replay_trace(rec)) std::printf("%s\n", line.c_str());
    return 0;
  }
  std::fprintf(
      stderr,
      "usage: replay_tool record DIR   make the three recordings and golden traces in DIR\n"
      "       replay_tool demos DIR    make the demos of the recordings in DIR and their final\n"
      "                                states, and the 20,000-step marathon demo\n"
      "       replay_tool trace FILE   print the trace of a recording\n");
  return 2;
}
