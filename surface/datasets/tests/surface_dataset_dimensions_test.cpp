// Dimensions, scale factors, the index-to-coordinate matrix and brick types
// of surface datasets, with short attributes from files.
#include "surface/datasets/surface_dataset_dimensions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "markup/ni_columns.h"
#include "markup/ni_rowtype.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_types.h"

namespace {

// Wraps n values in an ORNU_atr element with a single column, names it through atr_name and puts
// it in the dataset's group. The tests don't free it. The row count n is what makes an attribute
// short, since the getters under test are told nothing else about its length.
void add_attr(PLIV_DSET *d, const char *name, int datum, const void *vals, int n) {
  NI_element *nel = NI_new_data_element("ORNU_atr", n);
  NI_set_attribute(nel, "atr_name", name);
  NI_add_column(nel, datum, vals);
  NI_add_to_group(d->ngr, nel);
}

// Copies five ints out at once, because the getter hands back a pointer to a slot that later calls
// reuse. The source must have five readable ints, even for a null dataset.
std::vector<int> five(const int *v) { return std::vector<int>(v, v + 5); }

TEST(DsetDimensions, DefaultsAttributesAndShortAttributes) {
  PLIV_DSET *d = PLIV_CreateDsetPointer(nullptr, PLIV_NODE_BUCKET, nullptr, nullptr, 1000);
  // Without the attribute, the row count given at creation stands in as the first dimension, here
  // 1000, and the rest are 0. A null dataset puts -1 there instead.
  EXPECT_EQ(five(PLIV_GetDatasetDimensions(d)), (std::vector<int>{1000, 0, 0, 0, 0}));
  EXPECT_FALSE(PLIV_Dset_Has_2nd_Dim(d));
  EXPECT_EQ(five(PLIV_GetDatasetDimensions(nullptr)), (std::vector<int>{-1, 0, 0, 0, 0}));
  const int dims[5] = {64, 64, 30, 0, 0};
  add_attr(d, "DATASET_DIMENSIONS", NI_INT, dims, 5);
  EXPECT_EQ(five(PLIV_GetDatasetDimensions(d)), (std::vector<int>{64, 64, 30, 0, 0}));
  EXPECT_TRUE(PLIV_Dset_Has_2nd_Dim(d));
  PLIV_FreeDset(d);

  PLIV_DSET *s = PLIV_CreateDsetPointer(nullptr, PLIV_NODE_BUCKET, nullptr, nullptr, 10);
  const int two[2] = {64, 1};
  add_attr(s, "DATASET_DIMENSIONS", NI_INT, two, 2);  // too short: padded, never over-read
  EXPECT_EQ(five(PLIV_GetDatasetDimensions(s)), (std::vector<int>{64, 1, 0, 0, 0}));
  // A second dimension of 1 doesn't count as one: {64, 1} gives false, whereas {64, 64, 30} above
  // gives true.
  EXPECT_FALSE(PLIV_Dset_Has_2nd_Dim(s));
  // The 7 is a marker. Six values can't fill the twelve the matrix needs, so the getter returns
  // null and must leave the caller's matrix as it was.
  float m[4][4] = {{7}};
  const float six[6] = {1, 2, 3, 4, 5, 6};
  add_attr(s, "IJK_TO_DICOM_REAL", NI_FLOAT, six, 6);
  EXPECT_EQ(PLIV_GetDatasetI2X(s, m), nullptr);
  EXPECT_EQ(m[0][0], 7.0f);
  PLIV_FreeDset(s);
}

// Results sit in ten rotating slots. Datasets have 100 to 110 rows, so the first result still
// reads 100 through the tenth call, and the eleventh call overwrites its slot with 110.
TEST(DsetDimensions, SlotsLastTenCalls) {
  std::vector<PLIV_DSET *> ds;
  std::vector<const int *> res;
  for (int i = 0; i < 11; ++i) {
    ds.push_back(PLIV_CreateDsetPointer(nullptr, PLIV_NODE_BUCKET, nullptr, nullptr, 100 + i));
    res.push_back(PLIV_GetDatasetDimensions(ds.back()));
    if (i < 10) {
      EXPECT_EQ(res[0][0], 100);
    }
  }
  EXPECT_EQ(res[0][0], 110);
  for (PLIV_DSET *d : ds) PLIV_FreeDset(d);
}

TEST(DsetDimensions, MatrixFactorsAndBrickTypes) {
  PLIV_DSET *d = PLIV_CreateDsetPointer(nullptr, PLIV_NODE_BUCKET, nullptr, nullptr, 2);
  const int iv[2] = {1, 2};
  const unsigned char bv[2] = {1, 2};
  const float fv[2] = {1, 2};
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "i", PLIV_NODE_INT, iv, nullptr, 1), 1);
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "r", PLIV_NODE_Rb, bv, nullptr, 1), 1);
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "f", PLIV_NODE_FLOAT, fv, nullptr, 1), 1);
  // The int column has no brick type and gives -1, the byte column gives 0 and the float column 3.
  // Index 3 is past the last column and also gives 0, so 0 alone doesn't prove a byte column.
  EXPECT_EQ(PLIV_GetBrickType(d, 0), -1);
  EXPECT_EQ(PLIV_GetBrickType(d, 1), 0);
  EXPECT_EQ(PLIV_GetBrickType(d, 2), 3);
  EXPECT_EQ(PLIV_GetBrickType(d, 3), 0);
  EXPECT_EQ(PLIV_GetBrickFactor(d, 0), 0.0f);
  EXPECT_EQ(PLIV_GetDatasetFactors(d), nullptr);
  const float facs[2] = {2.5f, 0};
  add_attr(d, "BRICK_FLOAT_FACS", NI_FLOAT, facs, 2);
  EXPECT_EQ(PLIV_GetBrickFactor(d, 0), 2.5f);
  EXPECT_EQ(PLIV_GetBrickFactor(d, 1), 0.0f);
  EXPECT_EQ(PLIV_GetBrickFactor(d, 2), 0.0f);  // past the factors held
  float m[4][4] = {};
  float v[12];
  // Values 1 to 12 go in row by row, so m[r][c] is 4r + c + 1: m[1][2] is 7 and m[2][3] is 12. The
  // attribute has no fourth row; the getter fills in 0 0 0 1.
  for (int i = 0; i < 12; ++i) v[i] = float(i + 1);
  add_attr(d, "IJK_TO_DICOM_REAL", NI_FLOAT, v, 12);
  ASSERT_NE(PLIV_GetDatasetI2X(d, m), nullptr);
  EXPECT_EQ(m[1][2], 7.0f);
  EXPECT_EQ(m[2][3], 12.0f);
  EXPECT_EQ(m[3][3], 1.0f);
  EXPECT_EQ(m[3][0], 0.0f);

  // A column whose type cannot be told goes through the type cast, which
  // reports the bad type.
  for (int i = 0; i < d->ngr->part_num; ++i)
    if (d->ngr->part_typ[i] == NI_ELEMENT_TYPE) {
      NI_element *el = static_cast<NI_element *>(d->ngr->part[i]);
      const char *nm = NI_get_attribute(el, "atr_name");
      // Renaming the attribute hides the stored column types from a lookup by name, without taking
      // the element out of the group while the loop walks it.
      if (nm && std::string(nm) == "COLMS_TYPE") NI_set_attribute(el, "atr_name", "gone");
    }
  // With ni_type cut down to a single int, column 2 has no type there either, so the lookup ends
  // with -1.
  NI_set_attribute(d->dnel, "ni_type", "int");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_GetBrickType(d, 2), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Error PLIV_ColType2TypeCast: Bad column type -1"),
            std::string::npos);
  PLIV_FreeDset(d);
}

}  // namespace
