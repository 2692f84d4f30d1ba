// Carrying a point between related surfaces through their mapping
// reference (local domain parent): the point is attached to the nearest
// node of its surface, read on the reference, and read back on the other
// surface at the same node.  Nodes are looked for in a box of edge 5
// centred on the point; of those, the one nearest to the point is taken.
// Returned points are new arrays of three floats that the caller frees.
#pragma once

#include "surface/objects/surface_object.h"
#include "viewer/objects/display_objects.h"

// The first surface of list (vector indices) related at level 1 to the
// mappable surface at index c of PLIVg_DOv; -1 when none or c is not one.
int PLIV_MapRefRelative(int c, const int *list, int N_list, const PLIV_DO *dov);

// The point on SO's mapping reference that corresponds to P (P itself when
// SO is its own reference, or anatomically correct and ignore_anat is 0).
// *node >= 0 names the node to use; -1 asks for the nearest one, stored
// there.  Null after a message when SO is not mappable, no node is close
// enough, the reference is not in dov or the node is outside a node list.
float *PLIV_XYZ_XYZmap(const float *P, PLIV_SurfaceObject *SO, const PLIV_DO *dov, int N_dov, int *node,
                       int ignore_anat);
// The point on SO that corresponds to M on SO's mapping reference.  With no
// node close enough, an anatomically correct SO (or one that is its own
// reference) links by coordinate (M itself, with a logged warning).
float *PLIV_XYZmap_XYZ(const float *M, PLIV_SurfaceObject *SO, const PLIV_DO *dov, int N_dov, int *node,
                       int ignore_anat);

