// Drawing of plane objects: each plane a lit quad around its centre, its
// half-extents boxv (or DefaultBox) along the two axes it is not solved
// for, seen from both sides.
#pragma once

#include "surface/objects/plane_objects.h"
#include "viewer/surface_viewer.h"

// (Re)builds the quads of every plane (corners, normals, faces, colours);
// each plane's d is set so that it passes through its centre.  False after
// a message when memory runs out; a plane with a = b = c = 0 gets a
// degenerate quad at the origin after "All zero plane?".
bool PLIV_CreatePlaneQuads(PLIV_PlaneDO *PDO);
// Draws PDO in viewer sv (nothing for a hidden object or viewer), building
// the quads first when they are not built.  False after a message for a
// null object or viewer, or quads that cannot be built.
bool PLIV_DrawPlaneDO(PLIV_PlaneDO *PDO, PLIV_SurfaceViewer *sv);
// Draws N planes (equations, centres, one half-size each or null for 100)
// through a temporary plane object.  False for N outside 1 .. 21845.
bool PLIV_DrawPlane(float **PlEq, float **cen, const float *sz, int N, PLIV_SurfaceViewer *sv);
