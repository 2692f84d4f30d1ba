// Whole-volume radial means and window averages of radial samples: for
// every voxel the mean intensity along the ray from a centre, below
// (toward the centre) and above the voxel, and the moving average of a
// voxel's sample array over a window of samples.
#pragma once

#include "dataset/records.h"

// Fills *under_vol and/or *over_vol (one float per voxel; a slot holding
// null gets a new zeroed volume the caller owns) with the under and over
// means of PLIV_Vox_Radial_Stats from every voxel toward `cen` (DICOM mm;
// null: the centre of mass of sub-brick 0 within `cmask`), over
// trunc(under_rad / d) and trunc(over_rad / d) steps, d the smallest voxel
// size.  Values: `fvec` (one per voxel) or sub-brick 0 of `dset`.  Voxels
// outside `cmask` (when given) get 0.  Dfirst: the first-step offset (null
// means 1).  Returns 1; 0 after "Nothing to do" (no dataset, no slot) or
// "Stranger things never happen" (no values).
int PLIV_THD_Radial_Avgs(THD_3DIM_DATASET *dset, const float *fvec, const unsigned char *cmask, const float *cen,
                         unsigned char zeropad, const int *Dfirst, float under_rad, float over_rad, float **under_vol,
                         float **over_vol);

// Replaces x[0 .. n_total-1] by its moving average over w samples: entry k
// becomes the mean of x[k .. k+w-1] while that window lies in the first
// n_rec entries (the recorded samples); when fewer than w samples were
// recorded, entry 0 is their mean.  The other entries become 0.  Nothing
// changes when w <= 1 or n_total <= w with all samples recorded.
void PLIV_RadialWindowAverage(float *x, int n_rec, int n_total, int w);

// The number of samples PLIV_Vox_Radial_Stats recorded in an n-slot
// direction: n with zero padding, else the slot of the first -1 index.
int PLIV_RadialRecordedCount(const int *ivec, int n, int zeropad);
