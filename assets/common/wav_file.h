// Writes the library's samples as PCM WAV files, which the library reads but cannot write itself.
#pragma once

#include <allegro.h>

// In the form of the library's sample savers (register_sample_file_type): 8-bit samples as they
// are, 16-bit ones signed, little-endian, stereo ones interleaved. 0, or -1 on failure.
int save_wav(const char *path, SAMPLE *spl);
