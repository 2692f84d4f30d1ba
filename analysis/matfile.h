// Square matrix text files (one matrix row per line, read and written by
// the 1-D table routines; a ".tsv" name selects tab-separated form) to and
// from THD_rdm records, with the checks permutation inference relies on.
#pragma once

#include "analysis/rdm.h"

// Reads a square, finite-off-diagonal, symmetric (within (max|entry|+1)*1e-5)
// matrix file.  expected_n > 0 also demands that size.  Every failure
// returns null and keeps a message naming the file (and the 1-based cell
// where one is at fault) for THD_rdm_read_error; nothing is printed, so a
// program stops with ERROR_exit("%s", THD_rdm_read_error()).  A returned
// record is always valid; it is returned as read with is_dist 0.  Only
// memory exhaustion stops the program here.
THD_rdm *THD_rdm_read_1D(const char *path, int expected_n);
// The message of the last failed THD_rdm_read_1D; "" after a success.
const char *THD_rdm_read_error(void);

// Writes rdm as an n x n text matrix.  Non-zero on success; 0 on failure
// (one warning; a null rdm gives 0 with no message).
int THD_rdm_write_1D(const char *path, const THD_rdm *rdm);
