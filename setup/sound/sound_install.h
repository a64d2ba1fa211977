// Sound installed from the working configuration, with an alert that explains a failure.
#pragma once

// 0 when sound is installed from the working configuration; all bits set after the alert.
int install_sound_or_explain(const char *first_line);
