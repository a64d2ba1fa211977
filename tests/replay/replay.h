// Recorded runs of play (the seed and the mouse x of every step), their replay through the play
// rules, and the trace of what happened at which step.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "play_rules.h"

struct recording {
  uint64_t seed;
  std::vector<int> mouse_x;  // one entry per step
};

// Text form: a "seed N" line, then one "COUNT X" line per run of steps with the same mouse x.
// Lines starting with '#' are comments. False, with a reason, when the file is unreadable.
bool load_recording(const std::string &path, recording *out, std::string *error);
bool save_recording(const std::string &path, const recording &rec, const std::string &comment);

// Chooses the mouse x for the step about to run (1-based), from the state as it is before it.
using mouse_chooser = std::function<int(int step, const play_state &state)>;

// Starts a game in a fresh state with the generator seeded, then runs `steps` steps of play, each
// given the mouse x of the chooser. When the tries are used up the game is over, and a new game
// starts at once, as a player pressing P would. Returns the trace: one line per launch, bounce,
// loss, crossing and change of level or tries, each with its step, all read from the play state
// between steps. Every mouse x used is appended to `used` when it is given.
std::vector<std::string> run_play(uint64_t seed, int steps, const mouse_chooser &choose,
                                  std::vector<int> *used = nullptr);

std::vector<std::string> replay_trace(const recording &rec);
