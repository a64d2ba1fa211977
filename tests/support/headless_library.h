// The library started without any display: memory bitmaps, packfiles, settings and datafiles only.
#pragma once

#include <string>

// Starts the library with its system driver SYSTEM_NONE, once per process, and sets the colour
// depth of bitmaps made from then on. Returns 0 when the library runs, as install_allegro does.
// (Without a display the library's install functions crash: this is the one start a test without
// X may use.)
int start_library_without_display(int colour_depth);

// Makes a scratch folder (see scratch_folder.h) the working folder and HOME, then starts the
// library as above, so that its settings and resource searches find only what the caller puts
// there. Returns the folder, empty when any step failed; the caller removes it.
std::string start_library_in_scratch_folder(const char *name, int colour_depth);
