// Checks and refinement of triangulated meshes: the triangles on the border
// of an open surface, centroid subdivision of large triangles, and the
// edges that pierce one of the surface's own triangles.
#pragma once

#include "surface/objects/surface_object.h"

// Counts the distinct triangles holding at least one border edge (an edge
// of exactly one triangle), in the order of their first border edge in
// the edge list (built through PLIV_Mensoral when missing).  `boundt`, when
// given, receives them: with `boundt_asmask` as a mask of N_FaceSet ints
// (cleared first, 1 for border triangles), otherwise as a list of
// triangle indices (room for N_FaceSet; untouched beyond the count).
// Returns the count: 0 for a closed surface, and 0 after a message when no
// edge list can be had.
int PLIV_BoundaryTriangles(PLIV_SurfaceObject *SO, int *boundt, int boundt_asmask);

// Splits every triangle of area above `maxarea` at its centroid (the
// triangle keeps two of its nodes and the centroid; two triangles are
// appended) until none is larger.  *NodeListp (3 floats per node, malloc'd)
// and *FaceSetListp (3 ints per triangle, malloc'd) are replaced by grown
// arrays with their counts.  Always prints a warning that the method is
// basic.  Returns 1; 0 after a message for null input, a maximum area of 0
// or less, or when memory runs out (the arrays and counts then describe
// the mesh reached so far).
int PLIV_Subdivide_Mesh(float **NodeListp, int *N_Node, int **FaceSetListp, int *N_FaceSet, float maxarea);

// Counts edges whose segment crosses, strictly between its nodes, a
// triangle other than its hosts, stopping after `stopat` (values below 2
// mean 1).  With `report`, one byte per node, each finding is printed and
// the two nodes of the edge are set to 1.  Returns the count; -1 after a
// logged error when the surface has no edge list.
int PLIV_isSelfIntersect(const PLIV_SurfaceObject *SO, int stopat, unsigned char *report);
