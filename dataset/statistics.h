// Sub-brick minima and maxima, statistic conversions, scaling a dataset.
#pragma once

#include "dataset/records.h"

void THD_refresh_brick_stats(THD_3DIM_DATASET *dset);
void THD_grow_brick_stats(THD_3DIM_DATASET *dset);
// Leaves an entry that already holds a known range untouched.
void THD_update_one_brick_stats(THD_3DIM_DATASET *dset, int iv);
THD_BRICK_STATS THD_brick_minmax(MRI_IMAGE *im);
float THD_pval_to_stat(float pval, int statcode, const float *stataux);
float THD_stat_to_pval(float thr, int statcode, const float *stataux);
float THD_stat_to_zscore(float thr, int statcode, const float *stataux);
// Returns -1 for a bad argument or a sub-brick without a statistic.
float THD_pval_to_stat_brick(THD_3DIM_DATASET *dset, int ival, int one_sided, float pval);
float THD_stat_to_pval_brick(THD_3DIM_DATASET *dset, int ival, int one_sided, float thr);
int THD_statcode_sidedness(int code, int flag);

// Returns the number of sub-bricks left unscaled, so 0 is success; 666 marks an invalid dataset.
int THD_dset_scale(THD_3DIM_DATASET *dset, float fac);
int THD_nonzero_brick_count(THD_3DIM_DATASET *dset);
