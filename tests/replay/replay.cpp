// Replays recorded play through the game's own step and traces it from the exported state.
#include "replay.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "startup.h"
#include "support/game_fixture.h"

// Turns recorded play into a text trace and back into files. A recording is loaded as a seed plus
// one mouse x per step, and replay_trace feeds these to run_play, which steps the game and hands
// the state before and after each step to trace_step. Events are not reported by the game but
// inferred from the difference between these two states, so the same recording gives comparable
// lines.
bool load_recording(const std::string &path, recording *out, std::string *error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot open " + path;
    return false;
  }
  // Clearing keeps steps of an earlier load out of the result; after a failure further down, the
  // runs read so far stay in it.
  out->mouse_x.clear();
  bool have_seed = false;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    if (!have_seed) {
      std::string word;
      if (!(fields >> word >> out->seed) || word != "seed") {
        *error = path + ":" + std::to_string(number) + ": expected \"seed N\"";
        return false;
      }
      have_seed = true;
      continue;
    }
    long count;
    int x;
    // A count below 1 must be refused here, since the insert below would take a negative one as a
    // huge unsigned size.
    if (!(fields >> count >> x) || count < 1 || count > 10000000) {
      *error = path + ":" + std::to_string(number) + ": expected \"COUNT X\"";
      return false;
    }
    out->mouse_x.insert(out->mouse_x.end(), count, x);
  }
  if (!have_seed) *error = path + ": no seed";
  return have_seed;
}

// The comment must be a single line: only its start gets a '#', so a second line would be read
// back as the seed line.
bool save_recording(const std::string &path, const recording &rec, const std::string &comment) {
  std::ofstream out(path);
  out << "# " << comment << "\n# seed, then runs of \"steps mouse_x\"\nseed " << rec.seed << "\n";
  for (size_t i = 0; i < rec.mouse_x.size();) {
    // j stops at the first differing x, so 5 5 5 -40 is written as "3 5" and "1 -40".
    size_t j = i;
    while (j < rec.mouse_x.size() && rec.mouse_x[j] == rec.mouse_x[i]) ++j;
    out << (j - i) << " " << rec.mouse_x[i] << "\n";
    i = j;
  }
  return static_cast<bool>(out);
}

namespace {

// Slots are listed by their records; a record that leaves the screen on the right was past
// x = 810 + half_w just before, so its last position tells a crossing from a loss.
std::string describe(int step, const char *what, int slot, const bouncer &b) {
  char line[96];
  std::snprintf(line, sizeof line, "%d %s slot %d x %.1f", step, what, slot, b.x);
  return line;
}

void trace_step(int step, const play_state &before, const play_state &after,
                std::vector<std::string> *trace) {
  int crossings = 0, losses = 0;
  for (int s = 0; s < BOUNCER_COUNT; ++s) {
    const bouncer &was = before.bouncers[s], &now = after.bouncers[s];
    if (!was.active && now.active) {
      char line[64];
      std::snprintf(line, sizeof line, "%d launch slot %d vx %.1f", step, s, now.vx);
      trace->push_back(line);
    } else if (was.active && !now.active) {
      // With half_w 10 the limit is 820: a last x of 821 counts as a crossing, 820 as a loss.
      const bool crossed = was.x > 810.0 + was.half_w;
      (crossed ? crossings : losses)++;
      trace->push_back(describe(step, crossed ? "cross" : "loss", s, was));
    } else if (was.active && now.vy < was.vy) {
      // Gravity only ever adds to vy; a smaller one means the record was sent up again.
      trace->push_back(describe(step, was.x > 700.0f ? "bounce" : "catch", s, was));
    }
  }
  // The events inferred from the slots are checked against the game's own counters, so a wrong
  // guess shows up in the trace.
  if (after.crossed_count - before.crossed_count != crossings ||
      before.tries - after.tries != losses)
    trace->push_back(std::to_string(step) + " counters disagree: crossed " +
                     std::to_string(after.crossed_count) + " tries " + std::to_string(after.tries));
  if (after.level != before.level)
    trace->push_back(std::to_string(step) + " level " + std::to_string(after.level));
  if (after.tries != before.tries)
    trace->push_back(std::to_string(step) + " tries " + std::to_string(after.tries));
}

}  // namespace

std::vector<std::string> run_play(uint64_t seed, int steps, const mouse_chooser &choose,
                                  std::vector<int> *used) {
  if (start_game_without_screen() != 0) std::abort();
  play_state play{};
  seed_random(&play, seed);
  begin_game(&play);
  std::vector<std::string> trace;
  for (int step = 1; step <= steps; ++step) {
    const int x = choose(step, play);
    if (used) used->push_back(x);
    // game_step changes play in place, so the comparison needs a full copy taken first.
    const play_state before = play;
    game_step(&play, x);
    // Traced before a new game begins, or the reset of the state would be taken for events of this
    // step.
    trace_step(step, before, play, &trace);
    if (play.tries < 1) {
      trace.push_back(std::to_string(step) + " game over");
      begin_game(&play);
    }
  }
  return trace;
}

std::vector<std::string> replay_trace(const recording &rec) {
  // Steps count from 1, so step 1 reads mouse_x[0]; the step total is the vector's size, which
  // keeps the index in range.
  return run_play(rec.seed, static_cast<int>(rec.mouse_x.size()),
                  [&rec](int step, const play_state &) { return rec.mouse_x[step - 1]; });
}
