// Datasets named where an image file is expected: the dataset hooks of the
// image layer's reader by file name, on a NIfTI file written by nibabel.
#include "dataset/formats/image_file_datasets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "image/image.h"
#include "tests/support/oracle.h"

namespace {

TEST(ImageFileDatasets, SlicesVolumeAndCount) {
  ornu_test::TempDir dir("imgdset");
  ASSERT_TRUE(dir.ok());
  ASSERT_TRUE(ornu_test::run_python("import sys, numpy as np, nibabel as nib\n"
                                    "d=sys.argv[1]\n"
                                    "v=(np.arange(4*3*2*2).reshape(4,3,2,2,order='F')*7-20).astype(np.int16)\n"
                                    "im=nib.Nifti1Image(v,np.diag([2.0,-3.0,4.0,1.0]))\n"
                                    "im.header.set_slope_inter(1,0)\n"
                                    "nib.save(im,d+'/v.nii')\n",
                                    {dir.path()})
                  .ok());
  THD_install_image_reader_hooks();
  const std::string name = dir.file("v.nii");

  // Values in file order: x fastest, then y, z, sub-brick.
  MRI_IMARR *arr = mri_read_file(name.c_str());
  ASSERT_NE(arr, nullptr);
  ASSERT_EQ(arr->num, 4);  // 2 sub-bricks of 2 slices
  for (int s = 0; s < 4; ++s) {
    MRI_IMAGE *im = arr->imarr[s];
    ASSERT_EQ(im->kind, MRI_short);
    ASSERT_EQ(im->nx, 4);
    ASSERT_EQ(im->ny, 3);
    const int16_t *p = MRI_SHORT_PTR(im);
    for (int i = 0; i < 12; ++i) ASSERT_EQ(p[i], (s * 12 + i) * 7 - 20) << s << " " << i;
  }
  mri_imarr_destroy(arr);

  MRI_IMAGE *vol = mri_read(name.c_str());
  ASSERT_NE(vol, nullptr);
  EXPECT_EQ(vol->nz, 4);  // sub-bricks stacked along z
  EXPECT_FLOAT_EQ(vol->dy, 3.0f);
  EXPECT_EQ(MRI_SHORT_PTR(vol)[47], 47 * 7 - 20);
  mri_free(vol);

  EXPECT_EQ(mri_imcount(name.c_str()), 4);
  EXPECT_EQ(THD_dataset_image_count(dir.file("none.nii").c_str()), -1);
}

}  // namespace
