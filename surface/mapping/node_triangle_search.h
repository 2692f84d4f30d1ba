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

// Barycentric weights of point p (projected into the plane of the triangle
// n0, n1, n2), for n0, n1, n2 in that order: the areas of the sub-triangles
// opposite each corner over the whole area.  A new array of three floats
// the caller frees; 1/3 each for a triangle of zero area; null when memory
// runs out.
float *PLIV_detWeight(const float *n0, const float *n1, const float *n2, const float *p);
