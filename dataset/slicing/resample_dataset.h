// Resampling a dataset onto another grid: a master dataset's grid, new
// voxel sizes, a new orientation, or these together.  The result is a
// warp-on-demand view of the input through an identity warp: each slice is
// interpolated out of the input when asked for (dataset_slice.h), or, when
// filled, every sub-brick is computed into memory and the result no longer
// depends on the input.
//
// Resampling modes: 0 "Nearest Neighbor" ("NN"), 1 "Linear Interpolation"
// ("Li"), 2 "Cubic Interpolation" ("Cu"), 3 "Blocky Interpolation" ("Bk").
// Bound types, how a new voxel size is fitted to an axis of n voxels of
// spacing d: 0 FOV keeps n*d and its centre; 1 SLAB keeps (n-1)*d and the
// centre; 2 CENT_ORIG keeps the old first voxel centre on the new grid;
// 3 CENT as 2, mirrored for a negative spacing.
#pragma once

#include "dataset/records.h"
#include "dataset/slicing/brick_views.h"

enum { RESAM_NN_TYPE = 0, RESAM_LINEAR_TYPE = 1, RESAM_CUBIC_TYPE = 2, RESAM_BLOCK_TYPE = 3 };
enum { RESAM_BOUND_FOV = 0, RESAM_BOUND_SLAB = 1, RESAM_BOUND_CENT_ORIG = 2, RESAM_BOUND_CENT = 3 };

// Mode code of a name (its first two characters against the long and short
// names, case-sensitive), or -1.
int r_mode_from_str(const char *name);
// Bound type of a name (whole name, any case), or -1 after a message.
int r_bound_type_from_str(const char *name);

// A new dataset holding `dset` resampled.  With a master its grid is the
// master's (or, with dx > 0, the master's resampled to dx, dy, dz) and the
// orientation string is ignored; without, dx = dy = dz = 0 keeps the voxel
// sizes, otherwise all three must be > 0; orient (null = keep) names the
// new orientation.  sublist (count-first, or null) takes only the listed
// sub-bricks and needs fill.  fill != 0 computes every sub-brick into
// memory with resam; orphan != 0 makes the result forget its source's name,
// identifier and warp.  Without fill the source must outlive the result.
// The caller owns the result (THD_free_dataset); null after a message.
THD_3DIM_DATASET *r_new_resam_dset(THD_3DIM_DATASET *dset, THD_3DIM_DATASET *master, double dx, double dy, double dz,
                                   const char *orient, int resam, const int *sublist, int fill, int orphan);
// The same with a chosen bound type (0-3).
THD_3DIM_DATASET *r_new_resam_dset_bound(THD_3DIM_DATASET *dset, THD_3DIM_DATASET *master, double dx, double dy,
                                         double dz, const char *orient, int resam, const int *sublist, int fill,
                                         int orphan, int bound_type);

// Computes every sub-brick of a warp-on-demand dataset into memory, slice
// by slice with mode resam; the dataset then holds its own data.  0, or -1
// after a message (pre-loaded dataset, oversized or failed allocation,
// a slice that cannot be computed).
int r_fill_resampled_data_brick(THD_3DIM_DATASET *dset, int resam);

// new_daxes = old_daxes refitted to spacings dx, dy, dz (> 0, each keeping
// its axis's direction) by the bound type.  0, or -1 (after a message for
// a grid of no voxels or too many) with new_daxes unusable.
int r_regrid_axes(const THD_DATAXES *old_daxes, THD_DATAXES *new_daxes, int bound_type, double dx, double dy,
                  double dz);
// New size and origin offset of an axis of n voxels, spacing delta, taken to
// spacing new_delta (same sign) so that the old first voxel centre stays a
// voxel centre (bound types 2 and 3).  0, or 1 after a message.
int daxis_resam_preserve(int n, int *new_n, double *offset, int bound_type, double delta, double new_delta);

// Sets the grid of dset to the view's axes in the orientation orient.
// 0, or the failure code of r_orient_str2vec.
int r_apply_brick_orientation(THD_3DIM_DATASET *dset, const FD_brick *br, const char *orient);
// Sets sizes, spacings and origins of dset from axes, then copies axes into
// its own and its warp-on-demand axes.
void r_set_new_grid(THD_3DIM_DATASET *dset, const THD_DATAXES *axes);
// Orientation codes of the first three letters; 0, -1 for a null argument,
// -2 for a string that does not name each of R/L, P/A, I/S once.
int r_orient_str2vec(const char *ostr, int codes[3]);
// True when the string names each of R/L, P/A, I/S once (no message).
bool r_orient_str_valid(const char *ostr);
