// Slicing a surface with a family of parallel planes: the crossed edges of
// every plane ordered into edge strips (surface/geometry/edge_strips.h), and the
// test whether a strip closes on itself.
//
//   float plane[4] = {1, 0, 0, -SO->Center[0]};
//   DList *strips = PLIV_SliceAlongPlane(SO, plane, SO->EL->AvgLe);
//   ...  dlist_destroy(strips); free(strips);
#pragma once

#include "surface/geometry/edge_strips.h"
#include "surface/objects/surface_object.h"

// Strips of the plane a x + b y + c z + d = 0 (Plane[0..3]) moved from the
// plane through the surface's highest node (largest a x + b y + c z + d)
// to the plane through its lowest, step apart in space (a step <= 0 is the
// mean edge length); Plane[3] is left at the first value past the sweep.
// An edge is crossed when exactly one of its ends is negative (0 counts as
// not negative).  Returns a new list (caller: dlist_destroy, then free) or
// null when no plane crosses the surface, and after a message for null
// input ("NULL input"), a surface crossed at an edge of three or more
// triangles ("Surface not 2 manifold. Will not proceed.") or no memory.
DList *PLIV_SliceAlongPlane(PLIV_SurfaceObject *SO, float *Plane, float step);

// True when the strip's first and last edges (Edges list of a strip) share
// a node.  False for a strip of fewer than two edges, and after a message
// for null input or an edge row outside the edge list.
bool PLIV_isEdgeStripClosed(const DList *edges, const PLIV_SurfaceObject *SO);
