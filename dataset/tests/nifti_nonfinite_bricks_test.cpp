// Loading NIfTI files whose sub-bricks hold zeros, NaNs and infinities in
// every part of the brick: the non-finite values come back bit for bit
// under the keep option and become zeros, counted once each in the
// warning, otherwise; whole files, sub-brick selections, both byte orders,
// compressed files and double data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/dataset.h"
#include "dataset/extract_keeping_nonfinite.h"
#include "tests/support/oracle.h"

namespace {

// Five bricks of 10x10x1: none with a zero, zeros only, non-finite values
// in the first block, the second block and the tail, a NaN first, and
// negative zeros beside an infinity.  raw gets nibabel's values as
// little-endian float32, brick after brick.
const char kWrite[] = R"PY(
import sys, numpy as np, nibabel as nib
path, raw, order, dtype = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
d = (np.arange(500, dtype=np.float64).reshape(5, 100) % 13 + 1.5).astype(np.float32)
d[1, [0, 50, 99]] = 0.0
d[2, 3], d[2, 70], d[2, 99], d[2, 10] = np.nan, np.inf, -np.inf, 0.0
d[3, 0] = np.nan
d[4, [5, 66]] = -0.0
d[4, 80] = np.inf
vol = np.ascontiguousarray(d.reshape(5, 1, 10, 10).transpose(3, 2, 1, 0)).astype(dtype)
hdr = nib.Nifti1Header(endianness=order)
nib.save(nib.Nifti1Image(vol, np.eye(4), hdr), path)
back = np.asarray(nib.load(path).dataobj).astype('<f4')
back.transpose(3, 2, 1, 0).reshape(5, 100).tofile(raw)
)PY";

uint32_t bits(float v) {
  uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// The values of every sub-brick of the dataset opened by name (a selector
// allowed), brick after brick; empty when it fails to load.
std::vector<float> load_all(const std::string &name, std::string *err) {
  testing::internal::CaptureStderr();
  std::vector<float> out;
  THD_3DIM_DATASET *ds = THD_open_dataset(name.c_str());
  if (ds != nullptr && THD_load_datablock(ds->dblk)) {
    for (int b = 0; b < DSET_NVALS(ds); b++) {
      float *v = THD_extract_to_float_keep_nonfinite(b, ds);
      if (v != nullptr) out.insert(out.end(), v, v + DSET_NVOX(ds));
      std::free(v);
    }
  }
  if (ds != nullptr) THD_free_dataset(ds);
  *err = testing::internal::GetCapturedStderr();
  return out;
}

TEST(NiftiNonfiniteBricks, RestoredOrZeroedInEveryBrick) {
  ornu_test::TempDir dir("nifti_nonfinite");
  ASSERT_TRUE(dir.ok());
  struct Case {
    const char *file, *order, *dtype;
  } cases[] = {{"le.nii", "<", "float32"}, {"be.nii", ">", "float32"},
               {"le.nii.gz", "<", "float32"}, {"f64.nii", "<", "float64"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = dir.file(c.file), raw = dir.file(std::string(c.file) + ".raw");
    ASSERT_TRUE(ornu_test::run_python(kWrite, {path, raw, c.order, c.dtype}).ok());
    const std::string bytes = ornu_test::read_file(raw);
    ASSERT_EQ(bytes.size(), 500u * 4u);
    std::vector<float> want(500);
    std::memcpy(want.data(), bytes.data(), bytes.size());

    // Whole file and a selection of bricks in another order.
    for (const std::string sel : {"", "[4,2,0,3]"}) {
      SCOPED_TRACE(sel);
      std::vector<int> order = {0, 1, 2, 3, 4};
      if (!sel.empty()) order = {4, 2, 0, 3};
      std::string err;
      std::vector<float> v = load_all(path + sel, &err);
      ASSERT_EQ(v.size(), order.size() * 100) << err;
      int nonfinite = 0;
      for (size_t b = 0; b < order.size(); b++)
        for (int k = 0; k < 100; k++) {
          const float w = want[size_t(order[b]) * 100 + size_t(k)];
          const float got = v[b * 100 + size_t(k)];
          if (std::isfinite(w)) {
            EXPECT_EQ(bits(got), bits(w)) << "brick " << order[b] << " voxel " << k;
          } else {
            ++nonfinite;
            EXPECT_EQ(bits(got), bits(0.0f)) << "brick " << order[b] << " voxel " << k;
          }
        }
      EXPECT_NE(err.find("corrected " + std::to_string(nonfinite) + " float errors"), std::string::npos) << err;

      THD_nifti_read_options_scope keep({1, 0});
      v = load_all(path + sel, &err);
      ASSERT_EQ(v.size(), order.size() * 100) << err;
      for (size_t b = 0; b < order.size(); b++)
        for (int k = 0; k < 100; k++) {
          const float w = want[size_t(order[b]) * 100 + size_t(k)];
          EXPECT_EQ(bits(v[b * 100 + size_t(k)]), bits(w)) << "brick " << order[b] << " voxel " << k;
        }
      EXPECT_EQ(err.find("float errors"), std::string::npos) << err;
    }
  }
}

}  // namespace
