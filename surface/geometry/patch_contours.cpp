/*
 * Finds the contour by asking, for each edge of a patch of triangles, how many patch triangles
 * share it and how many selected nodes those triangles have. The node list becomes a byte mask,
 * the patch comes from the caller or is built from the list, and its triangles alone go into a
 * temporary edge list that one loop scans. *N_Edges is -1 from the start and turns 0 just before
 * that scan, so an early return reports failure without setting it again.
 */
#include "surface/geometry/patch_contours.h"

#include <cstdlib>

#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/mesh/edge_list.h"

PLIV_CONTOUR_EDGES *PLIV_GetContour(const PLIV_SurfaceObject *SO, const int *Nodes, int N_Nodes, int *N_Edges,
                                    int ContourMode, const PLIV_PATCH *Patch, unsigned char **isNodep, int verb) {
  static const char FuncName[] = {"PLIV_GetContour"};
  int dummy = 0;
  if (!N_Edges) N_Edges = &dummy;
  *N_Edges = -1;
  if (!SO || !SO->MF) {
    PLIV_SLP_Err("Member FaceSet not created.\n");
    return nullptr;
  }
  if (N_Nodes < 0 || (N_Nodes > 0 && !Nodes && !Patch)) {
    PLR_Err("Null or negative node list (%d)", N_Nodes);
    return nullptr;
  }
  unsigned char *isNode = (isNodep && *isNodep) ? *isNodep : nullptr;
  const bool own_mask = isNode == nullptr;
  // Settles the mask at the exits after it is filled: a caller's mask is untouched, one made here
  // is handed over on success if isNodep was given and freed otherwise. A return added below must
  // call it, or the mask leaks.
  auto drop_mask = [&](bool success) {
    if (!own_mask) return;
    if (success && isNodep) {
      *isNodep = isNode;
    } else {
      free(isNode);
    }
  };
  if (own_mask) {
    isNode = static_cast<unsigned char *>(calloc(SO->N_Node > 0 ? SO->N_Node : 1, 1));
    if (!isNode) {
      PLIV_SLP_Crit("Failed to allocate for isNode");
      return nullptr;
    }
    for (int i = 0; i < N_Nodes; ++i) {
      if (Nodes[i] < 0 || Nodes[i] >= SO->N_Node) {
        PLR_Err("Nodes[%d]=%d >= SO->N_Node %d\n", i, Nodes[i], SO->N_Node);
        free(isNode);
        return nullptr;
      }
      isNode[Nodes[i]] = 1;
    }
  }
  PLIV_PATCH *made = nullptr;
  const PLIV_PATCH *P = Patch;
  if (P) {
    if (verb >= 2) {
      PLR_Note("Using passed patch");
      PLIV_ShowPatch(P, stderr);
    }
  } else {
    if (verb >= 2) PLR_Note("Creating patch");
    if (ContourMode != 0 && ContourMode != 1) {
      PLIV_SL_Err("Bad contour mode");
      drop_mask(false);
      return nullptr;
    }
    made = PLIV_getPatch(Nodes, N_Nodes, SO->N_Node, SO->FaceSetList, SO->N_FaceSet, SO->MF, ContourMode == 0 ? 2 : 1,
                         0, verb);
    if (!made) {
      PLR_Err("Failed to form patch");
      drop_mask(false);
      return nullptr;
    }
    if (verb >= 2) PLIV_ShowPatch(made, stderr);
    P = made;
  }
  if (P->N_FaceSet <= 0) {
    PLIV_freePatch(made);
    drop_mask(true);
    return nullptr;
  }
  PLIV_EDGE_LIST *EL = PLIV_Make_Edge_List_eng(P->FaceSetList, P->N_FaceSet, SO->N_Node, SO->NodeList, 0, nullptr);
  if (!EL) {
    PLIV_freePatch(made);
    drop_mask(false);
    return nullptr;
  }
  auto *CE = static_cast<PLIV_CONTOUR_EDGES *>(malloc(sizeof(PLIV_CONTOUR_EDGES) * (EL->N_EL > 0 ? EL->N_EL : 1)));
  if (!CE) {
    PLIV_SLP_Crit("Failed to allocate for CE");
    PLIV_free_Edge_List(EL);
    PLIV_freePatch(made);
    drop_mask(false);
    return nullptr;
  }
  // A passed Patch skips the mode test above, so the mode is tested here before the scan.
  if (ContourMode != 0 && ContourMode != 1) {
    PLIV_SL_Err("Bad ContourMode");
    free(CE);
    PLIV_free_Edge_List(EL);
    PLIV_freePatch(made);
    drop_mask(false);
    return nullptr;
  }
  *N_Edges = 0;
  // An edge shared by several triangles fills that many consecutive rows, so stepping by the host
  // count meets each edge once.
  for (int i = 0; i < EL->N_EL;) {
    const int hosts = EL->ELps[i][2];
    bool take = false;
    if (ContourMode == 1) {
      take = hosts == 1;
    } else if (hosts == 2 && i + 1 < EL->N_EL) {
      // nHits counts a triangle's selected nodes. With both edge nodes selected, 2+2 and 2+3 mean
      // that at least one triangle has an unselected third node; 3+3 = 6 lies inside the region
      // and is left out.
      const int hits = P->nHits[EL->ELps[i][1]] + P->nHits[EL->ELps[i + 1][1]];
      take = (hits == 4 || hits == 5) && isNode[EL->EL[i][0]] && isNode[EL->EL[i][1]];
    }
    if (take) {
      CE[*N_Edges].n1 = EL->EL[i][0];
      CE[*N_Edges].n2 = EL->EL[i][1];
      if (verb >= 2)
        fprintf(stderr, "%s: Found edge made up of nodes [%d %d]\n", FuncName, CE[*N_Edges].n1, CE[*N_Edges].n2);
      ++*N_Edges;
    }
    // A host count of zero still moves on one row, which keeps the loop finite.
    i += hosts > 0 ? hosts : 1;
  }
  PLIV_free_Edge_List(EL);
  PLIV_freePatch(made);
  if (*N_Edges == 0) {
    free(CE);
    drop_mask(true);
    return nullptr;
  }
  auto *shrunk = static_cast<PLIV_CONTOUR_EDGES *>(realloc(CE, sizeof(PLIV_CONTOUR_EDGES) * *N_Edges));
  if (!shrunk) {
    PLIV_SLP_Crit("Failed to reallocate for CE");
    free(CE);
    *N_Edges = -1;
    drop_mask(false);
    return nullptr;
  }
  drop_mask(true);
  return shrunk;
}
