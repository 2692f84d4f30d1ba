// Principal curvatures and principal directions of a triangle mesh, per
// node, from each node's first-neighbour ring: every neighbour gives a
// normal curvature along its edge and a unit tangent direction, weighted by
// the areas of the triangles sharing the edge and summed into a curvature
// tensor.  A Householder reflection of the node normal brings the tensor into
// the tangent plane, where a 2x2 block gives both curvatures and directions.
#pragma once

#include "surface/datasets/surface_dataset.h"
#include "surface/mesh/edge_list.h"
#include "surface/mesh/first_neighbours.h"

// Curvature of every node of a surface.  A node for which no estimate could
// be made has zeros in P1, P2, Kp1 and Kp2 and is counted in N_Skipped.
typedef struct {
  int N_Node;     // number of nodes
  float **P1;     // N_Node rows of 3 (PLIV_allocate2D): first principal direction
  float **P2;     // N_Node rows of 3: second principal direction
  float *Kp1;     // N_Node values: first principal curvature
  float *Kp2;     // N_Node values: second principal curvature
  int N_Skipped;  // nodes without an estimate
} PLIV_SURFACE_CURVATURE;

// Principal curvatures of N_Node nodes (NodeList, 3 floats each) with unit
// normals NodeNormList (3 floats each), triangle areas PolyArea (N_FaceSet
// floats, at least one per triangle of SEL), first-neighbour rings FN and
// edge list SEL of the same mesh.
// The normal curvature of edge i-j is 2 N.(vj - vi) / |vj - vi|^2: positive
// when the neighbour lies on the side the normal points to.
// With Tij the unit tangent of edge i-j and Wij the area weights scaled to
// sum 1, Mi = sum_j Wij Kij Tij Tij^T; with Q the reflection of the normal,
// m = the block of rows and columns 1, 2 of Q^T Mi Q, r = |(m11, m21)|,
// c = m11 / r, s = m21 / r, G00 = r and G11 = c m22 - s m12:
// Kp1 = 3 G00 - G11, Kp2 = 3 G11 - G00, P1 = c t1 - s t2, P2 = s t1 + c t2
// (t1, t2 the second and third columns of Q).  A node with r = 0 (a flat ring
// or no neighbours) gets Kp1 = Kp2 = 0, P1 = t1 and P2 = t2.  A sphere of
// radius R gives 1/R for both whichever way its normals point.
// Per-node problems skip the node: a neighbour along the normal, an edge
// with no incident triangle or more than two, zero weights, a normal the
// reflection refuses.
// With OutName, writes "%f %f\n" (Kp1, Kp2) per node to that file; an
// existing file is replaced only when overwriting is allowed (-overwrite).
// verbose prints progress and the skipped nodes on standard error.
// Returns a new record that the caller frees with
// PLIV_Free_SURFACE_CURVATURE, or null after a message: null inputs,
// N_Node < 1, N_Neighb_max < 1, a neighbour index outside 0..N_Node-1,
// fewer areas than triangles, a failed incidence query, no memory.
PLIV_SURFACE_CURVATURE *PLIV_Surface_Curvature(const float *NodeList, int N_Node, const float *NodeNormList,
                                               const float *PolyArea, int N_FaceSet, const PLIV_NODE_FIRST_NEIGHB *FN,
                                               const PLIV_EDGE_LIST *SEL, const char *OutName, int verbose);

// Releases the record and whichever of its arrays are set.  Null is ignored.
void PLIV_Free_SURFACE_CURVATURE(PLIV_SURFACE_CURVATURE *SC);

// A new Node_Bucket dataset (named OutPrefix, or "PLIV_CurvatureToDset")
// of the record's N_Node rows with the Generic_Float columns P1x, P1y,
// P1z, P2x, P2y, P2z, Kp1, Kp2 and Kpmag (sqrt(Kp1^2 + Kp2^2)); null,
// silently, for a null record or one without nodes, P1 or Kp1, and after a
// message when a column cannot be added.
PLIV_DSET *PLIV_CurvatureToDset(const PLIV_SURFACE_CURVATURE *SC, const char *OutPrefix);

// Householder reflection Q = I - 2 W W^T that takes (1, 0, 0) to the unit
// normal N up to sign: Q is symmetric and orthogonal, its first column is
// +-N and its second and third columns span the plane perpendicular to N.
// Returns 1, or 0 with "Error PLIV_Householder: nd || ns = 0" for N exactly
// (1, 0, 0) or (-1, 0, 0) and for a non-finite N.
int PLIV_Householder(const float *N, float Q[3][3]);
