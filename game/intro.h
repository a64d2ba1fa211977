// The three timed screens shown before the datafile is loaded.
#pragma once

// Largest intro file read: a logo far beyond the screen's 800x600 at 32 bits, or minutes of
// animation, fit well below it.
inline constexpr long long INTRO_FILE_CAP = 64LL << 20;

void show_logo_screen(void);
void show_compiler_credits(void);
void show_library_credits(void);
