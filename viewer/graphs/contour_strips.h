// Contour edges of a surface (pairs of node indices, in outline order) as
// the line strips and segments that draw them, with edges that leave the
// surface's nodes or its displayed patch left out.
#pragma once

#include <vector>

#include "surface/objects/contour_edges.h"
#include "surface/objects/surface_object.h"

// Node runs to draw as line strips, and the lift applied to every vertex.
struct PLIV_ContourStrips {
  std::vector<std::vector<int>> strips;
  float offset[3] = {0, 0, 0};
};

// The strips of a dataset contour, its edges taken in their order: an
// edge whose first node is where the current strip ends adds its second
// node, any other edge begins a new strip at its first node ((a,b), (b,c),
// (d,e) give a-b-c and d-e).  Edges with a node outside the surface are
// left out.  With a patch mask only edges with both nodes in the patch are
// drawn, from the first edge touching it, whose first node begins the first
// strip (a strip of that one node when the edge leaves the patch: it draws
// nothing); on a flat surface with normals every vertex is lifted by 3
// normals of that edge's second node.
PLIV_ContourStrips PLIV_ContourToStrips(const PLIV_SurfaceObject *SO, const PLIV_CONTOUR_EDGES *CE, int N_CE);

// The segments of a finished ROI's outline: every edge with both nodes on
// the surface (and, with a patch mask, in the patch).  With a patch mask on
// a flat surface with normals the lift is 3 normals of the second node of
// the first edge.
PLIV_ContourStrips PLIV_ROIOutlineSegments(const PLIV_SurfaceObject *SO, const PLIV_CONTOUR_EDGES *CE, int N_CE);
