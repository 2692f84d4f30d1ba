// Services on a viewer's geometry-view records and field of view: copying
// and comparing records, the scale of the coordinate unit, the automatic
// field of view of a view state, and the viewer still turning by momentum.
#pragma once

#include "viewer/surface_viewer.h"

// Copies every field of src into dest; false (nothing copied) when either
// is null.
bool PLIV_CopyGeomViewStruct(const PLIV_GeomViewStruct *src, PLIV_GeomViewStruct *dest);
// 0 when the compared fields of a and b are equal (floats exactly; NaN
// always differs), else the code of the first that differs: with level 1
// or less the view fields (2 ViewFrom, 4 ViewCenter, 6 ViewCamUp, 7
// ViewDistance, 15 translateVec, 16 RotaCenter, 24 deltaQuat, 25
// currentQuat, 26 ApplyMomentum), with level 2 or more the others, in the
// order of their codes (1 DimSclFac, 3 ViewFromOrig, ..., 33 LHlol).
int PLIV_DiffGeomViewStruct(int level, PLIV_GeomViewStruct a, PLIV_GeomViewStruct b);
// Scale of a unit text: 1 for none or "mm", 10 for "cm" (any case), 1 with
// a warning otherwise.  Without a text PLIV_NodeCoordsUnits is read (its
// default "mm").
float PLIV_DimSclFac(const char *units);

// The automatic field of view (degrees) of the viewer's current view state
// over the objects of dov, cached in auto_FOV_val: the angle under which
// the joint box of the selectable surfaces, volumes, tracts, masks, CIFTI
// domains and graph links (all but surfaces from their kind's range
// routine) fills the view at the current eye distance, with 10% margin
// (its largest side, or its mean side for flat boxes).
// 30 when there is no state (an error), nothing selectable (not cached) or
// a box too strange to use (cached).
float PLIV_sv_auto_fov(PLIV_SurfaceViewer *sv, const PLIV_DO *dov, int N_dov);
// Index of the first of the N viewers whose current view turns by momentum
// and that is not skip; -1 when none or for a null array.
int PLIV_WhichViewerInMomentum(const PLIV_SurfaceViewer *SVv, int N, const PLIV_SurfaceViewer *skip);
