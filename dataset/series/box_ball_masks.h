// Masks drawn by geometry: boxes and balls read from command-line options
// (-xbox -dbox -nbox -ibox, -xball -dball -nball) into seven-float records,
// and the byte mask of the voxels of a dataset's grid inside any of them.
#pragma once

#include <cstdint>

#include "dataset/records.h"

// Reads the option at argv[0] and its arguments into a new record appended
// to *list (a malloc'ed array of 7-float records the caller owns and
// frees; *count is its record count).  Boxes take three "a:b" (or single
// number) arguments along x, y and z; balls take x, y, z and a radius (a
// radius of 0 or less is reported and becomes 0).  The number of words
// used: 4 for a box, 5 for a ball, 0 when nothing was added (with a
// warning for an unknown letter or an argument that is no number).
int THD_add_boxball_from_argv(int *count, float **list, char **argv);

// A new mask of the dataset's nvox bytes (0/1; the caller frees it) with
// every voxel inside at least one record set; records outside the grid are
// skipped.  Null for an invalid dataset, a null list or count <= 0.
uint8_t *THD_boxballmask(THD_3DIM_DATASET *dset, int count, const float *list);
