// The file-name filter a file-open dialog starts with, from the kind of
// file and the hemisphere of the surface it is for.
#pragma once

#include "surface/objects/surface_object.h"

// File kinds.
enum { PLIV_WILDCARD_DSET = 1, PLIV_WILDCARD_ROI = 2 };

// Writes the filter for file kind `kind` (1 datasets "*.dset", 2 drawn ROIs
// "*.roi", others "*") into filter (64 characters): a left (right) surface
// takes PLIV_LEFT_FILE_<KIND>_IDENTIFIER (PLIV_RIGHT_...) from the
// environment when set, cut to 63 characters.  False, filter untouched,
// for a null surface or buffer.
bool PLIV_WildcardChoice(int kind, const PLIV_SurfaceObject *SO, char filter[64]);
