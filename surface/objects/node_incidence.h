// The fan of triangles round a node of a surface, from its edge list and
// first-neighbour rings.
#pragma once

#include "surface/objects/surface_object.h"

// The triangles round node n1 of SO (its EL and FN) in the order of its
// neighbour ring, into Incident; *N_Incident is the room on entry (1 to
// 1000) and the number stored on return.  True on success (nothing stored
// for a node with fewer than 3 neighbours, with a warning); false after an
// error for a bad room, a surface without its lists, a node outside FN,
// more triangles than room, or an open ring.
bool PLIV_Get_NodeIncident(int n1, const PLIV_SurfaceObject *SO, int *Incident, int *N_Incident);
