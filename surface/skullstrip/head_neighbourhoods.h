// Two helpers of the radial head boundary: a crude mask of the background
// around the head (with the background's median and robust deviation), and
// the wedge neighbourhood of a voxel (the connected voxels in a thin
// spherical shell and cone around the ray from the head centre through the
// voxel).  Points are DICOM-order millimetres.
#pragma once

#include "dataset/records.h"
#include "surface/log/lists.h"

// One member of a wedge neighbourhood.
typedef struct {
  int ijk;      // 1-D voxel index
  int i, j, k;  // voxel indices
  float d2;     // squared distance from the centre, mm^2
  float cosf;   // cosine of the angle to the wedge axis
} PLIV_WEDGE_VOXEL;

// Codes per voxel of the grid (only non-zero voxels keep theirs): 0 inside
// an axial ellipse of 100 x 115 voxels around the centre, 1 in the +-100 mm
// box outside it, 2 outside the box.  *mask (when given) receives a new
// byte array the caller frees; *mean and *stdv (both or neither) the median
// and 1.4826 x the median absolute deviation of the code-1 and code-2
// values (0 without any).  Returns 1; 0 after a message.
int PLIV_CrudeNonHeadMask(THD_3DIM_DATASET *dset, const float *cm, unsigned char **mask, float *mean, float *stdv);

// The face-connected voxels within the mask (or everywhere) around the
// voxel at `Pv` whose centres lie within thickness/2 of the distance from
// `cm` to Pv and within aperture/2 degrees of the ray cm->Pv, the voxel
// itself first.  *visited: a byte per voxel the routine makes on first use
// (the caller frees it and may pass it back).  With `hood` (which must
// point to null) the members are returned as a new DList of
// PLIV_WEDGE_VOXEL (destroy with dlist_destroy, then free); without it
// *visited marks exactly the members.  Returns the member count; -1 on
// failure.
int PLIV_THD_WedgeNeighborhood(THD_3DIM_DATASET *dset, const unsigned char *cmask, unsigned char **visited,
                               const float *Pv, const float *cm, DList **hood, float thickness, float aperture);
