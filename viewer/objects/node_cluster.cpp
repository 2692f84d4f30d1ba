/*
 * Turns a node into the rank of its cluster and, on request, that cluster's record. The plane's
 * byte per node answers directly for ranks up to 254; the value 255 only says the rank is at least
 * that, and the clusters' own node lists are then searched. Rank r sits at list position r - 1,
 * and 0 means no cluster.
 */
#include "viewer/objects/node_cluster.h"

#include <cstdio>

#include "runtime/linked_lists.h"
#include "surface/colour/coordinate_bias.h"
#include "surface/log/printed_reports.h"

namespace {

bool holds(const PLIV_CLUST_DATUM *cd, int node) {
  for (int k = 0; cd != nullptr && cd->NodeList != nullptr && k < cd->N_Node; ++k)
    if (cd->NodeList[k] == node) return true;
  return false;
}

}  // namespace

int PLIV_NodeClustNumber(const PLIV_OVERLAYS *Sover, int node, const PLIV_SurfaceObject *SO, PLIV_CLUST_DATUM **ND) {
  static const char FuncName[] = {"PLIV_NodeClustNumber"};
  if (ND != nullptr) *ND = nullptr;
  if (Sover == nullptr || node < 0) return 0;
  if (SO == nullptr) SO = PLIV_SO_of_ColPlane(Sover);
  if (SO == nullptr || Sover->ClustOfNode == nullptr || Sover->ClustList == nullptr || node >= SO->N_Node) return 0;
  int r = Sover->ClustOfNode[node];
  if (r == 255) {
    // one byte per node: ranks from 255 on are found in the clusters, the
    // last that holds the node
    r = 0;
    // With 300 clusters this tests ranks 300 down to 255, so the first hit is the highest rank.
    for (int k = Sover->ClustList->size; k >= 255 && r == 0; --k)
      if (holds(static_cast<const PLIV_CLUST_DATUM *>(twl_data_at(Sover->ClustList, k - 1)), node)) r = k;
  }
  if (ND != nullptr && r != 0) {
    *ND = static_cast<PLIV_CLUST_DATUM *>(twl_data_at(Sover->ClustList, r - 1));
    if (*ND == nullptr) {
      PLIV_report_head(MLK_Error, FuncName, __FILE__, __LINE__);
      std::fprintf(stderr, "Null datum for node %d's cluster %d.\nThis should not happen\n", node, r);
      return 0;
    }
  }
  return r;
}
