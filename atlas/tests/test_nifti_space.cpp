// Template-space codes of NIfTI files, read and written, against nibabel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "atlas/dataset_space.h"
#include "atlas_fixture.h"
#include "dataset/dataset.h"
#include "dataset/formats/nifti_write.h"

using atlas_test::RegistryEnv;

namespace {

// Builds a zeroed 3x2x2 dataset of shorts that carries the given space text. The caller owns it
// and releases it in two steps: THD_delete_3dim_dataset, then free on the struct itself.
THD_3DIM_DATASET* small_dataset(const char* space) {
  THD_3DIM_DATASET* ds = EDIT_empty_copy(nullptr);
  THD_ivec3 n = {{3, 2, 2}};
  EDIT_dset_items(ds, EKV_nxyz, n, EKV_datum_all, MRI_short, EKV_nvals, 1, EKV_view_type, 2, EKV_none);
  // Twelve values for 3 * 2 * 2 voxels; a change to the grid above needs the same change here.
  EDIT_substitute_brick(ds, 0, MRI_short, std::calloc(12, sizeof(short)));
  THD_strlcpy(ds->template_space, space, sizeof ds->template_space);
  return ds;
}

}  // namespace

TEST_F(RegistryEnv, NiftiSpaceCodesAgreeWithNibabel) {
  write_spaces(
      "<TEMPLATE_SPACE space_name=\"TLRC\" generic_space=\"TLRC\" />\n"
      "<TEMPLATE_SPACE space_name=\"MNI_2009\" generic_space=\"MNI\" />\n"
      "<TEMPLATE_SPACE space_name=\"MNI\" generic_space=\"MNI\" />\n");
  // written by us, read by nibabel
  struct Case {
    const char* space;
    // MNI_2009, whose generic space is MNI, gets 4. ORIG and Elsewhere are both absent from the
    // description above, yet ORIG has its own code 1 while Elsewhere gets 5.
    int code;
  } cases[] = {{"TLRC", 3}, {"MNI_2009", 4}, {"ORIG", 1}, {"Elsewhere", 5}};
  for (const Case& c : cases) {
    THD_3DIM_DATASET* ds = small_dataset(c.space);
    std::string out = dir_ + "/w_" + c.space + ".nii";
    ASSERT_EQ(THD_write_nifti(ds, 0, out.c_str()), 0) << c.space;
    // Python's print ends the number with a newline, hence the one added to the expected text
    // below.
    std::string got = atlas_test::python("import nibabel as nib\nh=nib.load('" + out +
                                         "').header\nprint(int(h['sform_code']))\n");
    EXPECT_EQ(got, std::to_string(c.code) + "\n") << c.space;
    THD_delete_3dim_dataset(ds, false);
    std::free(ds);
  }
  // written by nibabel, read by us
  struct Back {
    int code;
    // Code 4 must come back as plain MNI, although MNI_2009 has the same generic space and is
    // registered before it.
    const char* space;
  } back[] = {{3, "TLRC"}, {4, "MNI"}, {1, "ORIG"}};
  for (const Back& b : back) {
    std::string f = dir_ + "/n" + std::to_string(b.code) + ".nii";
    std::string rc = atlas_test::python(
        "import numpy as np, nibabel as nib\n"
        "im=nib.Nifti1Image(np.zeros((3,2,2),np.int16),np.diag([2.,2.,2.,1.]))\n"
        "im.set_sform(np.diag([2.,2.,2.,1.]),code=" + std::to_string(b.code) + ")\n"
        "im.set_qform(np.diag([2.,2.,2.,1.]),code=" + std::to_string(b.code) + ")\n"
        "nib.save(im,'" + f + "')\nprint('ok')\n");
    // Without this stop a failed Python run would show up below as a failure of our reader.
    ASSERT_EQ(rc, "ok\n");
    THD_3DIM_DATASET* ds = THD_open_one_dataset(f.c_str());
    ASSERT_NE(ds, nullptr) << f;
    const char* sp = THD_get_space(ds);
    ASSERT_NE(sp, nullptr);
    EXPECT_STREQ(sp, b.space) << b.code;
    THD_delete_3dim_dataset(ds, false);
    std::free(ds);
  }
}
