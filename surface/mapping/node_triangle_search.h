// Triangle search around nodes, and the node weights of a point in a
// triangle.
//
//   int tri[3] = {n0, n1, n2};  float P1[3] = {...};
//   if (PLIV_inNodeNeighb(SO, xyz, tri, P0, P1)) ... // tri: crossed triangle, P1: crossing
#pragma once

struct PLIV_SurfaceObject;

// Looks for a triangle crossed by the unbounded line through P0 and P1
// among the triangles around the nodes of nodeTri (searched in order,
// stopping at a negative index).  nodeList: three floats per node, or null
// for SO->NodeList (with a warning).  SO must carry FN and EL.  True when
// found: nodeTri then holds the triangle's nodes in FaceSetList order and
// P1 the crossing point; false leaves both unchanged (also after a message
// when SO lacks FN or EL or an incidence query fails).
bool PLIV_inNodeNeighb(const PLIV_SurfaceObject *SO, const float *nodeList, int nodeTri[3], const float *P0,
                       float P1[3]);

// Weights of point p for the nodes n0, n1, n2 (in that order), summing to
// 1: from the areas of three corner triangles built on auxiliary points
// per axis.  Where a denominator is 0 (a triangle in a plane x, y or z =
// constant) the weights are not numbers.  A new array of three floats the
// caller frees; null when memory runs out.
float *PLIV_detWeight(const float *n0, const float *n1, const float *n2, const float *p);
