// Sub-bricks of whole numbers (region labels): integrality tests, the
// distinct values of a sub-brick, and the map of each voxel to the rank of
// its value among them (0 for the smallest), into a new array or into the
// sub-brick itself, with an optional rank-map text file.
#pragma once

#include <cstdint>

#include "dataset/records.h"

// 1 when sub-brick ival holds only whole numbers: float and double values
// are looked at (and refused under a factor other than 0 and 1); byte and
// short bricks pass, unless check_factor is set and their factor is neither
// 0 nor 1; every other kind fails.  0 with a message for a bad dataset or
// index.
int THD_subbrick_is_integral(THD_3DIM_DATASET *dset, int ival, int check_factor);
// 1 when every sub-brick passes (also with none).
int THD_dset_is_integral(THD_3DIM_DATASET *dset, int check_factor);

// The n distinct values (ascending; the caller frees) of the byte, short or
// float sub-brick's values (floats truncated, no factor; voxels outside the
// optional mask count as 0), or null with *n = 0 after a message.
int *THD_subbrick_unique_values(THD_3DIM_DATASET *dset, int ival, int *n, const uint8_t *mask);

// A new array of nvox ranks (voxels outside the mask keep 0), or null after
// a message.  A non-empty map_file receives the rank-map table (an existing
// file only when overwriting is allowed).  *unq (which must hold null) receives the distinct values
// and *n their count when those pointers are given.
int *THD_subbrick_rank_map(THD_3DIM_DATASET *dset, int ival, const uint8_t *mask, const char *map_file, int **unq,
                           int *n);
// Replaces the sub-brick's values by their ranks and its factor by 0; 1 on
// success, 0 (sub-brick unchanged) when the ranks do not fit its kind.
int THD_rank_subbrick_inplace(THD_3DIM_DATASET *dset, int ival, const uint8_t *mask, const char *map_file, int **unq,
                              int *n);
