// The three timed screens shown before the datafile is loaded.
#pragma once

void show_logo_screen(void);
void show_compiler_credits(void);
void show_library_credits(void);
