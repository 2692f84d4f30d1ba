// Small synthetic datasets and a python oracle for the time-series and mask tests.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "dataset/dataset.h"
#include "tests/support/oracle.h"

namespace tseries_test {

struct DsetFree {
  void operator()(THD_3DIM_DATASET *d) const { THD_free_dataset(d); }
};
using DsetPtr = std::unique_ptr<THD_3DIM_DATASET, DsetFree>;
struct ImFree {
  void operator()(MRI_IMAGE *im) const { mri_free(im); }
};
using ImPtr = std::unique_ptr<MRI_IMAGE, ImFree>;
struct CFree {
  void operator()(void *p) const { free(p); }
};
using MaskPtr = std::unique_ptr<uint8_t, CFree>;

// A dataset of nvals sub-bricks of one kind with zero-filled data in memory.
inline THD_3DIM_DATASET *make_dataset(int nx, int ny, int nz, int nvals, int kind) {
  THD_3DIM_DATASET *ds = EDIT_empty_copy(nullptr);
  THD_ivec3 n{{nx, ny, nz}};
  if (EDIT_dset_items(ds, EKV_nxyz, n, EKV_nvals, nvals, EKV_datum_all, kind, EKV_none) != 0) {
    THD_free_dataset(ds);
    return nullptr;
  }
  for (int k = 0; k < nvals; k++) EDIT_substitute_brick(ds, k, kind, nullptr);
  return ds;
}

// Runs python code with numpy/scipy; returns its standard output.
inline std::string run_python(const std::string &code) { return ornu_test::run_python(code).out; }

using ornu_test::parse_numbers;

}  // namespace tseries_test
