/*
 * Picks the triangles of a surface that enough selected nodes touch, and can add triangles round
 * nodes where that pick leaves separate fans. PLIV_getPatch tallies hits per triangle through the
 * node-to-triangle lists, turns the tally into patch arrays and hands both to find_bow_ties, which
 * names left-out triangles to add before the tally is read again. The sign of a tally carries the
 * state between the two: positive is selected, negative is touched but left out, zero is
 * untouched. Patch triangles keep the node indices of the full surface.
 */
#include "surface/geometry/surface_patches.h"

#include <cstdlib>
#include <set>
#include <vector>

#include "surface/geometry/geometry_preparation.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/mesh/edge_list.h"
#include "surface/mesh/incidence.h"
#include "surface/objects/surface_metrics.h"
#include "surface/objects/surface_object.h"

namespace {

// Patch triangles holding the edge {n1, n2}, or -1 after a message.
int hosts_of_edge(const char *FuncName, const PLIV_EDGE_LIST *EL, int n1, int n2) {
  // The triangle numbers written to inc are dropped; the caller needs only their count, 1 for an
  // edge on the patch's border and 2 for one shared by two patch triangles.
  int inc[PLIV_MAX_EDGE_HOSTS], n_inc = 0;
  if (!PLIV_Get_Incident(n1, n2, EL, inc, &n_inc, PLIV_MAX_EDGE_HOSTS, 0, false)) {
    PLR_Err("Failed in Get_Incident");
    return -1;
  }
  return n_inc;
}

// Fills the repair set with the touched-but-left-out triangles round every
// bow-tie node of the current patch (n_patch triangles).  False after a
// message when the patch's edge list or an incidence query fails.
bool find_bow_ties(const char *FuncName, const int *Nodes, int N_Nodes, int N_SurfNodes, const int *FaceSetList,
                   int N_FaceSet, const PLIV_MemberFaceSetsRecord *MF, const PLIV_PATCH *P, int n_patch,
                   const std::vector<int> &BeenSelected, int MinHits, int BowTieMode, int verb, std::set<int> *repair) {
  // Emptied on each call, so the selection loop in PLIV_getPatch stops once a pass finds nothing
  // more to add.
  repair->clear();
  if (n_patch <= 0) return true;
  // A surface holding only the patch's triangles (borrowed), for its edge list.
  PLIV_SurfaceObject *tmp = PLIV_Alloc_SurfObject_Struct(1);
  if (tmp != nullptr) {
    tmp->FaceSetList = P->FaceSetList;
    tmp->N_FaceSet = n_patch;
    // The patch's triangles still name full-surface nodes, so the node count has to be the full
    // one even for a tiny patch.
    tmp->N_Node = N_SurfNodes;
    tmp->NodeDim = tmp->FaceSetDim = 3;
  }
  const auto release = [&tmp] {
    if (tmp == nullptr) return;
    // Detached before the free, because PLIV_getPatch goes on using this array and its caller ends
    // up owning it.
    tmp->FaceSetList = nullptr;  // the patch's own
    PLIV_Free_Surface_Object(tmp);
  };
  if (tmp == nullptr || !PLIV_Mensoral_eng(tmp, "EdgeList", nullptr, 0, PLIV_Mensoral_dset_list()) ||
      tmp->EL == nullptr) {
    PLR_Err("Failed to create EdgeList");
    release();
    return false;
  }
  const PLIV_EDGE_LIST *EL = tmp->EL;
  bool ok = true;
  for (int i = 0; i < N_Nodes && ok; ++i) {
    const int n = Nodes[i];
    if (MF->N_Memb[n] <= 0) continue;
    int exposed = 0;
    for (int k = 0; k < MF->N_Memb[n] && ok; ++k) {
      const int t = MF->NodeMemberOfFaceSet[n][k];
      if (t < 0 || t >= N_FaceSet || BeenSelected[static_cast<size_t>(t)] <= 0) continue;
      const int *T = FaceSetList + 3 * static_cast<size_t>(t);
      // The edge list was built from the patch alone, so its triangle numbers are positions in the
      // patch; the surface index t must be translated before the edges can be queried.
      const int pt = PLIV_whichTri(EL, T[0], T[1], T[2], 0, verb == 0);
      if (pt < 0) continue;
      const int *Q = P->FaceSetList + 3 * static_cast<size_t>(pt);
      int other[2], no = 0;
      for (int j = 0; j < 3; ++j)
        if (Q[j] != n && no < 2) other[no++] = Q[j];
      for (int j = 0; j < no; ++j) {
        const int h = hosts_of_edge(FuncName, EL, n, other[j]);
        if (h < 0) {
          ok = false;
          break;
        }
        // A border edge has one host, so it is counted once. A closed fan round n gives 0, one
        // open fan gives 2 and two open fans meeting at n give 4, which is why 3 or more marks a
        // bow-tie.
        if (h == 1) ++exposed;
      }
    }
    if (!ok || exposed < 3) continue;
    if (verb)
      PLR_Note(
          "Bowtie at node %d in stiched surface. %d exposed edges.\nExposed edges > 2 are trouble for "
          "volume computations.\n%s\n",
          n, exposed, BowTieMode >= 2 ? "Patch will be modified" : "Patch will not be modified");
    // With MinHits 1 a single hit already selects a triangle, so no negative tally is left to draw
    // a repair from.
    if (MinHits == 1) {
      PLR_Warn(
          "Bowtie artifact was not expected\nwith MinHits == 1. No repair can be made.\nIf initial "
          "surface is a 2-manifold, \nsend us the data and command you used.\n");
    } else if (BowTieMode >= 2) {
      for (int k = 0; k < MF->N_Memb[n]; ++k) {
        const int t = MF->NodeMemberOfFaceSet[n][k];
        // Neighbouring bow-tie nodes can ask for the same triangle; the set keeps it once.
        if (t >= 0 && t < N_FaceSet && BeenSelected[static_cast<size_t>(t)] < 0) repair->insert(t);
      }
    }
  }
  release();
  return ok;
}

}  // namespace

PLIV_PATCH *PLIV_getPatch(const int *Nodes, int N_Nodes, int N_SurfNodes, const int *FaceSetList, int N_FaceSet,
                          const PLIV_MemberFaceSetsRecord *MF, int MinHits, int BowTieMode, int verb) {
  static const char FuncName[] = {"PLIV_getPatch"};
  if (!Nodes || !FaceSetList || !MF || !MF->N_Memb || !MF->NodeMemberOfFaceSet) {
    PLR_Err("NULL input %p, %p, %p\n", static_cast<const void *>(Nodes), static_cast<const void *>(FaceSetList),
            static_cast<const void *>(MF));
    return nullptr;
  }
  if (N_Nodes < 0 || N_FaceSet < 0) {
    PLR_Err("Negative counts (%d nodes, %d triangles)", N_Nodes, N_FaceSet);
    return nullptr;
  }
  std::vector<int> BeenSelected(static_cast<size_t>(N_FaceSet), 0);
  int touched = 0;
  for (int i = 0; i < N_Nodes; ++i) {
    const int n = Nodes[i];
    // n indexes the arrays of MF, so it is checked against MF's own count as well as the
    // surface's. The patch is not allocated yet, so this return has nothing to release.
    if (n < 0 || n >= N_SurfNodes || n >= MF->NodeCount) {
      PLR_Err(
          "Have a node (%d) in the patch that does not belong on this surface of %d nodes.\nMake sure ROI "
          "is being loaded onto correct surface.\n",
          n, N_SurfNodes);
      return nullptr;
    }
    for (int k = 0; k < MF->N_Memb[n]; ++k) {
      const int t = MF->NodeMemberOfFaceSet[n][k];
      if (t < 0 || t >= N_FaceSet) {
        PLR_Warn("Node %d >= %d\n", t, N_FaceSet);
        continue;
      }
      // Counts a triangle at its first hit only, making touched the number of distinct triangles.
      // Repairs come from touched triangles too, so this bounds the patch in every pass.
      if (BeenSelected[static_cast<size_t>(t)] == 0) ++touched;
      ++BeenSelected[static_cast<size_t>(t)];
    }
  }
  PLIV_PATCH *P = static_cast<PLIV_PATCH *>(calloc(1, sizeof(PLIV_PATCH)));
  if (!P) {
    fprintf(stderr, "Error %s: Could not allocate for BeenSelected or patch.\n", FuncName);
    return nullptr;
  }
  // At least one element, since calloc may return null for size zero and that would be taken for a
  // lack of memory.
  const size_t room = touched > 0 ? static_cast<size_t>(touched) : 1;
  P->FaceSetList = static_cast<int *>(calloc(3 * room, sizeof(int)));
  P->FaceSetIndex = static_cast<int *>(calloc(room, sizeof(int)));
  P->nHits = static_cast<int *>(calloc(room, sizeof(int)));
  if (!P->FaceSetList || !P->FaceSetIndex || !P->nHits) {
    fprintf(stderr, "Error %s: Could not allocate for Patch->FaceSetList || Patch_FaceSetIndex.\n", FuncName);
    PLIV_freePatch(P);
    return nullptr;
  }
  std::set<int> repair;
  // Each pass rebuilds the patch from its first entry. With MinHits 2, a triangle with one
  // selected node has tally 1 and becomes -1; if it lies at a bow-tie node it is set to 3, and the
  // next pass takes it with nHits 3. The added triangles can change the border, so the check runs
  // again.
  for (;;) {
    int cnt = 0;
    for (int t = 0; t < N_FaceSet; ++t) {
      int &c = BeenSelected[static_cast<size_t>(t)];
      // The test c > 0 keeps untouched triangles out when MinHits is 0 or less; the arrays have
      // room for touched ones only.
      if (c >= MinHits && c > 0) {
        for (int j = 0; j < 3; ++j) P->FaceSetList[3 * cnt + j] = FaceSetList[3 * static_cast<size_t>(t) + j];
        P->FaceSetIndex[cnt] = t;
        P->nHits[cnt] = c;
        ++cnt;
      } else if (c > 0) {
        c = -c;
      }
    }
    P->N_FaceSet = cnt;
    if (BowTieMode == 0) break;
    if (!find_bow_ties(FuncName, Nodes, N_Nodes, N_SurfNodes, FaceSetList, N_FaceSet, MF, P, cnt, BeenSelected, MinHits,
                       BowTieMode, verb, &repair)) {
      PLIV_freePatch(P);
      return nullptr;
    }
    for (int t : repair) BeenSelected[static_cast<size_t>(t)] = 3;
    if (BowTieMode < 2 || repair.empty()) break;
  }
  return P;
}

// Also serves a patch whose arrays were only partly allocated: the record starts zeroed and free
// accepts null.
bool PLIV_freePatch(PLIV_PATCH *Patch) {
  if (!Patch) return true;
  free(Patch->FaceSetIndex);
  free(Patch->FaceSetList);
  free(Patch->nHits);
  free(Patch);
  return true;
}

bool PLIV_ShowPatch(const PLIV_PATCH *Patch, FILE *out) {
  if (!out) out = stderr;
  if (!Patch) return true;
  fprintf(out, "Patch Contains %d triangles:\n", Patch->N_FaceSet);
  fprintf(out, "FaceIndex (nHits): FaceSetList[0..2]\n");
  for (int i = 0; i < Patch->N_FaceSet; ++i)
    fprintf(out, "%d(%d):   %d %d %d\n", Patch->FaceSetIndex[i], Patch->nHits[i], Patch->FaceSetList[3 * i],
            Patch->FaceSetList[3 * i + 1], Patch->FaceSetList[3 * i + 2]);
  return true;
}

unsigned char *PLIV_MaskOfNodesInPatch(const PLIV_SurfaceObject *SO, int *N_Used) {
  static const char FuncName[] = {"PLIV_MaskOfNodesInPatch"};
  // Set before the checks so that the early returns leave a defined count.
  if (N_Used) *N_Used = 0;
  if (!SO) {
    PLIV_SL_Err("NULL SO");
    return nullptr;
  }
  if (!SO->FaceSetList || SO->N_FaceSet <= 0) {
    PLIV_SL_Err("NULL or empty SO->FaceSetList");
    return nullptr;
  }
  // The geometry preparation's node-use mask is the one implementation.
  unsigned char *mask = PLIV_NodesUsedByTriangles(SO, N_Used);
  if (!mask) {
    // A triangle naming a node outside the surface also gives no mask: told as such, not as memory.
    bool outside = false;
    // Runs only after a failure, to choose the message. With 100 nodes the valid indices are 0 to
    // 99, so an index of 100 or -1 counts as outside.
    for (int k = 0; k < 3 * SO->N_FaceSet && !outside; ++k)
      outside = SO->FaceSetList[k] < 0 || SO->FaceSetList[k] >= SO->N_Node;
    if (outside)
      PLIV_SL_Err("A triangle names a node outside the surface's %d nodes", SO->N_Node);
    else
      PLIV_SL_Crit("Failed to allocate for NodesInPatchMesh");
  }
  return mask;
}
