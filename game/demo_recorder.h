// Recording a played session into a demo: the seed, the catcher's x in every step and the keys
// that started, paused and ended games.
#pragma once

#include <cstdint>

#include "game_loop.h"

// Takes over the loop's hooks given, which see every step's input; path is kept for the end.
void start_demo_recording(const char *path, uint64_t seed, const char *program, loop_hooks *hooks);
// Writes the demo atomically and tells on stderr what was recorded and the state it ended in
// (end), or why it could not be written. Returns 0, or -1 when nothing was written.
int finish_demo_recording(const play_state &end);
