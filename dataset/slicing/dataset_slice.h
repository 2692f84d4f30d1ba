// Slicing a dataset: one 2-D plane at a fixed index along one axis, for one
// sub-brick.  A dataset in memory and not in warp-on-demand mode gives a
// plain copy of its brick's plane; otherwise the plane is interpolated out
// of its warp parent's brick through its voxel warp (built once from its
// warp and cached in the dataset until marked stale, kind -666).
//
// Plane geometry (current axes nxx, nyy, nzz): fixed axis 1 (x) gives an
// image nyy x nzz (axes y, z), 2 (y) nzz x nxx (z, x), 3 (z) nxx x nyy (x, y).
#pragma once

#include "dataset/records.h"
#include "dataset/slicing/brick_views.h"
#include "image/mri_image.h"

// The plane at fixed_index along fixed_axis (1-3) of sub-brick ival, cut
// with resampling mode resam (0 NN, 1 linear, 2 cubic, 3 blocky; others
// slice as 0).  A negative ival gives a blank short plane.  Byte, short and
// float sub-bricks with a non-zero brick factor come back as scaled float
// images.  A new image that the caller frees with mri_free, or null for
// an invalid dataset, bad indices, a sub-brick of kind int, data that
// cannot be loaded, a warp parent without a matching sub-brick (after an
// error message), or a voxel warp that cannot be built (after a message).
MRI_IMAGE *ORNU_dataset_slice(THD_3DIM_DATASET *dset, int fixed_axis, int fixed_index, int ival, int resam);

// The plane k across signed axis code3, turned so that the image's first
// and second axes follow the signed axes code1 and code2 (a negative code
// runs that axis from its last index down).  A new image or null (with a
// message for a pair of codes that does not fit the plane).
MRI_IMAGE *ORNU_slice_flip(int k, int ival, int resam, int code1, int code2, int code3, THD_3DIM_DATASET *dset);

// The plane k along brick axis 3 of a view, its image axes along brick axes
// 1 and 2, cut with the view's threshold resampling code for a statistic
// (threshold) sub-brick and its value code otherwise.  New image or null.
MRI_IMAGE *FD_warp_to_mri(int k, int ival, FD_brick *br);

// Non-zero: never read a slice from a datablock's stand-in (vedim) image.
void ORNU_set_vedim_bypass(int flag);

// The image slices of sub-brick ival would be read from (owned by the
// datablock; loads the datablock when needed), or null.
MRI_IMAGE *ORNU_slice_source_image(THD_3DIM_DATASET *dset, int ival);
