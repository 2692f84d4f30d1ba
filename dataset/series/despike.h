// Nine-point median despiking: a point further than 6.789 times the series'
// typical local deviation from the median of its 9-point window is replaced
// by that median.
#pragma once

#include "dataset/series/series_vectors.h"

// Number of values replaced (0 for n < 9 or a zero deviation scale).
int THD_despike9_vector(int n, float *vec);
struct THD_despike_counts {
  int nvec;  // vectors with at least one replacement
  int ntot;  // values replaced
};
THD_despike_counts THD_vectim_despike9(THD_vectim *mrv);
// A new all-float dataset holding the despiked masked voxels (0 elsewhere),
// or null. The input's sub-bricks are purged from memory.
THD_3DIM_DATASET *THD_despike9_dataset(THD_3DIM_DATASET *inset, const uint8_t *mask);
