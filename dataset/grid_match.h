// Whether two datasets lie on one grid, and what differs when they do not:
// the test every program makes before it reads datasets voxel by voxel
// together, and the line its refusal (or warning) adds to name both grids;
// and whether two series datasets share one time step.
#pragma once

#include <string>

struct THD_3DIM_DATASET;

// True when a and b are valid datasets with valid grids that are one grid:
// equal axis sizes and orientation codes, origins within 0.01 mm and
// spacings within 0.001 mm on each axis, and every index axis pointing the
// same way in space: one voxel's step along it (a column of the real
// index-to-DICOM matrix, or of the axes' own matrix when a dataset has no
// real one) within 0.001 mm in each coordinate.  A copy turned about its
// first voxel keeps its sizes, codes and origin; only the steps show it.
bool THD_same_grid(const THD_3DIM_DATASET *a, const THD_3DIM_DATASET *b);

// "" when THD_same_grid holds; otherwise every difference with both grids'
// values, a's first, e.g. "dimensions 4x4x3 vs 5x4x3; voxel size 2x2x2 vs
// 3x2x2".  Positions and directions are given in NIfTI RAS+ millimetres, as
// nibabel prints an affine: an origin as the first voxel's centre, a turned
// axis as one voxel's step along it (with the largest angle between the
// two grids' axes).  A flipped axis is named by the orientation (and the
// first voxel it moves), never as a voxel size.  A dataset without a grid
// gives "no grid".
std::string THD_grid_difference(const THD_3DIM_DATASET *a, const THD_3DIM_DATASET *b);

// "" when the time steps of a and b agree (within 1e-4 of the longer) or
// either has none known (no time axis, a step of 0); otherwise both in
// seconds, a's first, e.g. "2 s vs 0.5 s": series read point by point
// together would then pair time points that lie at different times.
std::string THD_time_step_difference(const THD_3DIM_DATASET *a, const THD_3DIM_DATASET *b);
