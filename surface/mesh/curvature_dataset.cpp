/*
 * Turns a curvature record into a node dataset with one float column per value. The magnitudes are
 * computed first, then the dataset is made and the columns are added in a fixed order, stopping at
 * the first failure. Direction components and the second curvature pass through one scratch buffer
 * that is refilled for each column.
 */
#include <cmath>
#include <cstdio>
#include <vector>

#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_records.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/printed_reports.h"
#include "surface/mesh/curvature.h"

PLIV_DSET *PLIV_CurvatureToDset(const PLIV_SURFACE_CURVATURE *SC, const char *OutPrefix) {
  static const char FuncName[] = {"PLIV_CurvatureToDset"};
  // P1 and Kp1 are required. P2 and Kp2 may be null and then yield columns of zeros.
  if (!SC || SC->N_Node <= 0 || !SC->P1 || !SC->Kp1) return nullptr;
  const int n = SC->N_Node;
  std::vector<float> kpmag(static_cast<size_t>(n)), fvtmp(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const float k2 = SC->Kp2 ? SC->Kp2[i] : 0.0f;
    // Kp1 = 0.3 and Kp2 = 0.4 give 0.5; without Kp2 the result is the absolute value of Kp1.
    kpmag[static_cast<size_t>(i)] = std::sqrt(SC->Kp1[i] * SC->Kp1[i] + k2 * k2);
  }
  PLIV_DSET *dset = PLIV_CreateFullDsetPointer(OutPrefix ? OutPrefix : FuncName, PLIV_NODE_BUCKET, nullptr, nullptr, n);
  if (!dset) return nullptr;
  auto add = [&](const char *label, const float *col, const char *what) {
    if (PLIV_AddDsetNelCol(dset, label, PLIV_NODE_FLOAT, col, nullptr, 1)) return true;
    PLIV_S_Err("Failed to add col %s", what);
    return false;
  };
  // The three components of each direction, one column at a time.
  const char *const labels[2][3] = {{"P1x", "P1y", "P1z"}, {"P2x", "P2y", "P2z"}};
  float **const dirs[2] = {SC->P1, SC->P2};
  bool ok = true;
  for (int d = 0; d < 2 && ok; ++d)
    for (int c = 0; c < 3 && ok; ++c) {
      // The directions are stored as rows of three, so each component is gathered into a
      // contiguous column first.
      for (int i = 0; i < n; ++i) fvtmp[static_cast<size_t>(i)] = dirs[d] ? dirs[d][i][c] : 0.0f;
      ok = add(labels[d][c], fvtmp.data(), labels[d][c]);
    }
  if (ok) ok = add("Kp1", SC->Kp1, "Kp1");
  if (ok) {
    for (int i = 0; i < n; ++i) fvtmp[static_cast<size_t>(i)] = SC->Kp2 ? SC->Kp2[i] : 0.0f;
    ok = add("Kp2", fvtmp.data(), "Kp2");
  }
  if (ok) ok = add("Kpmag", kpmag.data(), "Kp");
  // A dataset lacking some of its columns is released, so the caller receives a complete one or
  // null.
  if (!ok) {
    PLIV_FreeDset(dset);
    return nullptr;
  }
  return dset;
}
