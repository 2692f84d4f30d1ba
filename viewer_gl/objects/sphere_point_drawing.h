// Drawing of sphere objects (GLU spheres at free points or on the nodes of
// a parent surface) and point objects (GL points).  Colours are given as
// emission, so they show whatever the lighting; the model-view matrix, line
// width, point size and emission are as found afterwards.
#pragma once

#include "surface/objects/sphere_point_objects.h"
#include "viewer/surface_viewer.h"

// Draws the spheres of SDO (sv may be null for free spheres).  True also
// when nothing is to be drawn (pick pass, masked out); false after a
// message for a null object, or a node-based object whose parent is not
// given, not found, or whose nodes cannot be masked.
bool PLIV_DrawSphereDO(PLIV_SphereDO *SDO, PLIV_SurfaceViewer *sv);
// Draws the points of SDO, each of its size (radv) or all of DefaultRad.
// Results as PLIV_DrawSphereDO.
bool PLIV_DrawPointDO(PLIV_SphereDO *SDO, PLIV_SurfaceViewer *sv);
