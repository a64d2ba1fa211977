// The player's sound controls: M mutes and unmutes the music and sounds, 9 and 0 turn the volume
// down and up in steps, through the library's own volume; the choice is kept in the game's
// settings file and shown in a short note.
#pragma once

// Sets the library's volume from the run's settings (after install_sound).
void apply_sound_settings(void);
// Reads the three keys (a press acts once; with Ctrl or Alt held they are left to other uses),
// changes, applies and saves the settings and shows the note. Call once a frame after polling.
void handle_sound_keys(void);
