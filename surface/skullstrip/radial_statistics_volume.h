// The whole-volume radial report: for every voxel the means of the
// intensities under (toward the head centre) and over it along the ray
// from the centre, their contrast, and a profile dataset of the
// window-averaged samples written to the current directory.
#pragma once

#include "dataset/records.h"

// Samples every voxel of sub-brick 0 of `dset` (or those of `cmask`) with
// trunc(under_dist / d) under and trunc(over_dist / d) over steps (d the
// smallest voxel size) toward `cen` (DICOM mm; null: the centre of mass).
// *dsetoutp receives (when it holds null: a new dataset the caller owns)
// three sub-bricks "UnderMean", "OverMean" and "(U-O)/(U+O)".  The profile
// dataset "PLIV_THD_Radial_Stats" (window averages over `avgwin` samples,
// under windows from the farthest to the voxel, then over windows) is
// written under its own prefix in the current directory, never over an
// existing file unless overwriting is allowed.  Leaves the debug voxel at
// the centre voxel.  Returns 1; 0 for missing input (silent), after
// "Averaging window longer than shish", or when the profile cannot be
// written.
int PLIV_THD_Radial_Stats(THD_3DIM_DATASET *dset, const unsigned char *cmask, const float *cen,
                          THD_3DIM_DATASET **dsetoutp, unsigned char zeropad, int avgwin, float under_dist,
                          float over_dist);
