/*
 * Carries a point from a surface to its mapping reference and back by node index: node n of one
 * list is taken to correspond to node n of the other. Both directions first allocate the result as
 * a copy of the input point, then return that copy or overwrite it with a node's coordinates, and
 * free it when they fail. A negative *node starts a box search on the side where the point lies,
 * and the node found is stored there, so the return trip can reuse it without searching.
 */
#include "viewer/engine/mapping_reference.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "surface/datasets/object_type_names.h"
#include "surface/log/message_log.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/mesh/regions.h"
#include "viewer/objects/domain_parents.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/objects/surface_relations.h"

namespace {

// A null src still yields an array, with its contents unset, so callers must test their input
// pointer before they hand the result out.
float *new_point(const float *src) {
  auto *p = static_cast<float *>(std::malloc(3 * sizeof(float)));
  if (p != nullptr && src != nullptr) std::memcpy(p, src, 3 * sizeof(float));
  return p;
}

// Node n of SO into out; false when n is outside its node list.
bool node_xyz(const PLIV_SurfaceObject *SO, int n, float *out) {
  if (SO == nullptr || SO->NodeList == nullptr || n < 0 || n >= SO->N_Node) return false;
  // NodeDim is the stride between nodes: with NodeDim 3, node 2 starts at float 6. The cast makes
  // the product size_t, so a large node list cannot overflow int.
  std::memcpy(out, SO->NodeList + static_cast<size_t>(n) * SO->NodeDim, 3 * sizeof(float));
  return true;
}

PLIV_SurfaceObject *reference_of(const PLIV_SurfaceObject *SO, const PLIV_DO *dov, int N_dov) {
  if (SO->LocalDomainParentID == nullptr) return nullptr;
  const int i = PLIV_findSO_inDOv(SO->LocalDomainParentID, dov, N_dov);
  return i >= 0 ? static_cast<PLIV_SurfaceObject *>(dov[i].OP) : nullptr;
}

// The node of SO nearest to P among those PLIV_isinbox finds in the box of
// edge 5 around it (bounds included; the first of equal distances), -1 when
// none; *n_in_box gets their number.  The search result is released.
int nearest_node_in_box(const char *routine, const PLIV_SurfaceObject *SO, const float *P, int *n_in_box) {
  static const float edge[3] = {5.0f, 5.0f, 5.0f};
  PLIV_IsInBox IB = PLIV_isinbox(SO->NodeList, SO->N_Node, P, edge, 1);
  if (n_in_box) *n_in_box = IB.N_nodes;
  int best = -1;
  // best is a position in the search result, not a node number; IB.nodes translates it, and that
  // must happen before IB is released.
  for (int k = 0; k < IB.N_nodes; ++k)
    if (best < 0 || IB.dist[k] < IB.dist[best]) best = k;
  const int node = best < 0 ? -1 : IB.nodes[best];
  if (!PLIV_Free_IsInBox(&IB)) std::fprintf(stderr, "Error %s: Failed to free IB\n", routine);
  return node;
}

}  // namespace

int PLIV_MapRefRelative(int c, const int *list, int N_list, const PLIV_DO *dov) {
  static const char FuncName[] = "PLIV_MapRefRelative";
  if (PLIVg_DOv == nullptr || c < 0 || c >= PLIVg_N_DOv || PLIVg_DOv[c].ObjectType != SO_type) return -1;
  const auto *SO = static_cast<const PLIV_SurfaceObject *>(PLIVg_DOv[c].OP);
  if (!PLIV_ismappable(SO) || list == nullptr || N_list <= 0) return -1;
  int found = -1;
  for (int k = 0; k < N_list; ++k) {
    const int i = list[k];
    if (i < 0 || i >= PLIVg_N_DOv || PLIVg_DOv[i].ObjectType != SO_type) continue;
    if (!PLIV_isRelated_SO(SO, static_cast<const PLIV_SurfaceObject *>(PLIVg_DOv[i].OP), 1)) continue;
    // The scan goes on after the first hit only to report further relatives: if 4 and 7 in {4, 7}
    // are both related, 4 is returned and 7 gives a message.
    if (found < 0)
      found = i;
    else
      std::fprintf(stderr, "Error %s: I did not think that would occur! Ignoring other relatives for now.\n", FuncName);
  }
  (void)dov;
  return found;
}

float *PLIV_XYZ_XYZmap(const float *P, PLIV_SurfaceObject *SO, const PLIV_DO *dov, int N_dov, int *node,
                       int ignore_anat) {
  static const char FuncName[] = "PLIV_XYZ_XYZmap";
  float *out = new_point(P);
  if (out == nullptr) {
    std::fprintf(stderr, "Error %s: Could not allocate for XYZmap.\n", FuncName);
    return nullptr;
  }
  if (SO == nullptr || P == nullptr || node == nullptr) {
    std::free(out);
    return nullptr;
  }
  // Tested before mappability, so a surface of this kind gets its copy of P even where
  // PLIV_ismappable would refuse it, and *node stays as it was.
  if (PLIV_isLocalDomainParent(SO) || (ignore_anat == 0 && SO->AnatCorrect)) return out;
  if (!PLIV_ismappable(SO)) {
    PLIV_S_Warn("Surface is NOT mappable, returning NULL.");
    std::free(out);
    return nullptr;
  }
  if (*node < 0) {
    int n_in = 0;
    const int n = nearest_node_in_box(FuncName, SO, P, &n_in);
    PLIV_S_Note("%d nodes (out of %d) found in box\n", n_in, SO->N_Node);
    if (n < 0) {
      PLIV_S_Err("No node was close enough to XYZ=[%f %f %f], no linkage possible\n", P[0], P[1], P[2]);
      std::free(out);
      return nullptr;
    }
    *node = n;
  }
  PLIV_SurfaceObject *R = reference_of(SO, dov, N_dov);
  if (R == nullptr) {
    PLIV_S_Err("Failed in PLIV_findSO_inDOv This should not happen.");
    std::free(out);
    return nullptr;
  }
  // The index came from SO or from the caller, so it is checked against the reference's own node
  // count before anything is read.
  if (!node_xyz(R, *node, out)) {
    PLIV_S_Err("Node %d is not a node of the mapping reference", *node);
    std::free(out);
    return nullptr;
  }
  return out;
}

float *PLIV_XYZmap_XYZ(const float *M, PLIV_SurfaceObject *SO, const PLIV_DO *dov, int N_dov, int *node,
                       int ignore_anat) {
  static const char FuncName[] = "PLIV_XYZmap_XYZ";
  float *out = new_point(M);
  if (out == nullptr) {
    std::fprintf(stderr, "Error %s: Could not allocate for XYZ.\n", FuncName);
    return nullptr;
  }
  if (SO == nullptr || M == nullptr || node == nullptr) {
    std::free(out);
    return nullptr;
  }
  if (!PLIV_ismappable(SO)) {
    std::fprintf(stderr, "%s: Surface is NOT mappable, returning NULL.\n", FuncName);
    std::free(out);
    return nullptr;
  }
  PLIV_SurfaceObject *R = SO;
  // When SO serves as its own reference, R stays SO and the search below runs on SO itself. The
  // result is then the chosen node's position rather than M: M = (0, 0, 0) with nearest node (0.1,
  // 0, 0) gives (0.1, 0, 0).
  if (!(PLIV_isLocalDomainParent(SO) || (ignore_anat == 0 && SO->AnatCorrect))) {
    R = reference_of(SO, dov, N_dov);
    if (R == nullptr) {
      PLIV_S_Err("Failed in PLIV_findSO_inDOv This should not happen.");
      std::free(out);
      return nullptr;
    }
  }
  if (*node < 0) {
    const int n = nearest_node_in_box(FuncName, R, M, nullptr);
    if (n < 0) {
      // out still holds M here, so it is returned as the linked point. *node stays negative, which
      // tells the caller that no node was attached.
      if (SO->AnatCorrect || R == SO) {
        PLIV_SL_Warn("No node was close enough\nto XYZmap, linking by coordinate.");
        return out;
      }
      PLIV_SL_Warn("No node was close enough\nto XYZmap, no linkage possible.");
      std::free(out);
      return nullptr;
    }
    *node = n;
  }
  if (!node_xyz(SO, *node, out)) {
    PLIV_S_Err("Node %d is not a node of the surface", *node);
    std::free(out);
    return nullptr;
  }
  return out;
}
