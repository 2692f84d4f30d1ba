/*
 * Finds the row of a colour plane that lists a node, trying the row with the node's own number
 * before searching NodeDef by scan or bisection.
 */
#include "surface/colour/plane_node_rows.h"

#include "runtime/sorted_search.h"
#include "runtime/trace.h"

namespace {

// Row `node` holds the node itself.
bool is_direct(const PLIV_OVERLAYS *Sover, int node) {
  // Without a dataset filled is 0, which disables the shortcut. Callers reject negative nodes and
  // a null NodeDef before NodeDef[node] is read.
  const int filled = Sover->dset_link && Sover->dset_link->dnel ? Sover->dset_link->dnel->vec_filled : 0;
  return node < filled && node < Sover->N_NodeDef && Sover->NodeDef[node] == node;
}

}  // namespace

int PLIV_GetNodeOverInd(const PLIV_OVERLAYS *Sover, int node) {
  ENTRY("PLIV_GetNodeOverInd");
  if (node < 0 || Sover == nullptr || Sover->NodeDef == nullptr) return -1;
  if (is_direct(Sover, node)) return node;
  for (int i = 0; i < Sover->N_NodeDef; ++i)
    if (Sover->NodeDef[i] == node) return i;
  return -1;
}

int PLIV_GetSortedNodeOverInd(const PLIV_OVERLAYS *Sover, int node) {
  ENTRY("PLIV_GetSortedNodeOverInd");
  if (node < 0 || Sover == nullptr || Sover->NodeDef == nullptr || Sover->N_NodeDef <= 0) return -1;
  if (is_direct(Sover, node)) return node;
  return PLIV_ibinFind(Sover->NodeDef, Sover->N_NodeDef, node);
}
