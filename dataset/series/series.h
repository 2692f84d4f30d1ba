// Voxel time series: the values one voxel takes across the sub-bricks of a
// dataset, extracted (one voxel, a list, every voxel) and written back, and
// the acquisition time of a slice. Voxel indices run over the nx*ny*nz grid
// (x fastest). Returned images and image arrays belong to the caller.
#pragma once

#include <cstdint>

#include "dataset/records.h"

// The nvals values of voxel ival into far: floats with factors > 0 applied
// and non-finite values zeroed, or with raw != 0 the stored values in the
// sub-bricks' datum kind. Loads the datablock when sub-brick 0 has no data.
// 0, or -1 for an invalid dataset, index or array.
int THD_extract_voxel_array(int64_t ival, THD_3DIM_DATASET *dset, int raw, void *far);
// The float form without loading; absent sub-bricks leave far as it was.
int THD_extract_voxel_floats(int64_t ival, THD_3DIM_DATASET *dset, float *far);
// One scaled value (0 on any failure or for a non-finite value).
float THD_get_voxel_value(int64_t ival, int iv, THD_3DIM_DATASET *dset);
// 1 when the voxel's series is constant (also on bad input), else 0.
int THD_voxel_series_is_constant(int64_t ival, THD_3DIM_DATASET *dset);
// A 1-D image of nvals values (float, or the sub-brick kind with raw != 0)
// with its time origin and step in seconds; null on failure.
MRI_IMAGE *THD_extract_series(int64_t ind, THD_3DIM_DATASET *dset, int raw);
// One float 1-D image per listed voxel; null on failure or when an index
// lies outside the grid.
MRI_IMARR *THD_extract_many_series(int ns, const int *ind, THD_3DIM_DATASET *dset);
// The series of list entry k into far[k*nvals ...]; far untouched on
// failure or when an index lies outside the grid.
void THD_extract_many_arrays(int ns, const int *ind, THD_3DIM_DATASET *dset, float *far);
// A float image nvals x nvox, row y the series of voxel y; null on failure.
MRI_IMAGE *THD_dset_to_1D(THD_3DIM_DATASET *dset);
// Writes npt values of datum kind typ (byte, short, float, complex) into
// voxel ind of the first min(npt, nvals) sub-bricks; without raw the values
// are divided by the factors of a scaled dataset. Silent refusals.
void THD_insert_voxel_series(int64_t ind, THD_3DIM_DATASET *dset, int npt, int typ, const void *dar, int raw);

// Acquisition time of sub-brick it at slice z coordinate zz (time axis units;
// 0 without a time axis).
float THD_time_of_slice_z(int it, const THD_TIMEAXIS *tax, float zz);
float THD_time_of_voxel(int it, int64_t ind, THD_3DIM_DATASET *dset);
float THD_time_of_slice(int it, int isl, THD_3DIM_DATASET *dset);
