// Identifier codes of datasets: fresh codes and codes derived from a
// file's path (so reopening the same file gives the same code).
#pragma once

#include "dataset/records.h"

// A new code: str from the markup library's unique-code maker (prefix from
// IDCODE_PREFIX, else "XYZ"), date = ctime of now without its line break.
THD_IDCODE KDX_new_idcode(void);
// For a valid dataset and a non-empty path: keeps the first three
// characters of the code (its prefix) and the date, and replaces the rest
// by a digest of the path's real path (the path itself when realpath
// fails). Nothing otherwise.
void KDX_hash_idcode(const char *path, THD_3DIM_DATASET *dset);
