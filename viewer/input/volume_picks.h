// The selection line against volume objects.  Volumes are not drawn as
// slices by this viewer (there is no volume rendering), so no slice lies
// where the line could cross it: these routines find no voxel and say so
// once per run.
#pragma once

#include "viewer/objects/display_objects.h"
#include "viewer/surface_viewer.h"

// The voxels of the shown volume slices (Slices) or of the rendered
// volume's slices (Vr) that the line crosses, filed in SelAdoList under
// "voxel": the count filed (*VOhitp the volume of the last), 0 when none,
// -1 on failure.  Null viewer or object list: -1.  Today always 0.
int PLIV_ComputeLineVOslicesIntersect(PLIV_SurfaceViewer *sv, PLIV_DO *dov, int skip_same_datum, void **VOhitp);
int PLIV_ComputeLineVOvrIntersect(PLIV_SurfaceViewer *sv, PLIV_DO *dov, int skip_same_datum, void **VOhitp);

// The surfaces that show the volumes' cut planes, nearest crossing in
// front of the eye selected and the cross hair moved there: 1 hit, 0
// nothing (no cut-plane surfaces), -1 failure.  Today always 0.
int PLIV_MarkLineCutplaneIntersect(PLIV_SurfaceViewer *sv);
