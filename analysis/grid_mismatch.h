// What differs between the grids of two datasets, for the messages that
// refuse (or warn about) inputs off the analysis grid.
#pragma once

#include <string>

struct THD_3DIM_DATASET;

// "" when the grids agree (dimensions and orientation exactly, voxel steps
// within 0.001 and origins within 0.01); otherwise every difference, e.g.
// "dimensions 4x4x3 vs 5x4x3; voxel size 2x2x2 vs 3x2x2"; an origin is
// given as the first voxel's centre in NIfTI RAS+ millimetres.  A flipped
// axis is named by the orientation (and the first voxel it moves), never
// as a voxel size.  A dataset without a grid gives "no grid".
std::string THD_grid_difference(const THD_3DIM_DATASET *a, const THD_3DIM_DATASET *b);
