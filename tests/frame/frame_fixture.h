// Shared start of the frame tests: the setup started for real in a fresh folder of its own.
#pragma once
#include <allegro.h>

#include <string>

// Makes a scratch folder, makes it the working and home folder, and runs the setup's start-up
// there (the main menu then waits in its entry transition). Returns the folder, removed at exit.
std::string start_setup_in_temp_folder(void);

// Pushes retrace_count past the end of the top dialog's transition and runs one frame.
void finish_transition(void);
