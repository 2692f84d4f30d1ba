// A dataset described for people: where it lives, its identity, kind, byte
// order and size, parents, grid, time axis, sub-bricks, statistical
// parameters, history and notes.
//
//   char *text = THD_dataset_info(dset, 0, 1);   // normal form with history
//   fputs(text, stdout); free(text);
#pragma once

#include <cstdio>

#include "dataset/records.h"

// The report text, new (free); null, silently, for an invalid dataset.
// verbose < 0 is the short form, 0 the normal one, > 0 the long one;
// with_history non-zero adds the history.
char *THD_dataset_info(THD_3DIM_DATASET *dset, int verbose, int with_history);
// The block of lines of the first count sub-bricks (count < 1: all), new
// (free); null for a null dataset or one without sub-bricks.
char *THD_dset_subbrick_info(THD_3DIM_DATASET *dset, int count);
// The report's name of a storage-mode code ("BRIK", "NIFTI", ...;
// "Undefined" for any other code).
const char *THD_storage_mode_label(int code);
// Prints the dataset's file names under label (null: empty) to fp (null:
// standard error); "NULL dset" alone for a null dataset.
void THD_print_dset_file_names(THD_3DIM_DATASET *dset, const char *label, FILE *fp);
