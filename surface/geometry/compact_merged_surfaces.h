// New surfaces from triangles over other node lists: a compact surface of
// the nodes a triangle list uses, and the concatenation of several
// surfaces.  Only N_Node, NodeDim, NodeList, N_FaceSet, FaceSetDim and
// FaceSetList are set; the caller releases the result with
// PLIV_Free_Surface_Object.
#pragma once

#include "surface/objects/surface_object.h"

// The surface of the N_Faces triangles FaceList (FaceDim node indices each,
// into the N_NodeList nodes NodeList of 3 floats) holding only the nodes
// they use, renumbered in order of first appearance; triangle order and
// winding are kept.  Null after a message for null input, an index outside
// the nodes, or no memory.
PLIV_SurfaceObject *PLIV_Patch2Surf(const float *NodeList, int N_NodeList, const int *FaceList, int N_Faces,
                                    int FaceDim);
// The N_Surf surfaces of SurfList one after another (null entries are
// skipped), each block of triangles shifted by the nodes before it.  An
// entry whose NodeDim or FaceSetDim differs from the first one with nodes
// is skipped with a message and set to null in SurfList.  Null after a
// message for null input or no memory.
PLIV_SurfaceObject *PLIV_MergeSurfs(PLIV_SurfaceObject **SurfList, int N_Surf);
