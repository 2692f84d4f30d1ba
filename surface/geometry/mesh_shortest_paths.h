// Shortest paths along the edges of a triangulated surface (edge cost: the
// Euclidean distance of its nodes), optionally over a subset of the nodes;
// the path between two nodes that stays on the band of nodes next to a
// plane; node paths turned into edge-list rows.
//
//   float len; int n;
//   int *path = PLIV_Dijkstra(SO, 0, 42, NULL, NULL, 1, &len, &n);
//   ... free(path);
#pragma once

#include "surface/mesh/edge_list.h"
#include "surface/objects/drawn_rois.h"
#include "surface/objects/surface_object.h"

// The shortest path from Nx to Ny over the first-neighbour lists of SO: a
// new array of *N_Path node indices, Nx first and Ny last (the caller frees
// it), with its length in *Lfinal.  isNodeInMesh (N_Node bytes, or null for
// every node) and its count *N_isNodeInMesh limit the nodes the path may
// use and are consumed: every node settled before Ny is cleared and counted
// off (pass a copy to keep them).  Method 0 scans all nodes, method 1 a
// list of reached nodes; ties go to the lower node index or the earlier
// list entry.  On failure (nodes out of range or not in the mask, no
// first-neighbour lists, unreachable target, bad method): null, *Lfinal -1
// and *N_Path 0, after a message on standard error.
int *PLIV_Dijkstra(const PLIV_SurfaceObject *SO, int Nx, int Ny, unsigned char *isNodeInMesh, int *N_isNodeInMesh,
                   int Method_Number, float *Lfinal, int *N_Path);
// The same search through PLIV_Dijkstra_generic (messages under that name).
int *PLIV_Dijkstra_surf_generic(const PLIV_SurfaceObject *SO, int Nx, int Ny, unsigned char *isNodeInMesh,
                                int *N_isNodeInMesh, int Method_Number, float *Lfinal, int *N_Path);

// A new ROI datum (Type 4, PLIV_FreeROIDatum) holding the shortest path
// from Nx to Ny, and its length in PathLength, over the end nodes of the edges that the plane through
// node Nx, point P and node Ny crosses.  Null after a message when the
// plane cannot be made (the three points on a line) or the nodes are not
// linked along the cut ("Two points are not connected by intersection").
PLIV_ROI_DATUM *PLIV_Surf_Plane_Intersect_ROI(const PLIV_SurfaceObject *SO, int Nx, int Ny, const float *P);

// For each pair of consecutive nodes of Path (N nodes), the edge-list row
// of the edge between them: a new array (room for N entries, the caller
// frees it) of *N_Edge = N - 1 rows.  Null with *N_Edge 0 after "Failed in
// PLIV_FindEdge." when a pair is not an edge, or for bad input.
int *PLIV_NodePath_to_EdgePath(const PLIV_EDGE_LIST *EL, const int *Path, int N_Path, int *N_Edge);
