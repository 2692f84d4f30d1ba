// The winding of a surface's triangles relative to a centre point: choose
// it (outward or inward), reverse it, and measure how node normals point
// relative to a direction or to the surface's centre.  The normal of
// triangle (a, b, c) is (Pb - Pa) x (Pc - Pa); flipping a triangle swaps
// its first and third node.
#pragma once

#include "surface/objects/surface_object.h"

// Orients the N_FaceSet triangles FaceSetList (changed in place) over the
// N_Node nodes NodeList.  Orient > 0 asks for triangles facing away from
// Center (null: the mean of the nodes), < 0 towards it, 0 for no change.
// Force 0 decides for the whole list by majority; non-zero flips each
// triangle on its own (Force exactly 1 warns that consistency may be
// lost).  *Flipped (may be null) becomes 1 when a triangle changed.
// Returns 1 when at least as many triangles faced outward as inward before
// any change, -1 when fewer did, 0 after "Null or no input".
int PLIV_OrientTriangles(const float *NodeList, int N_Node, int *FaceSetList, int N_FaceSet, int Orient, int Force,
                         const float *Center, unsigned char *Flipped);
// PLIV_OrientTriangles on a surface; when triangles were flipped its edge
// list and neighbour lists are rebuilt and its normals recomputed.  Same result; 0 after a
// message for a null surface, bad input or a failed edge list (the
// triangles then stay flipped and the surface has no edge list).
int PLIV_OrientSOTriangles(PLIV_SurfaceObject *SO, int Orient, int Force, const float *Center);
// Flips every triangle.  1, or 0 after "Null or no input".
int PLIV_FlipTriangles(int *FaceSetList, int N_FaceSet);
// Flips every triangle of SO and recomputes its normals (the edge list is
// kept).  1, or 0 (silently) for a null surface or triangle list.
int PLIV_FlipSOTriangles(PLIV_SurfaceObject *SO);
// Fills (*Dots)[n] with the dot product of node n's normal with the unit
// direction Dir, or without Dir with the unit vector from the node to SO's
// Center (positive: the normal points towards the centre).  When *Dots is
// null a new zeroed array of N_Node floats is stored there (the caller
// frees it).  1, or 0 after "Null or no input" (no surface, no Dots, no
// node normals).
int PLIV_DotNormals(const PLIV_SurfaceObject *SO, const float *Dir, float **Dots);
