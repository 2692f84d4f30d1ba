/*
 * Walks the stroke data of a drawn ROI to list its nodes or find their range. node_total sizes the
 * array that PLIV_NodesInROI then fills, so the two loops must agree on which data they skip and
 * when a join is forgotten. PLIV_MinMaxNodesInROI walks the same data without building a list.
 */
#include "viewer/graphs/roi_nodes.h"

#include <algorithm>
#include <cstdlib>

#include "surface/log/report.h"
#include "surface/mesh/int_vectors.h"

namespace {

const PLIV_ROI_DATUM *datum(const DListElmt *el) { return static_cast<const PLIV_ROI_DATUM *>(el->data); }

// The total the list can hold: every node, less one per datum that starts
// where the previous one ended.
int node_total(const DList *dl) {
  // last is -1 while there is no datum to join to. An empty datum resets it, so equal nodes on
  // either side of the gap both count.
  int total = 0, last = -1;
  for (const DListElmt *el = dl->head; el; el = el->next) {
    const PLIV_ROI_DATUM *d = datum(el);
    if (d == nullptr || d->N_n <= 0 || d->nPath == nullptr) {
      last = -1;
      continue;
    }
    total += d->N_n - (d->nPath[0] == last ? 1 : 0);
    last = d->nPath[d->N_n - 1];
  }
  return total;
}

}  // namespace

int *PLIV_NodesInROI(const PLIV_DrawnROI *D_ROI, int *N, bool unique) {
  static const char FuncName[] = "PLIV_NodesInROI";
  *N = 0;
  if (D_ROI == nullptr || D_ROI->ROIstrokelist == nullptr || D_ROI->ROIstrokelist->size == 0) return nullptr;
  const int total = node_total(D_ROI->ROIstrokelist);
  if (total == 0) return nullptr;
  auto *nodes = static_cast<int *>(std::malloc(sizeof(int) * total));
  if (nodes == nullptr) {
    PLIV_report(MLK_Critical, MLA_PopUp, FuncName, __FILE__, __LINE__, "Failed to allocate for Nodes.");
    *N = -1;
    return nullptr;
  }
  // The paths {5, 6, 7} and {7, 8, 7} give a total of 3 + 2 = 5 but fill four places: 5, 6, 7, 8.
  // n may end below total but not above it, since the leading repeat is dropped here too.
  int n = 0, last = -1;
  for (const DListElmt *el = D_ROI->ROIstrokelist->head; el; el = el->next) {
    const PLIV_ROI_DATUM *d = datum(el);
    if (d == nullptr || d->N_n <= 0 || d->nPath == nullptr) {
      last = -1;
      continue;
    }
    // Every node equal to the previous datum's last node is left out,
    // wherever it stands in this datum.
    for (int k = 0; k < d->N_n; ++k)
      if (d->nPath[k] != last) nodes[n++] = d->nPath[k];
    last = d->nPath[d->N_n - 1];
  }
  *N = n;
  if (unique) {
    int count = 0;
    int *u = PLIV_UniqueInt(nodes, n, &count, 0);
    // The path array is finished with whether or not the distinct copy was made.
    std::free(nodes);
    if (u == nullptr) {
      *N = -1;
      return nullptr;
    }
    *N = count;
    return u;
  }
  return nodes;
}

bool PLIV_MinMaxNodesInROI(const PLIV_DrawnROI *D_ROI, int MinMax[2]) {
  MinMax[0] = MinMax[1] = -1;
  if (D_ROI == nullptr || D_ROI->ROIstrokelist == nullptr || D_ROI->ROIstrokelist->size == 0) return false;
  if (node_total(D_ROI->ROIstrokelist) == 0) return false;
  // The starting -1 cannot serve as a minimum, as no node number from 0 up is below it; this flag
  // lets the first node set both ends.
  bool any = false;
  for (const DListElmt *el = D_ROI->ROIstrokelist->head; el; el = el->next) {
    const PLIV_ROI_DATUM *d = datum(el);
    if (d == nullptr || d->nPath == nullptr) continue;
    for (int k = 0; k < d->N_n; ++k) {
      if (!any || d->nPath[k] < MinMax[0]) MinMax[0] = d->nPath[k];
      if (!any || d->nPath[k] > MinMax[1]) MinMax[1] = d->nPath[k];
      any = true;
    }
  }
  return any;
}
