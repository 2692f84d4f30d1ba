/*
 * Builds display texts for graph points and edges from a dataset's own columns. The edge routine
 * turns an edge index into two point indices and asks the point routine for each name, so both
 * share one lookup from point index to names row. Point names stay in the dataset's storage, while
 * an edge text is a fresh malloc block.
 */
#include "surface/datasets/graph_labels.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/sorted_search.h"
#include "surface/datasets/graph_datasets.h"
#include "surface/datasets/graph_edge_indices.h"
#include "surface/datasets/surface_dataset_report.h"

char *PLIV_GDSET_Node_Label(PLIV_DSET *dset, int node) {
  static const char FuncName[] = "PLIV_GDSET_Node_Label";
  if (dset == nullptr || node < 0) return nullptr;
  int n_names = -2;
  char **names = PLIV_GDSET_GetPointNamesColumn(dset, &n_names, nullptr);
  // The count starts at -2, so a value still at -2 shows that no count was stored; only that case
  // is reported.
  if (names == nullptr) {
    if (n_names == -2) PLIV_DSET_ERR("No names!!");
    return nullptr;
  }
  int n_ind = -2;
  const int *ind = PLIV_GDSET_GetPointIndexColumn(dset, &n_ind, nullptr);
  int row;
  // Without an index column, a count of -1 means that point indices are row numbers, so node 4
  // takes row 4.
  if (ind)
    row = PLIV_ibinFind_identity(ind, n_ind, node);
  else if (n_ind == -1)
    row = node;
  else
    return nullptr;
  if (row < 0 || row >= n_names) return nullptr;
  return names[row];
}

char *PLIV_GDSET_Edge_Label(PLIV_DSET *dset, int eindex, const char *prefix, const char *sep) {
  static const char FuncName[] = "PLIV_GDSET_Edge_Label";
  if (dset == nullptr || eindex < 0) return nullptr;
  if (eindex > PLIV_GetDsetNodeIndexColMax(dset)) return nullptr;
  const NI_element *in = dset->inel;
  if (in == nullptr || in->vec_num != 3 || in->vec == nullptr || !in->vec[0] || !in->vec[1] || !in->vec[2])
    return nullptr;
  const int *E = static_cast<const int *>(in->vec[0]);
  int i1 = -1, i2 = -1;
  // When edge 7 sits in row 7 its points are read straight from that row; a list in another order
  // needs the search by index.
  if (eindex < in->vec_len && E[eindex] == eindex) {
    i1 = static_cast<const int *>(in->vec[1])[eindex];
    i2 = static_cast<const int *>(in->vec[2])[eindex];
  } else if (!PLIV_GDSET_EdgeIndex_To_Nodes(dset, eindex, &i1, &i2, nullptr)) {
    const char *lab = dset->ngr ? NI_get_attribute(dset->ngr, "label") : nullptr;
    PLIV_DSET_ERR("Failed to locate nodes of edge %d on dset %s\n", eindex, lab ? lab : "(null)");
    return nullptr;
  }
  if (i1 < 0 || i2 < 0) return nullptr;
  const char *l1 = PLIV_GDSET_Node_Label(dset, i1);
  const char *l2 = PLIV_GDSET_Node_Label(dset, i2);
  // An empty but non-null prefix still yields a text: with both names missing the result is the
  // separator alone.
  if (prefix == nullptr && l1 == nullptr && l2 == nullptr) return nullptr;
  const std::string s = std::string(prefix ? prefix : "") + (l1 ? l1 : "") + (sep ? sep : ",") + (l2 ? l2 : "");
  char *out = static_cast<char *>(std::malloc(s.size() + 1));
  if (out) std::memcpy(out, s.c_str(), s.size() + 1);
  return out;
}
