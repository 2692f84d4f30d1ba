// Single-step selections kept as test entry points: the selection line
// against one family of objects, the nearest pick applied at once (the
// running viewer gathers the picks of every family instead).  Each warns
// that it is not the way the viewer selects.
#pragma once

#include "viewer/objects/display_objects.h"
#include "viewer/surface_viewer.h"

// The result of the intersection when below 1 (-1 error, 0 nothing hit),
// else that of PLIV_Apply_PR on the pick; skip_same_datum as for the
// intersections.
int PLIV_MarkLineSurfaceIntersect(PLIV_SurfaceViewer *sv, PLIV_DO *dov, int skip_same_datum);
int PLIV_MarkLineMaskIntersect(PLIV_SurfaceViewer *sv, PLIV_DO *dov, int skip_same_datum);
// The same with the object under the pick pixel of the pick buffer.
int PLIV_MarkLineDOsIntersect(PLIV_SurfaceViewer *sv, PLIV_DO *dov);
// The same with the voxels of the shown volume slices (the pick filed
// under "voxel" is applied).
int PLIV_MarkLineVOslicesIntersect(PLIV_SurfaceViewer *sv, PLIV_DO *dov, int skip_same_datum);
