// The three timed screens shown before the datafile is loaded.
#pragma once

// Largest intro file read: a logo far beyond the screen's 800x600 at 32 bits, or minutes of
// animation, fit well below it.
inline constexpr long long INTRO_FILE_CAP = 64LL << 20;

// Each returns after its fixed time, or at once when a key or mouse button is pressed while it is
// shown or the window is asked to close.
void show_logo_screen(void);
void show_compiler_credits(void);
void show_library_credits(void);
