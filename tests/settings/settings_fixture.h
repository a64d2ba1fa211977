// Shared set-up of the settings tests that run the setup's own save as a program of its own
// (settings_save_tool, named by the test program's one argument), as other processes would.
#pragma once

#include <sys/types.h>

#include <string>

// Starts the save in the folder, over its allegro.cfg with the keyboard edited to `keyboard`;
// returns the child.
pid_t start_save(const std::string &folder, const char *keyboard = "uk");
// The child's exit status once it has ended, or 128 + the signal that ended it.
int exit_status(pid_t child);
