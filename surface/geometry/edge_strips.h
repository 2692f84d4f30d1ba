// Edge strips: the chains of mesh edges that a plane crosses, in crossing
// order, each edge with its crossing point.  A strip list is a DList whose
// element data are strips and whose destructor is PLIV_free_strip.
#pragma once

#include "surface/geometry/surface_plane_intersection.h"
#include "surface/log/lists.h"

typedef struct {
  char *Parent_idcode_str;  // owned copy of the surface's identifier ("" when none)
  DList *Edges;             // edge-list row numbers stored as pointer-sized integers
  DList *Points;            // per edge 4 floats: x, y, z and the fraction along the edge
  DList *AuxList1;          // kept empty
  DList *AuxList2;          // kept empty
} PLIV_EDGE_STRIP;

// A new strip with four empty lists (the Points list frees its records)
// and a copy of parent (empty when null).  Null when memory runs out.
PLIV_EDGE_STRIP *PLIV_alloc_strip(const char *parent);
// Destroys the four lists and releases the strip; null does nothing.  Also
// the element destructor of strip lists (takes void *).
void PLIV_free_strip(void *strip);

// The crossed edges of cut SPI (made on SO, which has its edge list)
// ordered into strips: each walk starts at the first unplaced crossed edge
// and steps through crossed triangles not yet visited by any strip; the
// pieces of one open contour are then joined (PLIV_MergeStrips, "edges").
// A new list (dlist_destroy, then free) or null when the cut has no
// crossed edge, and after a message for null input, an edge with three or
// more hosting triangles ("Surface not 2 manifold. Will not proceed.") or a
// failed merge.  SPI is only read.
DList *PLIV_SPI_to_EdgeStrips(const PLIV_SurfaceObject *SO, const PLIV_SURF_PLANE_INTERSECT *SPI);

// Joins, in place, strips whose end edges are the same edge or lie in one
// triangle, until no pair does (a joined strip is released).  Mode must be
// "edges"; a list of fewer than two strips passes whatever the mode.  False
// after "Not ready for this, no sir." for another mode, or for null input.
bool PLIV_MergeStrips(DList *strips, const PLIV_SurfaceObject *SO, const char *mode);
