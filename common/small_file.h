// The programs' own small files (the display choice, the best result): read without following a
// link, written under the folder's lock and replaced atomically.
#pragma once

#include <sys/types.h>

#include <string>

// The monotonic clock in milliseconds, on which lock waits and retries are measured.
long now_ms(void);

// Reads path whole without following a symbolic link in its place (a link there is no file these
// programs made) and without blocking, at most SMALL_FILE_CAP bytes: 0, ENOENT for a missing
// file, or another error of input_file.h.
int read_small_file(const char *path, std::string *bytes);

// Makes the missing folders of path's folder, private to the user (0700), as configuration and
// state folders are; opens that folder and takes its lock (flock), trying for at most wait_ms
// (0: one try). Under the lock, removes the temporaries of path that writers killed while writing
// left behind: every writer holds the lock while its temporary exists. The folder's descriptor
// (closing it lets the lock go), or minus the error: -EWOULDBLOCK when another process held the
// lock the whole time.
int lock_small_file(const char *path, long wait_ms);

// Removes the entries of the folder open as folder_fd that is_leftover names for base: the
// temporaries of base that killed writers left. Called under the folder's lock, which every writer
// holds while its temporary exists.
void remove_leftover_files(int folder_fd,
                           bool (*is_leftover)(const char *entry, const std::string &base),
                           const std::string &base);

// Writes text to a hidden temporary beside path (".NAME.XXXXXX"), gives it mode, less the umask,
// syncs it, renames it over path (a symbolic link there is replaced, not followed) and syncs
// folder_fd, path's locked folder. 0 when the new file is in place: *sync_error is then 0, or the
// error of the folder's sync (the file is there, but a power cut could still bring back the old
// one). Otherwise the error, with path as it was and no temporary left.
int replace_small_file(const char *path, int folder_fd, const std::string &text, mode_t mode,
                       int *sync_error);

// The one line, after "program: ", that tells that path was written but its folder not synced.
std::string unsynced_text(const char *path, int sync_error);
