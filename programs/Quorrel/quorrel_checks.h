// The two dataset checks of Quorrel: mask labels and finite input data.
#pragma once

#include <vector>

struct THD_3DIM_DATASET;

// Every voxel of the first sub-brick must be finite; with integer_labels,
// every positive value must be a whole number.  Fatal otherwise.
void rsa_check_mask_values(THD_3DIM_DATASET *dset, int integer_labels, const char *option);

// Loads the dataset and stops at the first non-finite value (lowest
// sub-brick, then lowest voxel) among the voxels of the locations; a
// dataset that was not fully in memory before is purged again.
void rsa_load_check_finite(THD_3DIM_DATASET *dset, const std::vector<std::vector<int>> &locations,
                           const char *role, const char *context);
