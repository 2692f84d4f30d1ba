// Computing a mesh-to-mesh mapping: every chosen node of mesh 1 is cast
// along its normal (or a given direction) onto mesh 2; the crossed triangle
// hosts it and its three nodes with area weights carry values back, or the
// nearest mesh-2 node does, as the nearest-node mode says.
//
//   PLIV_M2M_STRUCT *M = PLIV_GetM2M_NN(SO1, SO2, nullptr, 0, nullptr, 0, -1, 0);
#pragma once

#include "surface/mapping/mesh_to_mesh_maps.h"

struct PLIV_SurfaceObject;

// Maps the nodes NL (NLn of them; every node of M1 when NL is null) of M1
// onto M2.  dir: three floats per M1 node (stride NodeDim), normalised in
// place for the listed nodes; null uses M1's NodeNormList.  lim: length of
// the cast segment (<= 0: 100).  dbg_node: an M1 node whose landing point
// is printed.  NNmode: 0 triangles only, 1 nearest node when no hit, 2
// nearest node when closer than the hit (also for > 3), 3 nearest node only
// (negative: 1).  Nodes with a zero direction get the nearest node (modes
// 1-3) or an empty entry.  A new record (PLIV_FreeM2M), or null after a
// message (null meshes, no nodes, no normals, bad node indices).
PLIV_M2M_STRUCT *PLIV_GetM2M_NN(const PLIV_SurfaceObject *M1, const PLIV_SurfaceObject *M2, const int *NL, int NLn,
                                float *dir, float lim, int dbg_node, int NNmode);
