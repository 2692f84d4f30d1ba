// Triangle paths along a plane cut: the band of crossed triangles that
// follows the cut from the first node of a node path to its last, found by
// walking the cut both ways (keeping the shorter walk), by collecting the
// crossed triangles that host the path's edges, or by following one
// triangle branch.  Every result is a new int array the caller frees.
#pragma once

#include "surface/geometry/surface_plane_intersection.h"
#include "surface/geometry/triangle_branches.h"
#include "surface/mesh/edge_list.h"

// True when rows E1 and E2 of EL join the same two nodes.
bool PLIV_isSameEdge(const PLIV_EDGE_LIST *EL, int E1, int E2);

// The crossed triangles from the first node of nPath (N_nPath nodes) to
// its last, walking the cut SPI from triangle to triangle in both
// directions; the shorter walk (the first on a tie) is returned with its
// count in *N_tPath and its length (along the crossing points) in
// *dinters.  A walk stops early, successfully, once it exceeds dmax.  Null
// with *N_tPath 0 after a message when no start triangle is found or a
// walk fails (for instance at the surface border).
int *PLIV_IntersectionStrip(const PLIV_SurfaceObject *SO, const PLIV_SURF_PLANE_INTERSECT *SPI, const int *nPath,
                            int N_nPath, float *dinters, int *N_tPath, float dmax);

// The walk from triangle T (entered across row E1, left across row E2)
// through crossed, unvisited triangles until an exit edge touches node Ny
// or the running distance *d exceeds dmax; triangles are appended to tPath
// (room for every triangle of the surface) and marked in Visited.  False
// after a message when the walk meets the border or a visited triangle.
bool PLIV_FromIntEdgeToIntEdge(int T, int E1, int E2, const PLIV_EDGE_LIST *EL, const PLIV_SURF_PLANE_INTERSECT *SPI,
                               int Ny, float dmax, unsigned char *Visited, float *d, int *tPath, int *N_tPath);

// The crossed triangles hosting the edges of nPath in path order, with a
// bridging triangle between two that share only a node (when the surface
// has one); a triangle equal to the previous one is not repeated.  Null
// with *N_tPath 0 after "Failed in PLIV_FindEdge." when two consecutive
// nodes form no edge.
int *PLIV_NodePath_to_TriPath_Inters(const PLIV_SurfaceObject *SO, const PLIV_SURF_PLANE_INTERSECT *SPI,
                                     const int *nPath, int N_nPath, int *N_tPath);

// The part of branch B from the triangle holding the first node of nPath
// to the first one holding its last node, in the direction in which the
// path's second (two nodes) or third node comes sooner.  Null with
// *N_tPath 0 after a message when the branch does not start at the path's
// first node, or the path is not completed within the branch.
int *PLIV_NodePath_to_TriPath_Inters_OLD(const PLIV_SurfaceObject *SO, const PLIV_TRI_BRANCH *B, const int *nPath,
                                         int N_nPath, int *N_tPath);
