// Contour edges of a surface (pairs of node indices, in any order) as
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

// The strips of a dataset contour: edges that meet at a node are chained
// into one strip whatever their order and direction in the list (each edge
// drawn once; a closed outline gives a strip ending where it starts).  Edges with a node outside the
// surface are left out.  With a patch mask only edges with both nodes in
// the patch are drawn (from the first edge touching it), and on a flat
// surface with normals every vertex is lifted by 3 normals of the second
// node of that first edge.
PLIV_ContourStrips PLIV_ContourToStrips(const PLIV_SurfaceObject *SO, const PLIV_CONTOUR_EDGES *CE, int N_CE);

// The segments of a finished ROI's outline: every edge with both nodes on
// the surface (and, with a patch mask, in the patch).  With a patch mask on
// a flat surface with normals the lift is 3 normals of the second node of
// the first edge.
PLIV_ContourStrips PLIV_ROIOutlineSegments(const PLIV_SurfaceObject *SO, const PLIV_CONTOUR_EDGES *CE, int N_CE);
