// Small in-memory volumes for the slicing and resampling tests.
#pragma once

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dataset/dataset.h"
#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_substitute_brick.h"

namespace slicing_test {

struct DsetFree {
  void operator()(THD_3DIM_DATASET *d) const { THD_free_dataset(d); }
};
using DsetPtr = std::unique_ptr<THD_3DIM_DATASET, DsetFree>;

struct Grid {
  int n[3];
  float del[3];
  float org[3];
  int orient[3];
};

// A float dataset on the grid whose voxel (i, j, k) holds f(i, j, k).
inline DsetPtr float_volume(const Grid &g, const std::function<float(int, int, int)> &f) {
  THD_3DIM_DATASET *ds = EDIT_empty_copy(nullptr);
  THD_ivec3 n{{g.n[0], g.n[1], g.n[2]}};
  THD_fvec3 d{{g.del[0], g.del[1], g.del[2]}}, o{{g.org[0], g.org[1], g.org[2]}};
  THD_ivec3 ori{{g.orient[0], g.orient[1], g.orient[2]}};
  if (EDIT_dset_items(ds, EKV_nxyz, n, EKV_xyzdel, d, EKV_xyzorg, o, EKV_xyzorient, ori, EKV_nvals, 1,
                      EKV_datum_all, MRI_float, EKV_none) != 0) {
    THD_free_dataset(ds);
    return nullptr;
  }
  const size_t nv = size_t(g.n[0]) * g.n[1] * g.n[2];
  float *a = static_cast<float *>(malloc(sizeof(float) * nv));
  for (int k = 0; k < g.n[2]; k++)
    for (int j = 0; j < g.n[1]; j++)
      for (int i = 0; i < g.n[0]; i++) a[i + g.n[0] * (j + size_t(g.n[1]) * k)] = f(i, j, k);
  EDIT_substitute_brick(ds, 0, MRI_float, a);
  return DsetPtr(ds);
}

// The numbers as a python list text.
template <typename T>
std::string py_list(const T *v, size_t n) {
  std::string s = "[";
  char buf[64];
  for (size_t q = 0; q < n; q++) {
    snprintf(buf, sizeof buf, "%.9g,", double(v[q]));
    s += buf;
  }
  return s + "]";
}

}  // namespace slicing_test
