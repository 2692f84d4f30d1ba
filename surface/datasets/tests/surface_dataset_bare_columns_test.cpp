// Superseded bare-element columns: attributes per column, the obsolescence
// warning and its quiet switch, ranges and node-index checks.
#include "surface/datasets/surface_dataset_bare_columns.h"

#include <gtest/gtest.h>

#include <string>

#include "markup/ni_element.h"
#include "surface/datasets/surface_dataset_attributes.h"
#include "surface/datasets/surface_dataset_column_types.h"

namespace {

// Keeps a missing attribute apart from an empty one: AttrCol_1 must exist and be empty, which a
// plain null check would not show.
std::string attr(const void *nini, const char *name) {
  const char *v = NI_get_attribute(nini, name);
  return v ? v : "(absent)";
}

TEST(DsetBareColumns, ColumnsAndAttributes) {
  NI_element *nel = NI_new_data_element("Node_Bucket", 4);
  const int idx[4] = {0, 2, 1, 3};
  const float fv[4] = {3, 7, 1, 7};
  testing::internal::CaptureStderr();
  // The indices 0, 2, 1, 3 are distinct but out of order, so the column is accepted and
  // sorted_node_def becomes No.
  ASSERT_EQ(PLIV_AddNelCol(nel, "node index", PLIV_NODE_INDEX, idx, nullptr, 1), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Warning PLIV_AddNelCol:\n Obsolete, use new version."), std::string::npos);
  EXPECT_EQ(err.find("PLIV_AddGenColAttr"), std::string::npos);  // quiet inside
  PLIV_set_dset_quiet(1);
  testing::internal::CaptureStderr();
  ASSERT_EQ(PLIV_AddNelCol(nel, "v", PLIV_NODE_FLOAT, fv, nullptr, 1), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // The call used up the quiet switch, so the next obsolete call warns again.
  EXPECT_FALSE(PLIV_dset_quiet());
  EXPECT_EQ(attr(nel, "sorted_node_def"), "No");
  EXPECT_EQ(attr(nel, "LabelCol_0"), "node index");
  EXPECT_EQ(attr(nel, "TypeCol_1"), "Generic_Float");
  EXPECT_EQ(attr(nel, "AttrCol_1"), "");
  // The order is minimum, maximum, row of the minimum, row of the maximum, with whole numbers for
  // an index column.
  EXPECT_EQ(attr(nel, "RangeCol_0"), "0 3 0 3");
  // The maximum 7 occurs in rows 1 and 3, and the first one is recorded.
  EXPECT_EQ(attr(nel, "RangeCol_1"), "1.000000 7.000000 2 1");
  double r[2];
  int loc[2];
  testing::internal::CaptureStderr();
  // Column -1 selects the last column, here the float one with its minimum in row 2.
  ASSERT_EQ(PLIV_GetColRange(nel, -1, r, loc), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Obsolete, use new version."), std::string::npos);
  EXPECT_EQ(r[1], 7.0);
  EXPECT_EQ(loc[0], 2);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_GetColRange(nel, 2, r, loc), 0);
  const short sv[4] = {1, 2, 3, 4};
  EXPECT_EQ(PLIV_AddNelCol(nel, "s", PLIV_NODE_SHORT, sv, nullptr, 1), 0);
  // Node 1 is listed twice, and a node index column must not repeat a node.
  const int dup[4] = {0, 1, 1, 2};
  EXPECT_EQ(PLIV_AddNelCol(nel, "n", PLIV_NODE_INDEX, dup, nullptr, 1), 0);
  EXPECT_EQ(PLIV_AddNelCol(nullptr, "n", PLIV_NODE_FLOAT, fv, nullptr, 1), 0);
  const std::string err2 = testing::internal::GetCapturedStderr();
  EXPECT_NE(err2.find("col_index >= nel->vec_num!"), std::string::npos);
  EXPECT_NE(err2.find("Error PLIV_AddNelCol: Bad column type.\n"), std::string::npos);
  EXPECT_NE(err2.find("appears more than once"), std::string::npos);
  EXPECT_NE(err2.find("Null Nel"), std::string::npos);
  // The refused additions must not leave a partly added column behind.
  EXPECT_EQ(nel->vec_num, 2);
  NI_free_element(nel);
}

}  // namespace
