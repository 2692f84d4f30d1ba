// Normals and areas of mesh faces.  Node lists hold three floats per node
// (x, y, z); face lists hold a fixed number of node indices per face.  All
// arithmetic is single precision.
#pragma once

// Unit normal of the triangle P1, P2, P3 (right-hand rule of that corner
// order) into norm[3].  Returns 1, or 0 for a degenerate triangle (zero
// cross product), in which case norm is set to the placeholder (1, 1, 1).
int PLIV_TriNorm(const float *P1, const float *P2, const float *P3, float *norm);

// Area of the triangle P0, P1, P2 (never negative; 0 when degenerate).
float PLIV_TriSurf3(const float *P0, const float *P1, const float *P2);

// One area per triangle of a triangle list (three indices per face), in a
// new zero-filled array of N_FaceSet floats that the caller frees.  Null,
// after a message, for null lists, N_FaceSet < 1, a negative node index or
// when memory runs out.  The node count is not known here, so indices are
// only checked to be non-negative.
float *PLIV_TriSurf3v(const float *NodeList, const int *FaceSets, int N_FaceSet);

// One area per polygon of a face list of FaceSetDim (>= 3) corners per
// face, projected on the coordinate plane the face normal (three floats per
// face in FaceNormList) is least oblique to.  With SignedArea the sign tells
// the winding of the projected polygon; otherwise areas are unsigned.  A
// face whose normal is (0, 0, 0) is measured by its own vector area
// (unsigned) instead of giving 0/0.  New array of N_FaceSet floats, owned by
// the caller; null, after a message, on bad arguments (null lists, counts
// below 1, FaceSetDim < 3, a node index outside 0..N_Node-1) or when memory
// runs out.
float *PLIV_PolySurf3(const float *NodeList, int N_Node, const int *FaceSets, int N_FaceSet, int PolyDim,
                      const float *FaceNormList, unsigned char SignedArea);
