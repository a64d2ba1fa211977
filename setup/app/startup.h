// Start-up, main loop and teardown of the setup utility.
#pragma once

// Library, screen, look, settings and main menu; 0 on success, 1 when the library or the
// graphics mode cannot be started (the message has then been shown).
int setup_start(void);
// Runs the dialog stack until the last dialog has closed.
void setup_run(void);
// Releases what the start-up and the pages made.
void setup_teardown(void);
