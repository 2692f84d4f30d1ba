// A small graph dataset for the matrix tests: a full M x M graph (edge
// weights 1..M*M) with its graph record and colour plane, the border
// setting given, and the viewer state started.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "surface/colour/overlay_planes.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/graph_datasets.h"
#include "surface/datasets/surface_dataset_list.h"
#include "viewer/common_fields.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/viewer_startup.h"

namespace graph_fixture {

// Graphs made by make_graph; release_planes drops their colour planes (which
// hold a link to the dataset) so the viewer's shutdown can free them.
inline std::vector<PLIV_DSET *> &made() {
  static std::vector<PLIV_DSET *> v;
  return v;
}
inline void release_planes() {
  for (PLIV_DSET *d : made()) {
    PLIV_GRAPH_AUX *G = PLIV_ADO_GSaux(d);
    if (G && G->Overlay) PLIV_FreeOverlayPointer(G->Overlay);
    if (G) G->Overlay = nullptr;
  }
  made().clear();
}

// Sparse when i0 and i1 are given (one weight per pair); a closed shape
// other than "full" ("tri", "tri_diag") when named.
inline PLIV_DSET *make_graph(int M, int bordfrac, const std::vector<int> &i0 = {}, const std::vector<int> &i1 = {},
                             const char *shape = "full") {
  const std::string closed = shape;
  const int n = !i0.empty()            ? static_cast<int>(i0.size())
                : closed == "tri"      ? M * (M - 1) / 2
                : closed == "tri_diag" ? M * (M + 1) / 2
                                       : M * M;
  std::vector<float> w(n);
  for (int k = 0; k < n; ++k) w[k] = static_cast<float>(k + 1);
  float *vec[1] = {w.data()};
  PLIV_DSET *d = PLIV_FloatVec_to_GDSET(vec, 1, n, i0.empty() ? shape : "sparse", nullptr, nullptr,
                                        i0.empty() ? nullptr : i0.data(), i1.empty() ? nullptr : i1.data());
  if (d == nullptr) return nullptr;
  if (!PLIV_AddDsetSaux(d)) return nullptr;
  PLIV_GRAPH_AUX *G = PLIV_ADO_GSaux(d);
  G->Overlay = PLIV_CreateOverlayPointer("graph.dset", d, PLIV_sdset_id(d), nullptr);
  if (G->Overlay == nullptr) return nullptr;
  G->Overlay->GmatBord = bordfrac;
  G->Overlay->ShowMode = 1;
  PLIV_DSET *listed = d;
  if (!PLIV_InsertDsetPointer(&listed, PLIVg_CF->DsetList, 0)) return nullptr;
  made().push_back(d);
  return d;
}

}  // namespace graph_fixture
