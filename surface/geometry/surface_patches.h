// Patches: the triangles of a surface that hold at least MinHits of a set
// of selected nodes, with an optional check and repair of bow-ties (two
// fans of patch triangles that meet at a single node), and the mask of the
// nodes a surface's own triangles use.
#pragma once

#include <cstdio>

#include "surface/objects/member_face_sets.h"
#include "surface/objects/surface_object.h"

typedef struct {
  int N_FaceSet;      // triangles in the patch
  int *FaceSetList;   // 3 node indices (of the full surface) per patch triangle
  int *FaceSetIndex;  // index of each patch triangle in the full surface's list
  int *nHits;         // selected nodes of each triangle (3 for a repaired one)
} PLIV_PATCH;

// The patch of the N_Nodes selected Nodes (a node given twice counts twice)
// on the surface of N_SurfNodes nodes with the N_FaceSet triangles
// FaceSetList and member face sets MF: every triangle with at least MinHits
// selected nodes, in ascending triangle order.  BowTieMode 0 skips the
// bow-tie check, 1 reports bow-ties (with verb), 2 or more also adds the
// left-out triangles round a bow-tie node and selects again.  Returns a new
// patch (PLIV_freePatch; the arrays may be longer than N_FaceSet), or null
// after a message: null input, a node outside the surface, no memory, a
// failed edge list.
PLIV_PATCH *PLIV_getPatch(const int *Nodes, int N_Nodes, int N_SurfNodes, const int *FaceSetList, int N_FaceSet,
                          const PLIV_MemberFaceSetsRecord *MF, int MinHits, int BowTieMode, int verb);
// Releases the patch and whatever arrays it still holds; null is ignored.
// Always true.
bool PLIV_freePatch(PLIV_PATCH *Patch);
// Prints the patch's triangles on out (standard error when null).  True.
bool PLIV_ShowPatch(const PLIV_PATCH *Patch, FILE *out);

// A new mask of SO's N_Node bytes (the caller frees it), 1 for every node
// that one of its triangles uses; *N_Used gets their number (0 after any
// failure).  Null after a message for a null surface, no triangles, a
// triangle index outside the nodes, or no memory.
unsigned char *PLIV_MaskOfNodesInPatch(const PLIV_SurfaceObject *SO, int *N_Used);
