// Objects that hang on a surface, and two tests the command engine uses
// when it chooses the surfaces it sends to the volume viewer: which
// anatomical boundary a surface typically is, and whether its state is
// excluded from sending.
#pragma once

#include "surface/markup_objects.h"
#include "surface/surface_object.h"

// True when the node-based object (segments, vectors of kinds 7-11, 26, 27
// or spheres of kinds 12, 13, 28) uses the nodes of this very surface: its
// Parent_idcode_str equals the surface's idcode_str.  False when either is
// missing or the object is of another kind.
bool PLIV_isNBDOrelated(const void *ado, const PLIV_SurfaceObject *SO);
// True when the NIDO's "bond" attribute begins with "s".
bool PLIV_isNIDO_SurfBased(const PLIV_NIDO *nido);
// True when the NIDO's "Parent_idcode_str" attribute equals the surface's
// idcode_str.
bool PLIV_isNIDOrelated(const PLIV_NIDO *nido, const PLIV_SurfaceObject *SO);
// -1 for a typical inner boundary (file name containing "smoothwm"), 1 for
// an outer one ("pial"), 0 otherwise; only FreeSurfer (1), Ply, 1D and STL
// surfaces are judged.
int PLIV_isTypicalSOforVolSurf(const PLIV_SurfaceObject *SO);
// True when the surface's State is one of the words of PLIV_DoNotSendStates
// (separated by blanks, commas or semicolons; any case).
bool PLIV_ExcludeFromSendToOrnu(const PLIV_SurfaceObject *SO);
