// The gradient pass of the skull mask surface: every node above the lowest
// part of the head moves inward along its normal to the sample just before
// the steepest intensity drop, and the surface is then Taubin-smoothed.
#pragma once

#include "surface/objects/surface_object.h"
#include "surface/skullstrip/skull_strip_options.h"

struct PLIV_COMM_STRUCT;

// One gradient pass over SO (node normals required; NodeList is replaced
// and the normals rebuilt).  Nodes at a height of -45 mm or less stay.
// Returns 1; 0 after a message when memory runs out or the settings are
// unusable (no prepared volume, trav_step not positive), the surface then
// unchanged.
int PLIV_SkullMask(PLIV_SurfaceObject *SO, PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt, PLIV_COMM_STRUCT *cs);
