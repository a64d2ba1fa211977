// Checks the structure of a datafile on disk before the library loads it.
#pragma once

// True when the file at path is a datafile of the library's format (plain or globally packed)
// whose object headers, properties and data chunks all lie within its data, and whose first
// count objects have the given types in order. The library's loader trusts every declared size
// and crashes on a file cut short, so the game asks this first.
bool datafile_fits(const char *path, const int *types, int count);
