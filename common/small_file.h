// The programs' own small files (the display choice, the best result), replaced atomically.
#pragma once

#include <sys/types.h>

#include <string>

// Makes every missing folder of path's folder, private to the user (0700), as configuration and
// state folders are. 0, or an errno value.
int make_private_folders(const char *path);
// Opens path's folder, for its lock and for the sync after a rename. A descriptor, or -1 (errno).
int open_parent_folder(const char *path);
// Writes text to a hidden temporary beside path (".NAME.XXXXXX"), gives it mode, less the umask,
// syncs it, renames it over path and syncs folder_fd, path's folder. 0, or an errno value, with
// path as it was unless only the folder's sync failed.
int replace_small_file(const char *path, int folder_fd, const std::string &text, mode_t mode);
