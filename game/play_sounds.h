// The sounds of play: what happened in a step, heard.
#pragma once

#include "play_rules.h"

// Plays the sample of each event in its order; a crossing of the right edge is silent.
void play_event_sounds(const play_events &events);
