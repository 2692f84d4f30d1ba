// The extent and centre of what a graph dataset draws in each variant
// ("G3D": its nodes in space, "GMATRIX": the frame of its matrix), the
// frame surface of the matrix (made on first need, kept in the graph
// record) and the affine of the matrix.  Range and centre use the caller's
// buffer or the next of ten rotating slots and never fail: missing values
// keep their defaults (range -10..10, centre 0).
#pragma once

#include "surface/datasets/surface_dataset.h"
#include "surface/objects/markup_objects.h"
#include "surface/objects/surface_object.h"

float *PLIV_GDSET_XYZ_Range(PLIV_DSET *dset, const char *variant, float *range);
float *PLIV_GDSET_XYZ_Center(PLIV_DSET *dset, const char *variant, float *centre);
// The frame surface of the matrix drawing, or null (the record keeps it).
PLIV_SurfaceObject *PLIV_GDSET_FrameSO(PLIV_DSET *dset);
// The 4x4 row-major affine of the matrix: index to coordinates (dir true)
// or back.  False while the matrix object does not exist.
bool PLIV_GDSET_GMATRIX_Aff(PLIV_DSET *dset, double Aff[4][4], bool dir);
