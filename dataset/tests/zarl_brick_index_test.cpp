// The sub-brick index a markup volume element names: an index at the top
// of the int range adds the element's columns after the last sub-brick
// without overflowing, and one beyond it is refused with a message.
#include <gtest/gtest.h>

#include <string>

#include "dataset/dataset.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_items.h"
#include "markup/ni_element.h"
#include "markup/ni_read.h"

namespace {

// Builds a 4 x 1 x 1 dataset with one float sub-brick. The caller owns it and releases it with
// THD_free_dataset.
THD_3DIM_DATASET *four_voxels() {
  THD_3DIM_DATASET *ds = EDIT_empty_copy(nullptr);
  const THD_ivec3 n{{4, 1, 1}};
  EXPECT_EQ(EDIT_dset_items(ds, EKV_nxyz, n, EKV_nvals, 1, EKV_datum_all, MRI_float, EKV_none), 0);
  THD_set_memory_type(ds->dblk, DATABLOCK_MEM_MALLOC);
  EXPECT_TRUE(THD_alloc_datablock(ds->dblk));
  return ds;
}

}  // namespace

TEST(ZarlBrickIndex, LargeIndicesAppendOrAreRefused) {
  // Both forms carry two columns that agree where the test looks. The dense one lists a pair for
  // each of the four voxels; the sparse one names voxel 0 with (1, 5) and voxel 3 with (4, 8). The
  // %s takes the index under test.
  const char *const elements[] = {
      "<VOLUME_DATA ni_type=\"2*float\" ni_dimen=\"4\" ORNU_index=\"%s\">1 5 2 6 3 7 4 8</VOLUME_DATA>",
      "<VOLUME_DATA_SPARSE ni_type=\"int,2*float\" ni_dimen=\"2\" ORNU_index=\"%s\">0 1 5 3 4 8</VOLUME_DATA_SPARSE>",
  };
  for (const char *form : elements) {
    SCOPED_TRACE(form);
    char text[256];
    // This is the largest 32-bit int, so adding a column number to it would overflow. The two
    // columns go after the one existing sub-brick instead, making three.
    std::snprintf(text, sizeof text, form, "2147483647");
    void *nel = NI_read_element_fromstring(text);
    ASSERT_NE(nel, nullptr);
    THD_3DIM_DATASET *ds = four_voxels();
    EXPECT_EQ(THD_add_bricks(ds, nel, nullptr), 2);
    ASSERT_EQ(DSET_NVALS(ds), 3);
    EXPECT_EQ(THD_voxel_value(ds, 0, 1), 1.0f);
    EXPECT_EQ(THD_voxel_value(ds, 3, 2), 8.0f);
    NI_free_element(nel);
    THD_free_dataset(ds);

    // This index does not fit in an int. The call adds nothing, and the dataset keeps its single
    // sub-brick.
    std::snprintf(text, sizeof text, form, "99999999999");
    nel = NI_read_element_fromstring(text);
    ASSERT_NE(nel, nullptr);
    ds = four_voxels();
    // The capture covers just this call, so the text examined below is the refusal message and not
    // output from parsing.
    testing::internal::CaptureStderr();
    EXPECT_EQ(THD_add_bricks(ds, nel, nullptr), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("ORNU_index=\"99999999999\" is beyond any sub-brick count"), std::string::npos) << err;
    EXPECT_EQ(DSET_NVALS(ds), 1);
    NI_free_element(nel);
    THD_free_dataset(ds);
  }
}
