// The sub-brick image records of a datablock: one record of its own per
// sub-brick, equal to what the image constructor makes for its kind.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>

#include "dataset/dataset.h"
#include "dataset/tests/dsrec_test_util.h"

using dsrec_test::make_dataset;
using DsetPtr = std::unique_ptr<THD_3DIM_DATASET, dsrec_test::DsetFree>;

namespace {

// Each sub-brick of ds has the kind kinds[k], a record byte for byte equal to
// a new bare image of that kind on the grid, and a record of its own.
void expect_bricks(THD_3DIM_DATASET *ds, const int *kinds, int n) {
  ASSERT_EQ(DSET_NVALS(ds), n);
  std::set<const MRI_IMAGE *> seen;
  int64_t total = 0;
  for (int k = 0; k < n; k++) {
    SCOPED_TRACE(k);
    const MRI_IMAGE *im = DSET_BRICK(ds, k);
    ASSERT_NE(im, nullptr);
    EXPECT_TRUE(seen.insert(im).second);
    MRI_IMAGE *fresh = mri_new_3D_nodata(DSET_NX(ds), DSET_NY(ds), DSET_NZ(ds), kinds[k]);
    EXPECT_EQ(std::memcmp(im, fresh, sizeof(MRI_IMAGE)), 0);
    mri_free(fresh);
    EXPECT_EQ(DSET_BRICK_BYTES(ds, k), int64_t(mri_kind_bytes(kinds[k])) * DSET_NVOX(ds));
    total += DSET_BRICK_BYTES(ds, k);
  }
  EXPECT_EQ(DSET_TOTALBYTES(ds), total);
}

}  // namespace

TEST(BrickRecords, RunsOfOneKindGiveRecordsOfTheirOwn) {
  DsetPtr ds(make_dataset(4, 3, 2, 1, MRI_short, false));
  ASSERT_NE(ds, nullptr);
  int kinds[7] = {MRI_short, MRI_short, MRI_float, MRI_float, MRI_float, MRI_byte, MRI_short};
  ASSERT_EQ(EDIT_dset_items(ds.get(), EKV_nvals, 7, EKV_datum_array, kinds, EKV_none), 0);
  expect_bricks(ds.get(), kinds, 7);

  // An empty copy takes the kinds of its template.
  DsetPtr copy(EDIT_empty_copy(ds.get()));
  expect_bricks(copy.get(), kinds, 7);

  // Data given to one sub-brick stay with it alone.
  EDIT_substitute_brick(ds.get(), 3, MRI_float, nullptr);
  for (int k = 0; k < 7; k++) EXPECT_EQ(DSET_ARRAY(ds.get(), k) != nullptr, k == 3) << k;
  EXPECT_EQ(DSET_ARRAY(copy.get(), 3), nullptr);
}
