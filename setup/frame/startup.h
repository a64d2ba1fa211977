// Start-up, main loop and teardown of the setup utility, and the settings buffers it owns.
#pragma once

extern char keyboard_setting[256];
extern char language_setting[256];
extern char back_text[256];

// Library, screen, look, settings and main menu; 0 on success, 1 when the library or the
// graphics mode cannot be started (the message has then been shown).
int setup_start(void);
// Runs the dialog stack until the last dialog has closed.
void setup_run(void);
// Releases what the start-up and the pages made.
void setup_teardown(void);

// Reads the edited settings from allegro.cfg, then leaves the library working on a configuration
// in memory that holds only the sound section (part of the start-up; tests call it again).
void load_settings(void);
// Leaves the program cleanly with exit status 1 when a bitmap or dialog player cannot be made;
// the message's second line says what it was for (ASCII).
[[noreturn]] void stop_for_memory(const char *ascii_purpose);
