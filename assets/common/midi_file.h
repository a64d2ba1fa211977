// Standard MIDI Files: the variable-length numbers of track events and the file around the tracks.
#pragma once

#include <cstdint>
#include <vector>

// Appends v (below 2^28) as a variable-length quantity: seven bits a byte, most significant first.
void put_varlen(std::vector<uint8_t> &out, unsigned long v);

// Writes a format 1 file (simultaneous tracks) of the given tracks' event bytes, each of them
// ending with its end-of-track event; division is in ticks per quarter note. 0 or -1 on failure.
int write_midi_file(const char *path, int division,
                    const std::vector<std::vector<uint8_t>> &tracks);
