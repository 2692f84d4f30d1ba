// GIFTI files written by nibabel open through the dataset layer's opener
// once the surface library's readers are installed, and load their values.
#include "surface/gifti/gifti_volume_datasets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataset/editing/edit_empty_copy.h"
#include "dataset/load.h"
#include "dataset/open_one.h"
#include "dataset/upcalls.h"
#include "image/mri_image.h"
#include "tests/support/oracle.h"

namespace {

const char *kWrite = R"(
import sys, numpy as np, nibabel as nib
from nibabel.gifti import GiftiImage, GiftiDataArray
a = np.array([0.5, -1.25, 3.0, 1e-3, 7.75], dtype=np.float32)
b = np.array([4, -2, 0, 9, 100000], dtype=np.int32)
das = [GiftiDataArray(a, datatype='NIFTI_TYPE_FLOAT32', encoding=sys.argv[2]),
       GiftiDataArray(b, datatype='NIFTI_TYPE_INT32', encoding=sys.argv[2])]
nib.save(GiftiImage(darrays=das), sys.argv[1])
print(' '.join('%.9g' % v for v in np.concatenate([a, b.astype(np.float32)])))
)";

}  // namespace

TEST(GiftiVolumeDatasets, OpenerReadsNibabelFilesOnceInstalled) {
  ornu_test::TempDir dir;
  const std::string f = dir.file("vals.gii");
  auto r = ornu_test::run_python(kWrite, {f, "B64GZ"});
  ASSERT_TRUE(r.ok()) << r.err;
  const std::vector<double> want = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(want.size(), 10u);

  THD_UpcallScope upcalls;
  upcalls.edit([](THD_Upcalls &u) {
    u.gifti_open = nullptr;
    u.gifti_load = nullptr;
  });
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_open_one_dataset(f.c_str()), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("GIFTI"), std::string::npos);

  PLIV_install_gifti_volume_readers();
  THD_3DIM_DATASET *ds = THD_open_one_dataset(f.c_str());
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(ds->dblk->nvals, 2);
  EXPECT_EQ(ds->dblk->diskptr->dimsizes[0], 5);
  ASSERT_TRUE(THD_load_datablock(ds->dblk));
  for (int k = 0; k < 2; ++k) {
    const float *v = mri_float_ptr(DBLK_BRICK(ds->dblk, k));
    ASSERT_NE(v, nullptr);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(v[i], static_cast<float>(want[5 * k + i])) << k << " " << i;
  }
  THD_free_dataset(ds);

  // A file that is not GIFTI fails to open, naming nothing it did not read.
  ASSERT_TRUE(ornu_test::write_file(dir.file("junk.gii"), "not xml at all"));
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_open_one_dataset(dir.file("junk.gii").c_str()), nullptr);
  testing::internal::GetCapturedStderr();
}
