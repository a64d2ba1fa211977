// The check, made before the library starts, of the settings files it would read.
#pragma once

#include <cstddef>

// 0 when the file is missing, unreadable or safe to read; 1 when the library's reader would
// never return on it: a byte sequence on which it loops (line in *line) or a name that is no
// regular file, folder or empty device: a FIFO, on which opening blocks, or a device whose
// reading blocks or never ends (*line is then 0).
int check_settings_file(const char *path, int *line);

// Checks allegro.cfg in the executable's folder and in $ALLEGRO, ~/allegro.cfg, ~/.allegrorc,
// /etc/allegro.cfg, /etc/allegrorc, and extra_path when not null. Each bad file is reported on
// stderr as "program: path: line N: ..."; 1 when any is bad, else 0.
int check_startup_settings(const char *program, const char *extra_path);
