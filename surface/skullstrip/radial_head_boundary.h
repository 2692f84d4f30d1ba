// Classification of the voxels of an anatomical volume as lying just inside
// the boundary of the head, from the window-averaged intensities along the
// ray from the head centre compared with the brain intensity near the
// centre and with the background outside the head; the marking is smoothed
// by erosion and dilation and may grow through wedge neighbourhoods.
#pragma once

#include "dataset/records.h"

// Fills *dsetout (a new dataset the caller owns when it holds null; nothing
// is written to disk) with nine short sub-bricks on the grid of `dset`:
// "UnderMean" O(0), "OverMean" O(w), "(U-O)/U" the ratio (O(0)-O(w))/O(0)
// clipped to [-10, 10] (factor 0.01), "ok" the codes (1 bright, 2 border
// profile, 3 interior profile, 4 background contrast, 5 smoothing, 6 + it
// growth iteration it), "Edges", "BrainZ", "NoizeZ", "DeltaRat" and
// "-ProdRat" (the 8 mm radial contrasts of the ratio).  cmask (or null)
// limits the voxels; cen (DICOM mm, or null: the centre of mass) the head
// centre; avgwinthick the window (mm; below 1: 5 mm); under_dist and
// over_dist the sampling distances (below 1: 3 and 3.1 windows).  brain and
// noise (or null) receive {median, deviation} of the brain box and of the
// background.  Returns 1; 0 after a message for missing input, distances
// shorter than 3 and 2 windows, or a window longer than the samples.
int PLIV_THD_Radial_HeadBoundary(THD_3DIM_DATASET *dset, const unsigned char *cmask, const float *cen,
                                 THD_3DIM_DATASET **dsetout, unsigned char zeropad, int N_itermax, float threshold,
                                 float under_dist, float over_dist, float avgwinthick, float *brain, float *noise);
