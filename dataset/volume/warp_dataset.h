// Resampling every sub-brick of a dataset through a pair of point maps in
// DICOM-order millimetre coordinates, onto the input's grid, a template's
// grid or a new grid of cubic voxels enclosing the warped input. Each
// sub-brick is interpolated with the image warp's current kernel code
// (image/warp3d.h).
#pragma once

#include "dataset/records.h"
#include "image/warp3d.h"

// Grid flags (only the lowest three bits count).
enum { WARP3D_GRID_VOXEL = 1, WARP3D_GRID_TEMPLATE = 2 };

// An affine map of points: p -> mm * p + vv (mm row by row).
struct THD_affine_map {
  THD_fvec3 vv;
  mat33 mm;
};

// A new dataset (the caller frees it with THD_free_dataset), or null after
// an error message. fwd maps input coordinates to output coordinates (used
// only to find the box of the voxel-size grid), inv output to input. With
// flag WARP3D_GRID_VOXEL, grid points to one float voxel size; with
// WARP3D_GRID_TEMPLATE, to a template dataset; an invalid size or template
// (and any other flag) keeps the grid of the (padded) input. zpad > 0 pads
// the input with that many planes of zeros on every face first. An unsafe
// or missing prefix becomes "warped". Afterwards the input's sub-brick
// data are no longer in memory.
THD_3DIM_DATASET *THD_warp3D(THD_3DIM_DATASET *inset, warp3D_point_map fwd, warp3D_point_map inv, void *grid,
                             const char *prefix, int zpad, int flag);

// THD_warp3D with an affine map taking output coordinates to input ones;
// null after an error message when the matrix is singular or not finite.
THD_3DIM_DATASET *THD_warp3D_by_matrix(THD_3DIM_DATASET *inset, THD_affine_map out2in, void *grid, const char *prefix,
                                       int zpad, int flag);

// THD_warp3D between the Talairach and MNI template coordinates.
THD_3DIM_DATASET *THD_warp3D_talairach_to_mni(THD_3DIM_DATASET *inset, void *grid, const char *prefix, int zpad,
                                              int flag);
THD_3DIM_DATASET *THD_warp3D_mni_to_talairach(THD_3DIM_DATASET *inset, void *grid, const char *prefix, int zpad,
                                              int flag);

// The fixed point maps of the two template conversions.
void talairach_to_mni_point(float x, float y, float z, float *xo, float *yo, float *zo);
void mni_to_talairach_point(float x, float y, float z, float *xo, float *yo, float *zo);
