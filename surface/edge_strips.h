// Edge strips: the chains of mesh edges that a plane crosses, in crossing
// order, each edge with its crossing point.  A strip list is a DList whose
// element data are strips and whose destructor is PLIV_free_strip.
#pragma once

#include "surface/lists.h"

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
