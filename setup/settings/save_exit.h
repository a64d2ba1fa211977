// "Save and Exit": writes every edited setting into allegro.cfg, changing only the setup's lines.
#pragma once

// Saves the setup's settings into the file name (allegro.cfg in the program): the file read
// afresh, edited line by line and replaced atomically, never over another program's edit (see
// settings_write.h). 0, SETTINGS_UNSYNCED (saved, but the folder not synced after the rename),
// or the error; the path is then in *failed_path (static storage).
int save_settings(const char *name, const char **failed_path);

// The text for an error of save_settings.
const char *save_error_text(int error);

// The main menu's "Save and Exit": closes the menu when the file is saved (with a line on stderr
// when its folder could not be synced afterwards); otherwise shows the file and the reason in an
// alert and stays on the main menu.
int save_and_exit(void);

// The setup's exit status: 1 when the last "Save and Exit" failed, else 0.
int save_exit_status(void);
