// Statistics of every voxel's neighbourhood, for every sub-brick of a
// dataset, as a new dataset with one sub-brick per requested output.
//
//   int codes[2] = {0, 2};   // mean and standard deviation
//   THD_3DIM_DATASET *out = THD_localstat(dset, mask, nbhd, 2, codes, nullptr, nullptr, -1);
#pragma once

#include <cstdint>

#include "dataset/editing/clusters.h"
#include "dataset/records.h"

// Codes (each entry one output sub-brick per input sub-brick; a code with
// several outputs uses the entries after it, which the caller reserves):
// 19 percentiles (parameter record: count, then up to 16 percentages), 27
// median/MAD/skewness, 30 mean/median/MAD/skewness, 36 and 39 differences
// from the first value (signed, absolute), 42 the gathered values, 43 a
// normalised histogram (record: 4, low, high, bins, outlier switch), 63
// the three local FWHMs, 66 and 67 their means, any other code the value
// of localstat_code_value.  params holds ncode records of 17 floats
// (needed for codes 19 and 43).  reduce (three factors, or null; ignored
// when all are below 1) computes on a coarser grid; restore >= 0 resamples
// the result onto the input's grid with that mode.  The caller owns the
// result; null for missing arguments or an empty list (silently), or after
// an error message.
THD_3DIM_DATASET *THD_localstat(THD_3DIM_DATASET *dset, const uint8_t *mask, const KDX_CLUSTER *nbhd, int ncode,
                                const int *code, const float *params, const float *reduce, int restore);
// Output datum: 0 byte, 1 short or 3 float (default); another warns and
// sets float.
void THD_localstat_set_datum(int datum);
// Verbosity (progress dots on large grids); resets the progress counter.
void THD_localstat_set_verb(int verb);
// An empty dataset on the grid reduced by the factors (null factors: an
// empty copy of dset); null after a message when it cannot be made.
THD_3DIM_DATASET *THD_localstat_reduced_grid(THD_3DIM_DATASET *dset, const float *reduce);
// The input voxel nearest the centre of output voxel `ijk`; returns 1.
int THD_localstat_out_to_in_ijk(THD_3DIM_DATASET *out, int ijk, THD_3DIM_DATASET *in, int *i, int *j, int *k);
