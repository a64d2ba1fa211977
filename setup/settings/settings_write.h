// Reading and atomically replacing allegro.cfg, every failure given back as an error number.
#pragma once

#include <sys/types.h>

#include <string>

// Not errno values: the name is a FIFO, device or socket; the edited text would not give the
// library the values written.
enum { SETTINGS_NOT_REGULAR = -1, SETTINGS_NOT_READ_BACK = -2 };

// The file that a save replaces: the name itself, or the final target of a symbolic link.
struct settings_target {
  std::string path;
  mode_t mode;  // permission bits to keep (from the umask for a new file)
  uid_t owner;  // owner and group to keep where the user may give them
  gid_t group;
  bool exists;
};

// Resolves name, reads its bytes and checks that it can be replaced. 0, or the error: a missing
// file is no error (empty text); a dangling link, a folder or any name that is no regular file
// is, and nothing is ever opened in a way that blocks.
int read_settings_target(const char *name, settings_target *target, std::string *text);

// Writes text to a temporary file in the target's folder, syncs it, renames it over the target
// and syncs the folder. 0, or the error; on an error the target is untouched and the temporary
// file is gone.
int replace_settings_file(const settings_target &target, const std::string &text);

// The system's text for an error of the two functions above.
const char *settings_error_text(int error);
