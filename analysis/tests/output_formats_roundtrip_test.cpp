// Every dataset format the programs write opens again with the same grid
// and values: a result written through the output set (the programs' one
// path to their dataset files) under each output name the programs take is
// opened by name and compared with what was written; nibabel reads the
// NIfTI files independently.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/output_set.h"
#include "dataset/dataset.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "runtime/prefilter.h"
#include "tests/support/oracle.h"

namespace {

constexpr int NX = 4, NY = 3, NZ = 2, NV = 2, NVOX = NX * NY * NZ;

float value_at(int k, int v) { return static_cast<float>(100 * k + v) + 0.25f * static_cast<float>(k + 1); }

// A float bucket of NV sub-bricks on a 4 x 3 x 2 grid, left to right,
// posterior to anterior, inferior to superior, with spacings and an origin
// that a reader cannot guess; named, as the programs name their result, by
// the output name.
THD_3DIM_DATASET *result_dataset(const std::string &name) {
  THD_3DIM_DATASET *ds = EDIT_empty_copy(nullptr);
  const THD_ivec3 n{{NX, NY, NZ}};
  const THD_fvec3 d{{-2.0f, -2.5f, 3.0f}}, o{{10.0f, 20.0f, 5.0f}};
  const THD_ivec3 orient{{ORI_L2R_TYPE, ORI_P2A_TYPE, ORI_I2S_TYPE}};
  EXPECT_EQ(EDIT_dset_items(ds, EKV_nxyz, n, EKV_xyzdel, d, EKV_xyzorg, o, EKV_xyzorient, orient, EKV_nvals, NV,
                            EKV_datum_all, MRI_float, EKV_type, HEAD_FUNC_TYPE, EKV_func_type, FUNC_BUCK_TYPE,
                            EKV_prefix, name.c_str(), EKV_none),
            0);
  for (int k = 0; k < NV; ++k) {
    auto *a = static_cast<float *>(std::calloc(NVOX, sizeof(float)));
    for (int v = 0; v < NVOX; ++v) a[v] = value_at(k, v);
    EDIT_substitute_brick(ds, k, MRI_float, a);
  }
  return ds;
}

void write_through_output_set(THD_3DIM_DATASET *ds, const std::string &name) {
  THD_output_set *os = THD_outset_new("Tester");
  const int k = THD_outset_add_dataset(os, name.c_str(), VIEW_ORIGINAL_TYPE);
  ASSERT_TRUE(THD_outset_check(os));
  ASSERT_EQ(THD_outset_write_dataset(os, k, ds), 1);
  ASSERT_EQ(THD_outset_commit(os), 1);
  THD_outset_free(os);
}

}  // namespace

TEST(OutputFormats, EveryWrittenFormatOpensAgainWithItsGridAndValues) {
  ornu_test::TempDir tmp("ornu_formats");
  ASSERT_TRUE(tmp.ok());
  THD_set_overwrite(0);
  struct Case {
    const char *name;    // the output name given to the program
    const char *opened;  // the file opened again
    bool grid;           // the format keeps the 3-D grid (1-D text and surface datasets keep rows only)
  };
  const Case cases[] = {
      {"brick", "brick+orig.HEAD", true},
      {"vol.nii", "vol.nii", true},
      {"volz.nii.gz", "volz.nii.gz", true},
      {"vol.zarl", "vol.zarl", true},
      {"vol.3D", "vol.3D", true},
      {"rows.1D", "rows.1D", false},
      {"nodes.zarl.dset", "nodes.zarl.dset", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    THD_3DIM_DATASET *ds = result_dataset(tmp.file(c.name));  // each run makes its result afresh
    write_through_output_set(ds, tmp.file(c.name));
    testing::internal::CaptureStderr();
    THD_3DIM_DATASET *back = THD_open_dataset(tmp.file(c.opened).c_str());
    const bool loaded = back != nullptr && DSET_load(back);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(back, nullptr) << err;
    ASSERT_TRUE(loaded) << err;
    ASSERT_EQ(DSET_NVALS(back), NV);
    ASSERT_EQ(DSET_NVOX(back), NVOX);
    if (c.grid) {
      EXPECT_EQ(DSET_NX(back), NX);
      EXPECT_EQ(DSET_NY(back), NY);
      EXPECT_EQ(DSET_NZ(back), NZ);
      // The same voxel centres in the same directions (a writer may keep the
      // grid under other, equivalent axis signs).
      for (int corner = 0; corner < 8; ++corner) {
        const THD_ivec3 ijk{{(corner & 1) ? NX - 1 : 0, (corner & 2) ? NY - 1 : 0, (corner & 4) ? NZ - 1 : 0}};
        const THD_fvec3 a = THD_3dmm_to_dicomm(ds, THD_3dind_to_3dmm(ds, ijk));
        const THD_fvec3 b = THD_3dmm_to_dicomm(back, THD_3dind_to_3dmm(back, ijk));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(a.xyz[i], b.xyz[i], 1e-4) << "corner " << corner;
      }
    }
    int wrong = 0;
    for (int k = 0; k < NV; ++k)
      for (int v = 0; v < NVOX; ++v)
        if (THD_voxel_value(back, v, k) != value_at(k, v)) ++wrong;
    EXPECT_EQ(wrong, 0);
    THD_free_dataset(back);
    THD_free_dataset(ds);
  }

  // nibabel reads the NIfTI files as the same grid and values: voxel (i, j, k)
  // at the coordinates the grid gives it (right-anterior-superior).
  const ornu_test::RunResult r = ornu_test::run_python(R"PY(
import sys
import numpy as np, nibabel as nib
for name in sys.argv[1:]:
    im = nib.load(name)
    a = np.asarray(im.dataobj, dtype=np.float64)
    assert a.shape[:3] == (4, 3, 2), (name, a.shape)
    a = a.reshape(4, 3, 2, -1)
    assert a.shape[3] == 2, (name, a.shape)
    v = np.arange(24).reshape(2, 3, 4).transpose(2, 1, 0)
    for k in range(2):
        want = 100 * k + v + 0.25 * (k + 1)
        assert np.array_equal(a[..., k], want.astype(np.float32)), (name, k)
    # x runs left to right from 10 mm left, y posterior from 20 mm posterior,
    # z superior from 5 mm: in RAS, x = 10 - 2i... with L2R the coordinate is
    # -(origin + i * |dx|) for the dataset's left-positive x.
    for ijk in [(0, 0, 0), (3, 2, 1), (1, 2, 0)]:
        i, j, k = ijk
        ras = im.affine @ np.array([i, j, k, 1.0])
        want = np.array([-(10.0 - 2.0 * i), -(20.0 - 2.5 * j), 5.0 + 3.0 * k])
        assert np.allclose(ras[:3], want, atol=1e-4), (name, ijk, ras[:3], want)
print("ok")
)PY",
                                                       {tmp.file("vol.nii"), tmp.file("volz.nii.gz")});
  EXPECT_TRUE(r.ok()) << r.out;
  EXPECT_EQ(r.out, "ok\n");
}
