// The last step of loading a surface: its bounding values, the extent of
// the part of the mesh that triangles use, a guard against coordinates in
// oversized units, normals, the drawing views of its lists, and its node
// and triangle selection markers.
//
//   if (!PLIV_PrepSO_GeomProp_GL(SO)) ...   // on a marker failure SO is gone
#pragma once

#include "surface/objects/surface_object.h"

// The per-node mask of the nodes that some triangle uses (new, caller
// frees) and their number in *N_used.  Null, with *N_used 0, for a null
// surface, no nodes, or a triangle index outside 0..N_Node-1.
unsigned char *PLIV_NodesUsedByTriangles(const PLIV_SurfaceObject *SO, int *N_used);

// Prepares SO for display: measures its box when missing, sets the patch
// extent (N_patchNode, patchNodeMask when some nodes are unused,
// patchCenter, patchMaxDims, patchMinDims, patchaMinDims, patchaMaxDims),
// rescales by 319.7 when the coordinates span more than 1000 and
// PLIV_TESSCON_AutoScale is yes (every measured value with them), computes
// missing normals, points the glar_ views at the lists, sets the weights
// and selections, and makes the missing markers.  True on success.  False,
// SO kept, after "Failed to set dims!" or for a triangle naming a node
// outside the surface; false with SO released when a marker cannot be
// made.
bool PLIV_PrepSO_GeomProp_GL(PLIV_SurfaceObject *SO);
