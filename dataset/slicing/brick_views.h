// Brick views of a dataset: walking its voxels in a chosen anatomical
// orientation without moving any data.  A view records, for each of its
// three axes, the dataset axis it runs along and in which direction, with
// the sizes, flat-index steps and first voxel precomputed:
//   brick voxel (i1,i2,i3) = dataset voxel first_offset + i1*step1 + i2*step2 + i3*step3.
// Views describe the dataset's current axes (its warp-on-demand axes when
// warp on demand is active) at the time they are made.
#pragma once

#include "dataset/records.h"

struct FD_brick {
  int dset_n[3];                 // sizes nxx, nyy, nzz of the current axes
  int start_ijk[3];              // per dataset axis: 0, or size-1 when run backwards
  int axis_code[3];              // signed dataset axis (+-1, +-2, +-3) of brick axes 1-3
  int len1, step1, span1;        // brick axis 1: size, flat step, len1*step1
  int len2, step2, span2;        // brick axis 2
  int len3, step3;               // brick axis 3
  int first_offset;              // flat index of brick voxel (0,0,0)
  float vsize1, vsize2, vsize3;  // voxel sizes along the brick axes (mm, > 0)
  THD_3DIM_DATASET *dset;        // the dataset viewed (not owned)
  int fim_resam_code;            // resampling mode of value sub-bricks (0-3)
  int thr_resam_code;            // resampling mode of threshold sub-bricks (0-3)
  int unused_flag;               // 0, read nowhere
  char view_name[32];            // "Axial", "Sagittal", "Coronal" or empty
  int unused_kind;               // -666
  void *unused_ptr[3];           // null
};

// Anatomical axis codes of a grid: the signed axes along which the body is
// crossed right to left, anterior to posterior and inferior to superior;
// false when one of them is left at 0 (illegal orientation codes).
bool THD_anatomical_axis_codes(const THD_DATAXES *ax, int *rl_code, int *ap_code, int *is_code);

// A new view from three signed axis codes (each of x, y, z named once), or
// null (no message) for an invalid dataset or bad codes.  The caller frees
// the view with free; it does not own the dataset.
FD_brick *THD_3dim_dataset_to_brick(THD_3DIM_DATASET *dset, int code1, int code2, int code3);

// A new view whose axes start at the sides named by the first three letters
// of orient (R L P A I S, either case; each pair once): "RAI" runs axis 1
// right to left, axis 2 anterior to posterior, axis 3 inferior to superior.
// Null (no message) for bad input.  The caller frees the view.
FD_brick *THD_oriented_brick(THD_3DIM_DATASET *dset, const char *orient);

// The three standard views Axial, Sagittal and Coronal (letters RAI, ASL,
// RSA) in a new array of three; the caller frees each view and the array.
// Null for an invalid dataset, and after an error message for illegal
// orientation codes.
FD_brick **THD_setup_bricks(THD_3DIM_DATASET *dset);
