// Data at one location of an analysis domain: the mean time series over the
// location's voxels (optionally detrended, with per-sub-brick validity
// flags), and the pattern matrix of every voxel at every sub-brick.
// Sub-bricks are read in their stored form with their scale factors (0 or
// below counts as 1); the dataset is never changed except that the pattern
// reader loads missing bricks.
#pragma once

#include "analysis/domain.h"

// series[t] (T = sub-brick count) = mean over the voxel list of the scaled
// values of the numeric kinds (byte, short, int, float, double, complex
// magnitude); then detrended with polynomial order `polort` when it is 0 or
// more.  A sub-brick without data stays 0.  Each value is taken in single
// precision (times its factor) and the sum over the list is kept in double,
// in list order, then divided and rounded to float.
void THD_roi_mean_series(THD_3DIM_DATASET *ds, const THD_roi_vlist *vl, int polort, float *series);
// The same; valid[t] (when given) is 1 when some voxel of the location is
// non-zero (or NaN) in sub-brick t.
void THD_roi_mean_series_valid(THD_3DIM_DATASET *ds, const THD_roi_vlist *vl, int polort,
                               float *series, unsigned char *valid);
// THD_roi_mean_series of nlist voxel lists of one dataset into series[i]
// (T floats each), value for value.  When every sub-brick is a float brick
// in memory and the lists are disjoint, each in increasing voxel order (the
// ROIs of an atlas), every brick is swept once in voxel order, each voxel
// added to its list's sum (so each sum still runs over its list in list
// order).  When every sub-brick is an unscaled float brick in memory and
// the lists share voxels (on average every used voxel in 4 lists or more,
// as searchlight spheres do), the used voxels' series are first gathered
// side by side, so that each list's T sums (each still over its voxels in
// list order) run together; otherwise, or when that copy would pass 256 MiB
// or cannot be allocated, list by list.
void THD_roi_mean_series_lists(THD_3DIM_DATASET *ds, int nlist, const THD_roi_vlist *vl, int polort,
                               float *const *series);
// mat[t * nvox + v] = scaled value of voxel v of the list in sub-brick t,
// colour kinds by luminance.  Returns 0 (the value carries no meaning).
int THD_roi_patterns(THD_3DIM_DATASET *ds, const THD_roi_vlist *vl, float *mat);
// THD_roi_mean_series_lists for disjoint lists, each in increasing voxel
// order (an atlas's ROIs), of a float32 NIfTI dataset not in memory: its
// sub-bricks are read a few at a time into a small buffer and swept as they
// come (THD_nifti_float_reader), giving the same values as loading the
// dataset and calling THD_roi_mean_series_lists.  1 when done; 0 (nothing
// printed) when that cannot be done (the lists overlap, the dataset is in
// memory or not such a file): the caller then loads the dataset; -1 after
// a read error with the loader's message (series unspecified).
int THD_roi_mean_series_lists_stream(THD_3DIM_DATASET *ds, int nlist, const THD_roi_vlist *vl, int polort,
                                     float *const *series);
