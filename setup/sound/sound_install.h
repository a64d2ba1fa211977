// Sound installed from the working configuration, with an alert that explains a failure.
#pragma once

// 0 when sound is installed from the working configuration, its patch set handed to the library
// as the file checked; all bits set after the alert.
int install_sound_or_explain(const char *first_line);
// Removes sound and gives the working configuration back the patch set it named.
void remove_installed_sound(void);
