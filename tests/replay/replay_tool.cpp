// Makes the recordings of this folder anew and writes their golden traces; also prints the trace
// of any recording. Not run by the tests: see README.md.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "play_rules.h"
#include "replay.h"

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
int next_landing_lane(void) {
  int best_lane = 0, best_steps = 1 << 30;
  for (const bouncer &b : bouncers) {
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
  int operator()(int) {
    if (int lane = next_landing_lane()) x = LANE_MOUSE_X[lane];
    return x;
  }
};

// Stands in a lane the first object does not land in until a try is lost, then plays perfectly.
struct first_miss_player {
  perfect_player perfect;
  int operator()(int step) {
    if (tries == 5) {
      int lane = next_landing_lane();
      return lane == 3 || lane == 0 ? LANE_MOUSE_X[1] : LANE_MOUSE_X[3];
    }
    return perfect(step);
  }
};

// Holds a random x for a random while, also x outside the screen and in the lane gaps.
struct random_player {
  std::mt19937_64 engine{20000};
  int x = 0, left = 0;
  int operator()(int) {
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
      "       replay_tool trace FILE   print the trace of a recording\n");
  return 2;
}
