// A copy of a dataset with every voxel outside a byte mask set to zero.
#pragma once

#include <cstdint>

#include "dataset/records.h"

// New in-memory dataset (the caller frees it with THD_free_dataset) with
// the input's grid, history, sub-brick kinds and scale factors, named by
// prefix, holding the input's values where the mask (nx*ny*nz bytes of the
// input's grid) is set and 0 elsewhere. Null after an error message for a
// missing dataset or mask, a dataset not in memory, or a sub-brick of a
// kind other than byte, short or float.
THD_3DIM_DATASET *THD_masked_copy_dataset(THD_3DIM_DATASET *dset, const uint8_t *mask, const char *prefix);
