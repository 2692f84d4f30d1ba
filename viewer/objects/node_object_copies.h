// A markup displayable object repeated at every node of a surface: one copy
// of the source object's single element per node, each bound to its node.
#pragma once

#include "surface/objects/surface_object.h"
#include "viewer/objects/display_objects.h"

// A new entry (the caller frees the entry with free() and its object with
// PLIV_free_NIDO) holding a new markup object labelled
// "from_CommonNodeObject", parented by SO, whose group carries the source
// group's "bond", "coord_type", "default_font", "default_color" and
// "render_mode" (or their defaults) and, for every node k of SO, a copy of
// the source's one data element with "node" set to k.  The entry has kind
// NIDO and world coordinates.  Null, without a message, for a missing
// argument, an entry of another kind, or a source group that is not exactly
// one data element.
PLIV_DO *PLIV_Multiply_NodeObjects(const PLIV_SurfaceObject *SO, const PLIV_DO *DO);
