// Writing datasets as NIfTI files (.nii, .nii.gz, .hdr/.img) through
// nifticlib: NIfTI-1 when the dimensions fit, NIfTI-2 otherwise.
//
// The header carries grid (qform and sform from one matrix), datum,
// scale factor, time axis, slice timing and the statistic intent of a
// single statistic volume; everything else (labels, statistic codes of all
// sub-bricks, history) travels in a header extension of code 4.  After
// writing, the file is read back and its length checked, so that a write
// that failed part way is reported as a failure.  Every file (both files
// of a pair) is written under a new random name in the target directory,
// created exclusively with mode 0600 and registered for removal on a fatal
// signal, then renamed into place with mode 0666 less the umask.
#pragma once

#include "dataset/records.h"
#include "nifti2_io.h"

// Writes dset to fname: 0 when the file was written and checked, 1 otherwise.
// The dataset is not changed (sub-bricks of differing kinds or factors are
// written from a float copy).
int THD_write_nifti(THD_3DIM_DATASET *dset, int debug, const char *fname);
// A new nifticlib image describing the dataset (no data, no file names),
// or null after a message.
nifti_image *populate_nifti_image(THD_3DIM_DATASET *dset, int debug, const char *fname);
// NIfTI slice code (0-6) of n slice times; the slice duration into *dur.
int get_slice_timing_pattern(const float *times, int n, float *dur);
// NIfTI transform code of the dataset's template space.
int get_nifti_space_code(THD_3DIM_DATASET *dset);
