// The check, made before the library starts, of the resource files it opens by itself.
#pragma once

// The library opens language.dat while it starts (for a language other than English), from the
// first of the folders it searches that holds one: the executable's folder, $ALLEGRO, $HOME, /etc,
// /usr/share/allegro and /usr/local/share/allegro. A FIFO, device or socket there would hold its
// start for ever. Each such name is reported on stderr as "program: path: ..."; 1 when any is
// found, else 0.
int check_startup_resources(const char *program);
