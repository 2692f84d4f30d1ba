// Unit normals of a triangle mesh: one per triangle and one per node (the
// mean of the normals of the node's triangles), and the test whether a
// surface's node normals point away from its centre.
#pragma once

struct PLIV_SurfaceObject;

typedef struct {
  int N_Node;
  int N_Face;
  float *FaceNormList;  // three per triangle, new, owned by the caller
  float *NodeNormList;  // three per node, new, owned by the caller
} PLIV_SurfNormResult;

// Triangle and node normals of the mesh (three floats per node, three node
// indices per triangle).  A degenerate triangle gets (1, 1, 1); a node in no
// triangle gets (1, 1, 1) and is reported once per call unless
// PLIV_SurfNorm_set_warned(1) silenced it.  An index outside 0..N_Node-1
// is fatal (exit 1): callers check their lists first.
PLIV_SurfNormResult PLIV_SurfNorm(const float *NodeList, int N_Node, const int *FaceSetList, int N_FaceSet);
// Sets the process-wide flag that silences the notice about nodes in no
// triangle; returns the previous value.
int PLIV_SurfNorm_set_warned(int warned);

// 1 when most node normals point away from the surface's Center, -1 when
// most point towards it, 0 when tied or when the surface has no nodes ("No
// Nodes!").  Computes and stores the normals when the surface has none.
int PLIV_SurfNormDir(PLIV_SurfaceObject *SO);
