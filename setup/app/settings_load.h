// The setup's start-up read of allegro.cfg.
#pragma once

// Reads the edited settings from allegro.cfg (every row of the settings table), then leaves the
// library working on a configuration in memory that holds only the sound section (part of the
// start-up; tests call it again). A file that cannot be read loads as empty; one that changed
// since the start-up check into a file the library cannot read safely is said on stderr and
// loads as empty too.
void load_settings(void);
