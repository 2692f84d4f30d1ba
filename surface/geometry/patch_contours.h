// The contour of a set of selected nodes on a triangulated surface, as a
// list of mesh edges of its patch (surface/geometry/surface_patches.h).
#pragma once

#include "surface/geometry/surface_patches.h"
#include "surface/objects/contour_edges.h"

// Contour edges (smaller node first, each once, ascending) of the N_Nodes
// selected Nodes on SO (which needs its member face sets MF).
// ContourMode 0: edges between two patch triangles (patch of MinHits 2)
// whose hits add up to 4 or 5 and whose nodes are both selected - the
// border of the region through selected nodes; mode 1: the boundary edges
// of the patch (MinHits 1, or of Patch).  Patch: a patch of the same
// selection to use (stays the caller's), or null.  isNodep: null (the mask
// of Nodes is made and dropped), pointing at null (the mask is made and
// handed over; the caller frees it), or pointing at a mask used as it is.
// verb 2 or more prints notes, the patch and each edge.  A mask made here
// is handed over also when no edge is found.  Returns a new
// array of *N_Edges edges (the caller frees it), or null: *N_Edges is -1
// after a message for bad input, failed allocation or an empty patch, and
// 0 when no edge qualifies.
PLIV_CONTOUR_EDGES *PLIV_GetContour(const PLIV_SurfaceObject *SO, const int *Nodes, int N_Nodes, int *N_Edges,
                                    int ContourMode, const PLIV_PATCH *Patch, unsigned char **isNodep, int verb);
