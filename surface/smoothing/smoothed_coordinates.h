// Installing smoothed node coordinates on a surface: the new list replaces
// NodeList and everything derived from the coordinates is brought up to
// date (normals, triangle areas, bounds, centre).
#pragma once

#include "surface/objects/surface_object.h"

// Takes ownership of coords (SO->N_Node x SO->NodeDim floats, malloc'd):
// frees the old NodeList, installs coords (and its drawing view), recomputes
// node and face normals (silencing the notice about nodes in no triangle),
// triangle areas ("Failed to recompute poly areas" on failure, then goes
// on), MinDims, MaxDims, Center, aMinDims and aMaxDims.  routine names the
// caller in messages.  Nothing happens for a null surface or list.
void PLIV_SO_install_smoothed_coords(PLIV_SurfaceObject *SO, float *coords, const char *routine);
