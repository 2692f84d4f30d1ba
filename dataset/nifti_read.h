// Reading NIfTI-1 and NIfTI-2 files (.nii, .nii.gz, .hdr/.img) as
// datasets, through nifticlib.
//
// The header decides the grid (sform or qform, ORNU_NIFTI_PRIORITY), the
// view and template space (transform codes), the datum (types other than
// uint8, int16, float32, complex64 and rgb24 are read as float), the scale
// factors (scl_slope alone becomes a sub-brick factor; slope and intercept
// together are applied on loading), sub-bricks and time axis (4th and 5th
// dimensions), slice timing and statistic intents.  A header extension of
// code 4 carrying the header attributes as markup is applied on opening.
#pragma once

#include <cstdint>

#include "dataset/records.h"

// A new dataset header (no voxel data; storage mode 10), or null.
THD_3DIM_DATASET *THD_open_nifti(const char *fname);
// Reads the sub-bricks of a NIfTI datablock: 0 on success, 1 on failure.
int THD_load_nifti(THD_DATABLOCK *dblk);
// View index of a transform code (3, 4, 5: +tlrc; 0, 1: +orig; 2 by the
// generic space name, when given).
int NIFTI_code_to_view(int code, const char *space);
// View index named by ORNU_NIFTI_VIEW ("tlrc", "orig", "acpc"); 0 otherwise.
int NIFTI_default_view(void);
// A new array of n 64-bit copies of ar, or null after a message.
int64_t *copy_ints_as_int64(const int *ar, int n);
