// Sphere-to-sphere mapping: every node of sphere 1 (a standard mesh) is
// projected onto sphere 2 (a subject's sphere, centred and at its mean
// radius); the triangle of sphere 2 that the radial line crosses gives three
// nodes and area weights.  The nearest nodes are found with a node grid or
// with the classic slab search over the x-sorted nodes.
//
//   MorphInfo *MI = PLIV_MapSurface(std, subj, 0, nullptr, 0);
//   ... MI->ClsNodes[3*i+k], MI->Weight[3*i+k] ...
//   PLIV_Free_MorphInfo(MI);
#pragma once

struct PLIV_SurfaceObject;

typedef struct {
  char *IdText;      // identifier text (left null by the mapping)
  int N_Node_1;      // nodes of surface 1: the mapped nodes
  int N_Node_2;      // nodes of surface 2
  int N_FaceSet_1;   // triangles of surface 1
  float *Weight;     // 3 per node of surface 1: weights of ClsNodes, summing to 1
  int *ClsNodes;     // 3 per node of surface 1: corners on surface 2 of the triangle hit
  int *FaceSetList;  // copy of the triangles of surface 1
} MorphInfo;

// A new empty record, or null after a message.
MorphInfo *PLIV_Create_MorphInfo(void);
// Frees the record and its arrays; null is accepted.  Returns true.
bool PLIV_Free_MorphInfo(MorphInfo *MI);

// Maps surface 1 onto surface 2 (which must carry FN and EL).  verbose
// prints the radii and search set-up; prefix (or null) names a distortion
// file "<prefix>.<label of surface 2>.txt" with each node's displacement
// onto the sphere; classic selects the slab search.  A new record owned by
// the caller, or null after a message (no node on surface 2, a node of
// surface 1 at its centre, too many outliers on surface 2, no triangle).
MorphInfo *PLIV_MapSurface(const PLIV_SurfaceObject *surf1, const PLIV_SurfaceObject *surf2, int verbose,
                           const char *prefix, int classic);
MorphInfo *PLIV_MapSurfaceGrid(const PLIV_SurfaceObject *surf1, const PLIV_SurfaceObject *surf2, int verbose,
                               const char *prefix);
MorphInfo *PLIV_MapSurfaceSlab(const PLIV_SurfaceObject *surf1, const PLIV_SurfaceObject *surf2, int verbose,
                               const char *prefix);

// Slab search: the three positions in sorted2 (N2 nodes sorted by x, with
// their x values in sortedX) nearest to P, nearest first, -1 where none was
// found.  R is the mapping radius, A the area per node.  False after a
// message when the binary search fails.
bool PLIV_SlabSearch_3NN(const float *P, const float *sorted2, const float *sortedX, int N2, float R, float A,
                         int pos[3]);
// Updates the three nearest nodes (dist, pos) with nodes seg[0]..seg[1]
// of nodeList lying within `restr` of P on every axis.
void PLIV_Search_Min_Dist(const float *P, const float *nodeList, const int seg[2], float dist[3], int pos[3],
                          float restr);
// ((c - d) e - (a - b) d) / (b + c - a - d), in single precision.
float PLIV_AuxPointCoord(float a, float b, float c, float d, float e);
