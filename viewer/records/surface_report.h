// The full information report of a surface: identity, files, relations,
// geometry, the first elements of every mesh list, colouring and attached
// drawing objects.  Installed as the information text of surfaces in the
// object-information table of the surface library.
#pragma once

#include "surface/log/lists.h"
#include "surface/objects/surface_object.h"

// A new text (caller frees); "NULL Surface Object Pointer." for null.
// DsetList (or null) is searched for the surface's convexity values.  Each
// list shows at most as many entries as the shorter lists before it (5 at
// most).
char *PLIV_SurfaceObject_Report(const PLIV_SurfaceObject *SO, DList *DsetList);
