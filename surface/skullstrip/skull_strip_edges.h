// Two services of the skull-strip code: the edge-strength volume of an
// anatomical dataset (gradient modulus kept at its maxima along the
// gradient direction, from recursive-filter gradients) and the clamping of
// a point into the box of a dataset's grid.
#pragma once

#include "dataset/records.h"

// Edge strengths of sub-brick 0 of `dset` into `emask` (nx ny nz floats,
// the caller's).  Byte and short data are used raw (a scale factor is
// reported and ignored); float data are scaled by a non-zero factor in a
// copy.  With `dsetout`, *dsetout receives a new dataset "DoRezUva" (owned
// by the caller) of the input's datum and sub-brick count holding the edges
// in sub-brick 0, written to disk under the writer's rules (never over an
// existing file without overwrite permission).  Returns 1; 0 after a
// message for missing data, another datum, a failed extraction or write
// (*dsetout then untouched).
int PLIV_3dedge3(THD_3DIM_DATASET *dset, float *emask, THD_3DIM_DATASET **dsetout);

// Moves each coordinate of xyz that lies beyond the grid box of `dset` onto
// it: units 1 voxel indices, 2 dataset-order millimetres, 3 DICOM
// millimetres.  The limits of each axis are ordered, so axes that run
// backwards in the chosen units clamp correctly.  *clamped becomes 1 when a
// coordinate moved, else 0.  Returns 1; 0 for missing arguments (silent)
// or other units ("Bad units").
int PLIV_LimitCoordToVolume(float *xyz, THD_3DIM_DATASET *dset, int units, int *clamped);
