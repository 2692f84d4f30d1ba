// One sub-brick as floats with non-finite values kept: a complex brick gives
// each voxel's magnitude (scaled by the brick factor), NaN and infinities
// carried through, whichever part holds them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "dataset/dataset.h"
#include "dataset/extract_keeping_nonfinite.h"

namespace {

// Fills a one-row complex brick with voxels of known magnitude, extracts it as floats once with no
// brick factor and once with 0.5, and compares voxel by voxel. Each pass builds and frees its own
// dataset, so no factor carries over.
TEST(ExtractKeepingNonfinite, ComplexBricksGiveTheMagnitude) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  // The pair 1e30, 1e30 has squares of 1e60, beyond float range: a plain float sum of squares
  // would give infinity instead of 1.41421356e30.
  struct Voxel {
    complex c;
    float magnitude;
  } voxels[] = {
      {{3.0f, 4.0f}, 5.0f},      {{-5.0f, 12.0f}, 13.0f}, {{0.0f, -2.5f}, 2.5f},  {{-7.0f, 0.0f}, 7.0f},
      {{0.0f, 0.0f}, 0.0f},      {{1e30f, 1e30f}, 1.41421356e30f},                 {{nan, 1.0f}, nan},
      {{2.0f, nan}, nan},        {{inf, 1.0f}, inf},      {{1.0f, -inf}, inf},
  };
  const int n = static_cast<int>(sizeof voxels / sizeof voxels[0]);
  for (float factor : {0.0f, 0.5f}) {
    SCOPED_TRACE(factor);
    THD_3DIM_DATASET *ds = EDIT_empty_copy(nullptr);
    THD_ivec3 dims{{n, 1, 1}};
    EDIT_dset_items(ds, EKV_nxyz, dims, EKV_nvals, 1, EKV_prefix, "cplx", EKV_none);
    EDIT_substitute_brick(ds, 0, MRI_complex, nullptr);
    auto *c = static_cast<complex *>(DSET_ARRAY(ds, 0));
    for (int k = 0; k < n; ++k) c[k] = voxels[k].c;
    EDIT_dset_items(ds, EKV_brick_fac_one + 0, factor, EKV_none);
    float *v = THD_extract_to_float_keep_nonfinite(0, ds);
    ASSERT_NE(v, nullptr);
    // A factor of 0 means unscaled, so the voxel 3, 4 must give 5 in that pass and 2.5 with 0.5.
    const float scale = factor == 0.0f ? 1.0f : factor;
    for (int k = 0; k < n; ++k) {
      const float want = voxels[k].magnitude * scale;
      // NaN compares unequal to itself and needs its own check; an infinity equals itself and
      // passes the float comparison.
      if (std::isnan(want))
        EXPECT_TRUE(std::isnan(v[k])) << "voxel " << k << ": " << v[k];
      else
        EXPECT_FLOAT_EQ(v[k], want) << "voxel " << k;
    }
    std::free(v);
    THD_delete_3dim_dataset(ds, false);
    std::free(ds);
  }
}

}  // namespace
