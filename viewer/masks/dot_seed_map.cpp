/*
 * Correlates one node's preprocessed series with a whole dataset. The node's row is found first,
 * then the preprocessed copy is fetched, and that row of the copy becomes the seed for
 * PLIV_dot_product.
 */
#include "viewer/masks/dot_seed_map.h"

#include <vector>

#include "surface/datasets/surface_dataset_lookups.h"
#include "surface/datasets/surface_dataset_values.h"
#include "surface/log/report.h"
#include "surface/stats/seed_correlation.h"

bool PLIV_DotXform_SeedMap(PLIV_DSET *dset, int node, int Max_Node_Index, NI_element *opts, PLIV_DSET **out) {
  static const char FuncName[] = {"PLIV_DotXform_SeedMap"};
  if (dset == nullptr || dset->dnel == nullptr || opts == nullptr || out == nullptr) {
    PLIV_SL_Err("NULL input");
    return false;
  }
  if (node < 0) {
    PLIV_SL_Err("Node %d not in dataset", node);
    return false;
  }
  const int row = PLIV_GetNodeRow_FromNodeIndex_s(dset, node, Max_Node_Index);
  if (row < 0) {
    PLIV_SL_Err("Node %d not in dataset", node);
    return false;
  }
  // Set before the copy is requested, because that request is given the same options.
  NI_set_attribute(opts, "normalize_dset", "y");
  PLIV_DSET *pre = PLIV_GetDotPreprocessedDset(dset, opts);
  if (pre == nullptr || pre->dnel == nullptr) {
    PLIV_SL_Err("Failed to get preprocessed dset");
    return false;
  }
  std::vector<double> seed(static_cast<size_t>(pre->dnel->vec_num));
  // The row was looked up in dset, so the copy must keep dset's row order.
  for (int k = 0; k < pre->dnel->vec_num; ++k) seed[k] = PLIV_GetDsetValInCol2(pre, k, row);
  return PLIV_dot_product(dset, seed.data(), out, opts);
}
