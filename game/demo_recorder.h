// Recording a played session into a demo: the seed, the catcher's x in every step and the keys
// that started, paused and ended games.
#pragma once

#include <cstdint>

// Takes over the loop's hooks, which see every step's input; path is kept for the end.
void start_demo_recording(const char *path, uint64_t seed, const char *program);
// Writes the demo atomically and tells on stderr what was recorded and the state it ended in, or
// why it could not be written. Returns 0, or -1 when nothing was written.
int finish_demo_recording(void);
