// Spheres made by subdividing a regular icosahedron: binary subdivision
// (every triangle split into four, depth times) or linear subdivision
// (every icosahedron edge cut into depth pieces, each face filled with a
// regular triangular grid).  The result is a complete surface object with
// edge list, member face sets, normals and first-neighbour lists, its
// triangles wound so that the normals point outward.
//
//   PLIV_SurfaceObject *SO = PLIV_Bexalite(30.0f, 20, nullptr, "n", 1);  // ld20: 4002 nodes
//   ...
//   PLIV_Free_Surface_Object(SO);
#pragma once

#include "surface/objects/surface_object.h"

// Node and triangle counts of a build, computed in 64 bits: depth 0 gives
// 12 / 20, linear depth N gives 10 N^2 + 2 / 20 N^2, binary depth d gives
// 10 4^d + 2 / 20 4^d.  False for a negative depth.
bool PLIV_Bexalite_counts(int depth, bool binary, long long *n_node, long long *n_tri);

// A sphere of radius r around cen (three floats, null for the origin) from
// an icosahedron subdivided depth times: binary when bin is exactly "y",
// linear for any other text (null included).  ToSphere non-zero moves every
// node radially onto the sphere (isSphere 1); otherwise the new nodes stay
// on the flat faces (isSphere 2).  normdir is 1 and the triangles are wound
// outward.  The caller owns the result (PLIV_Free_Surface_Object).  Null
// after a message for a negative depth, a depth whose counts do not fit in
// int, no memory, or a failed edge list, winding pass or member face sets;
// a surface without FN when only the neighbour lists fail.
PLIV_SurfaceObject *PLIV_Bexalite(float r, int depth, const float *cen, const char *bin, int ToSphere);

// Tessellation steps of PLIV_Bexalite; they read the duplicate-node
// tolerance and node index of the build in progress and are only valid
// inside it.  Counters hold the index of the last value written (-1 when
// empty).
// Appends node (x, y, z).
void PLIV_addNode(float *NodeList, int *N_Node, float x, float y, float z);
// Appends triangle (n1, n2, n3).
void PLIV_addTri(int *FaceSetList, int *N_FaceSet, int n1, int n2, int n3);
// Splits triangle (n1, n2, n3) at its edge midpoints, recursing while
// curr_depth < recDepth and appending the four children at the last level.
void PLIV_binTesselate(float *NodeList, int *FaceSetList, int *N_Node, int *N_FaceSet, int recDepth, int curr_depth,
                       int n1, int n2, int n3);
// Fills triangle (n1, n2, n3) with a grid of N_Div steps per side.
void PLIV_tesselate(float *NodeList, int *FaceSetList, int *N_Node, int *N_FaceSet, int N_Div, int n1, int n2, int n3);
// The N_Div + 1 nodes along the edge from n1 to n2, reusing nodes already
// at an interior position (new array, caller frees), or null.
int *PLIV_divEdge(float *NodeList, int *N_Node, int n1, int n2, int N_Div);
// Emits the triangles between currFloor (N_Div + 2 nodes) and a new row of
// N_Div + 1 nodes from node1 to node2, then copies the new row over the
// start of currFloor.
void PLIV_triangulateRow(float *NodeList, int *FaceSetList, int *N_Node, int *N_FaceSet, int N_Div, int *currFloor,
                         int node1, int node2);
// Moves every node of SO radially onto the sphere (ctr, rad) (a node on the
// centre stays there) and marks SO a sphere of that centre and radius.
// True; false for a null surface.
bool PLIV_ProjectToSphere(PLIV_SurfaceObject *SO, const float *ctr, float rad);
