// The harnesses' start: the library without a system driver, in a scratch folder that is also HOME.
#pragma once

#include <allegro.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

// Makes a folder from the mkdtemp pattern and works in it, with HOME naming it so that the
// library's settings and resource searches find only what the harness writes; then starts the
// library. Aborts on any failure: a harness without its folder would test nothing.
inline void start_library_in_scratch_folder(char *pattern) {
  if (!mkdtemp(pattern) || chdir(pattern) != 0) std::abort();
  setenv("HOME", pattern, 1);
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) std::abort();
}
