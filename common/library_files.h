// The files the library opens by name as it starts and plays (allegro.cfg, the language texts,
// the MIDI patch set), handed to it as the very bytes the program checked.
#pragma once

// Before the library starts: finds the settings file the library would read (the first of
// allegro.cfg in the executable's folder and in $ALLEGRO, ~/allegro.cfg, ~/.allegrorc,
// /etc/allegro.cfg, /etc/allegrorc that is not a folder), reads and checks it once, without
// blocking, and makes the library read that copy (a memory file under /proc/self/fd), never the
// name again. Then finds, in the library's own search order (the executable's folder, $ALLEGRO,
// the home folder, /etc, /usr/share/allegro, /usr/local/share/allegro), the language texts for
// the settings' language (LANGtext.cfg, language.dat) and the patch set (patches.dat, default.cfg,
// midi/default.cfg), each read once without blocking, and copies them into a private folder that
// the library searches first, so that it never looks further: the texts always as LANGtext.cfg
// (see load_library_texts), the first regular file of each patch name as it is, a patch map with
// each patch it names checked and named by a link to the very file open. The folder is removed at
// exit. A FIFO, device or socket in any of those places or as a patch of a map, a settings file
// past the cap or one on which the library's reader would hang, is named on stderr as
// "program: path: ..."; 1 then, else 0.
int hand_over_library_files(const char *program);

// Once the library runs: when the texts of the settings' language are an object of language.dat,
// loads them from the copy checked (the library searches its copies first, and at its start found
// empty texts there).
void load_library_texts(void);

// While the library runs, before it reloads its texts for another language: gives it that
// language's texts the same way. 0, or 1 after a line on stderr naming a file that is no regular
// file.
int hand_over_language_files(const char *program, const char *language);

// Whether the library's resource search sees the copies (it does from hand_over_library_files
// on). A program that reads one of those files itself, to show what is on disk now, looks past
// them.
void show_library_copies(bool shown);

// Before the library installs sound: when the working configuration names a patch set ([sound]
// patches), reads and checks it (a regular file within the cap, and so each patch of a patch
// map), copies it into the private folder and points the configuration's value at the copy,
// which the library reads whenever music needs patches. A patch set that fails is named in one
// line on stderr, and the value then names nothing: the library finds no patch set. The file
// holding the settings is never touched.
void hand_over_named_patches(const char *program);

// Once sound is removed: gives the working configuration back the value it named, unless it was
// changed meanwhile.
void restore_named_patches(void);
