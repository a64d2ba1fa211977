// The play state as text, so that two runs or two builds can be compared line by line.
#pragma once

#include <cstdio>

#include "play_rules.h"

// Level, tries, crossed count, the catcher, then one line per active object, each float with
// nine significant digits so that equal texts mean equal values.
void print_play_state(FILE *out, const play_state &state);
