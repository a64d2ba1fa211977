// Replacing allegro.cfg atomically and without losing another program's edit, every failure given
// back as an error number.
#pragma once

#include <string>

#include "input_file.h"

// Errors besides errno values and those of input_file.h: the edited text would not give the
// library the values written; the old text holds bytes on which the library's reader loops;
// another program changed the file whenever it was about to be replaced; another save held the
// folder's lock too long. And one that is no failure of the save: the new file is in place, but
// the folder could not be synced afterwards.
enum {
  SETTINGS_NOT_READ_BACK = INPUT_TOO_LARGE + 1,
  SETTINGS_HANGS,
  SETTINGS_KEPT_CHANGING,
  SETTINGS_LOCKED,
  SETTINGS_UNSYNCED,
};

// Makes the new text from the old one (empty for a missing file): 0, or the error.
typedef int (*settings_editor)(const std::string &old_text, std::string *new_text);

// Replaces the file name (a symbolic link stays, its final target is replaced) with what edit
// makes of its current text, so that only the editor's changes are made:
// - the folder is opened and locked first (flock on the folder, held over the whole read, edit
//   and write, so that saves of cooperating programs never interleave), and the lock is waited
//   for at most a few seconds;
// - the new text goes to a unique temporary file in the folder (mode, owner and group of the old
//   file), synced, then takes the file's place, and the folder is synced;
// - the file is replaced only while it is still the one read (same inode, size, modification time
//   and bytes, no other program holding it open for writing, none renaming another in its place
//   meanwhile); when it changed, it is read and edited again, a bounded number of times.
// 0 when saved. SETTINGS_UNSYNCED when the new file took the old one's place but the folder's sync
// failed after the rename: the save is made, only a power cut could still undo it; *sync_error
// holds the system's error. Any other error comes before the rename: the file and folder are then
// as they were, without temporary file. *path is the file that was (to be) replaced.
int save_settings_file(const char *name, settings_editor edit, std::string *path, int *sync_error);

// The text for an error of the writer: the system's, or one of the writer's own.
const char *settings_error_text(int error);
