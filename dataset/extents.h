// Queries that leave the header as it is: DICOM extents of the grid,
// sub-brick value ranges (from the cached statistics when plausible),
// obliquity, and the prefix without its extension.
#pragma once

#include "dataset/records.h"

// Extent along the letter's direction (R, L, A, P, I, S); ext (6 floats,
// may be null) receives min x, max x, min y, max y, min z, max z.
float THD_dset_extent(THD_3DIM_DATASET *dset, char cc, float *ext);
// The same with ext (required) in R L P A I S order.
float THD_dset_extent_rlpais(THD_3DIM_DATASET *dset, char cc, float *ext);
int THD_subbrick_value_range(THD_3DIM_DATASET *dset, int isb, int scl, float *min, float *max);
int THD_dset_value_range(THD_3DIM_DATASET *dset, int scl, float *min, float *max);
float THD_dset_value_max(THD_3DIM_DATASET *dset, int scl);
float THD_dset_value_min(THD_3DIM_DATASET *dset, int scl);
float THD_subbrick_value_max(THD_3DIM_DATASET *dset, int isb, int scl);
float THD_subbrick_value_min(THD_3DIM_DATASET *dset, int isb, int scl);
int THD_subbrick_span_range(THD_3DIM_DATASET *dset, float *min, float *max, int first, int last);
// 1 oblique, 0 plumb, -1 real matrix unset; *angle (may be null) in degrees.
int THD_dset_obliquity_state(THD_3DIM_DATASET *dset, float *angle);
double THD_dset_obliquity_diff(THD_3DIM_DATASET *d1, THD_3DIM_DATASET *d2, double tol);
double THD_daxes_obliquity_diff(THD_DATAXES *a1, THD_DATAXES *a2, double tol);
// A new copy of the prefix without a known dataset extension (caller frees).
char *THD_dset_prefix_noext(THD_3DIM_DATASET *dset);
