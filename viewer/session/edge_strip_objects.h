// The strips of a surface cut by planes shown as displayable objects: the
// crossed edges as segments, the crossing points joined into polylines and
// the crossing points as spheres, coloured so that each strip's start
// (red), end (blue) and openness (yellow or magenta open, green or white
// closed) show.
#pragma once

#include "surface/log/lists.h"
#include "surface/objects/surface_object.h"
#include "viewer/surface_viewer.h"

// Makes the objects the option words ask for ("ShowEdges",
// "ShowConnectedPoints", "ShowPoints", any case), adds them to the object
// vector, registers them with sv (every viewer in use when null) and draws
// sv.  False after a message when adding or registering failed; true
// otherwise (also when nothing was asked for or the strips are empty).
bool PLIV_display_edge_striplist(DList *striplist, PLIV_SurfaceViewer *sv, PLIV_SurfaceObject *SO, const char *options);
