// Small in-memory datasets for the record and editing tests.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/dataset.h"
#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_substitute_brick.h"

namespace dsrec_test {

// A dataset of nx*ny*nz voxels and nvals sub-bricks of one datum kind,
// with zero-filled data in memory. The caller frees it with THD_free_dataset.
inline THD_3DIM_DATASET *make_dataset(int nx, int ny, int nz, int nvals, int kind, bool with_data = true) {
  THD_3DIM_DATASET *ds = EDIT_empty_copy(nullptr);
  THD_ivec3 n{{nx, ny, nz}};
  if (EDIT_dset_items(ds, EKV_nxyz, n, EKV_nvals, nvals, EKV_datum_all, kind, EKV_none) != 0) {
    THD_free_dataset(ds);
    return nullptr;
  }
  if (with_data)
    for (int k = 0; k < nvals; k++) EDIT_substitute_brick(ds, k, kind, nullptr);
  return ds;
}

// A dataset of one sub-brick of the values (nx = their count) of the given
// kind, with the given brick factor.
template <typename T>
inline THD_3DIM_DATASET *one_brick(int kind, const std::vector<T> &v, float fac) {
  THD_3DIM_DATASET *ds = make_dataset(int(v.size()), 1, 1, 1, MRI_short, false);
  T *arr = static_cast<T *>(malloc(sizeof(T) * v.size()));
  memcpy(arr, v.data(), sizeof(T) * v.size());
  EDIT_substitute_brick(ds, 0, kind, arr);
  EDIT_dset_items(ds, EKV_brick_fac_one + 0, double(fac), EKV_none);
  return ds;
}

struct DsetFree {
  void operator()(THD_3DIM_DATASET *d) const { THD_free_dataset(d); }
};

}  // namespace dsrec_test
