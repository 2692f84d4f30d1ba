// Writing per-node vectors into dataset columns (node order, masks, types,
// vector lengths, the refreshed range), the column-type comparison and the
// numeric data column list.
#include "surface/datasets/surface_dataset_column_writes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/datasets/surface_dataset_types.h"

namespace {

PLIV_DSET *bucket(int rows) { return PLIV_CreateDsetPointer(nullptr, PLIV_NODE_BUCKET, nullptr, "SURF", rows); }

// Copies vec_len values out of column c. The cast is unchecked, so T must be the type the column
// is stored in.
template <class T>
std::vector<T> col(const PLIV_DSET *d, int c) {
  const T *p = static_cast<const T *>(d->dnel->vec[c]);
  return std::vector<T>(p, p + d->dnel->vec_len);
}

std::string range_of(PLIV_DSET *d, int c) {
  double r[2];
  int loc[2];
  if (!PLIV_GetDsetColRange(d, c, r, loc)) return "(none)";
  return std::to_string(r[0]) + " " + std::to_string(r[1]) + " " + std::to_string(loc[0]) + " " +
         std::to_string(loc[1]);
}

TEST(ColumnWrites, FloatVectorGoesThroughTheNodeIndexColumn) {
  PLIV_DSET *d = bucket(3);
  const float start[] = {1, 2, 3};
  const int nodes[] = {4, 0, 2};
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "v", PLIV_NODE_FLOAT, start, nullptr, 1), 1);
  ASSERT_EQ(PLIV_AddDsetNelIndexCol(d, "n", PLIV_NODE_INDEX, nodes, nullptr, 1), 1);
  const float V[] = {10, 11, 12, 13, 14};
  // Row i takes V[nodes[i]], not V[i]: rows 0, 1 and 2 hold nodes 4, 0 and 2 and so receive 14, 10
  // and 12.
  ASSERT_TRUE(PLIV_Float2DsetCol(d, 0, V, 1, nullptr, 5));
  EXPECT_EQ(col<float>(d, 0), (std::vector<float>{14, 10, 12}));
  // The locations are rows, not nodes: the minimum 10 sits in row 1 (node 0) and the maximum 14 in
  // row 0 (node 4).
  EXPECT_EQ(range_of(d, 0), "10.000000 14.000000 1 0");

  const float W[] = {20, 21, 22, 23, 24};
  // Entry 2 is zero, so the row of node 2 keeps the 12 from the write before, while nodes 4 and 0
  // take 24 and 20.
  const unsigned char mask[] = {1, 1, 0, 1, 1};
  ASSERT_TRUE(PLIV_Float2DsetCol(d, 0, W, 1, mask, 5));
  EXPECT_EQ(col<float>(d, 0), (std::vector<float>{24, 20, 12}));

  // A vector too short for node 4, a bad column: nothing written.
  testing::internal::CaptureStderr();
  // A length of 4 covers nodes 0 to 3, but row 0 asks for node 4. Rows 1 and 2 would fit and still
  // must stay unwritten: the write is all or nothing.
  EXPECT_FALSE(PLIV_Float2DsetCol(d, 0, V, 1, nullptr, 4));
  EXPECT_FALSE(PLIV_Float2DsetCol(d, 1, V, 1, nullptr, 5));
  EXPECT_FALSE(PLIV_Float2DsetCol(d, -1, V, 1, nullptr, 5));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Node index 4 of row 0 is outside the 4 values of the vector."), std::string::npos) << err;
  EXPECT_NE(err.find("Bad col index (1/0)\n"), std::string::npos) << err;
  EXPECT_NE(err.find("Bad col index (-1/0)\n"), std::string::npos) << err;
  EXPECT_EQ(col<float>(d, 0), (std::vector<float>{24, 20, 12}));
  EXPECT_FALSE(PLIV_Float2DsetCol(nullptr, 0, V, 1, nullptr, 5));
  PLIV_FreeDset(d);
}

TEST(ColumnWrites, TypedVectorsAndColumnTypes) {
  PLIV_DSET *d = bucket(3);
  // No index column is added in this test, so value i of a vector lands in row i.
  const int iv[] = {0, 0, 0};
  const float fv[] = {0, 0, 0};
  const double dv[] = {0, 0, 0};
  const unsigned char bv[] = {7, 7, 7};
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "i", PLIV_NODE_INT, iv, nullptr, 1), 1);
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "f", PLIV_NODE_FLOAT, fv, nullptr, 1), 1);
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "d", PLIV_NODE_DOUBLE, dv, nullptr, 1), 1);
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "b", PLIV_NODE_BYTE, bv, nullptr, 1), 1);

  const double x[] = {-1.7, 2.9, 0.1};
  ASSERT_TRUE(PLIV_Vec2DsetCol(d, 0, x, NI_DOUBLE, 1, nullptr, 3));
  // Doubles are cut towards zero on the way into an int column: -1.7 gives -1 and 2.9 gives 2,
  // where rounding would give -2 and 3.
  EXPECT_EQ(col<int>(d, 0), (std::vector<int>{-1, 2, 0}));
  ASSERT_TRUE(PLIV_Vec2DsetCol(d, 1, x, NI_DOUBLE, 1, nullptr, 3));
  EXPECT_EQ(col<float>(d, 1), (std::vector<float>{-1.7f, 2.9f, 0.1f}));
  // 16777217 is 2^24 + 1, the first positive integer a float cannot hold, so the float column gets
  // 16777216. The int column below receives it unchanged, so ints must not pass through float
  // there.
  const int k[] = {16777217, -5, 3};
  ASSERT_TRUE(PLIV_Vec2DsetCol(d, 1, k, NI_INT, 1, nullptr, 3));
  EXPECT_EQ(col<float>(d, 1), (std::vector<float>{16777216.0f, -5.0f, 3.0f}));
  ASSERT_TRUE(PLIV_Vec2DsetCol(d, 0, k, NI_INT, 1, nullptr, 3));
  EXPECT_EQ(col<int>(d, 0), (std::vector<int>{16777217, -5, 3}));
  // Values beyond the int range or not a number stay defined.
  const float wild[] = {3e9f, -3e9f, std::numeric_limits<float>::quiet_NaN()};
  ASSERT_TRUE(PLIV_Float2DsetCol(d, 0, wild, 1, nullptr, 3));
  // 3e9 and -3e9 are held at the ends of the int range and NaN becomes 0. The lower end is written
  // as a subtraction because 2147483648 does not fit an int before the minus sign applies.
  EXPECT_EQ(col<int>(d, 0), (std::vector<int>{2147483647, -2147483647 - 1, 0}));

  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_Vec2DsetCol(d, 2, x, NI_DOUBLE, 1, nullptr, 3));
  EXPECT_FALSE(PLIV_Vec2DsetCol(d, 3, x, NI_DOUBLE, 1, nullptr, 3));
  EXPECT_FALSE(PLIV_Vec2DsetCol(d, 1, bv, NI_BYTE, 1, nullptr, 3));
  EXPECT_FALSE(PLIV_Vec2DsetCol(d, 1, nullptr, NI_FLOAT, 1, nullptr, 3));
  EXPECT_FALSE(PLIV_Vec2DsetCol(d, 4, x, NI_DOUBLE, 1, nullptr, 3));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("This type is not supported."), std::string::npos) << err;
  EXPECT_NE(err.find("NULL V"), std::string::npos) << err;
  EXPECT_NE(err.find("Bad col index"), std::string::npos) << err;
  EXPECT_EQ(col<double>(d, 2), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(col<unsigned char>(d, 3), (std::vector<unsigned char>{7, 7, 7}));
  PLIV_FreeDset(d);
}

TEST(ColumnChecks, SameColumnTypes) {
  // The values must match how column "b" is stored, hence the separate int array. EXPECT is used
  // because ASSERT cannot return from a lambda that yields a value.
  auto two_cols = [](int second) {
    PLIV_DSET *d = bucket(2);
    const float f[] = {1, 2};
    const int i[] = {1, 2};
    EXPECT_EQ(PLIV_AddDsetNelCol(d, "a", PLIV_NODE_FLOAT, f, nullptr, 1), 1);
    if (second == PLIV_NODE_INT)
      EXPECT_EQ(PLIV_AddDsetNelCol(d, "b", second, i, nullptr, 1), 1);
    else
      EXPECT_EQ(PLIV_AddDsetNelCol(d, "b", second, f, nullptr, 1), 1);
    return d;
  };
  PLIV_DSET *a = two_cols(PLIV_NODE_FLOAT), *b = two_cols(PLIV_NODE_ZSCORE), *c = two_cols(PLIV_NODE_FLOAT);
  PLIV_DSET *e = two_cols(PLIV_NODE_INT);
  EXPECT_TRUE(PLIV_isSameDsetColTypes(a, c));
  EXPECT_FALSE(PLIV_isSameDsetColTypes(a, b));  // the type texts differ in the second name
  PLIV_DSET *empty = bucket(0);
  EXPECT_FALSE(PLIV_isSameDsetColTypes(a, empty));
  PLIV_FreeDset(empty);

  // Without type texts the decoded rowtype lists are compared.
  auto drop_types = [](PLIV_DSET *d) {
    // Renames the attribute instead of deleting it, so a lookup by name finds nothing. The part
    // type is tested before the cast because a group can also hold other groups.
    for (int i = 0; i < d->ngr->part_num; ++i)
      if (d->ngr->part_typ[i] == NI_ELEMENT_TYPE) {
        NI_element *el = static_cast<NI_element *>(d->ngr->part[i]);
        const char *nm = NI_get_attribute(el, "atr_name");
        if (nm && std::string(nm) == "COLMS_TYPE") NI_set_attribute(el, "atr_name", "gone");
      }
  };
  drop_types(a);
  drop_types(b);
  drop_types(e);
  // Two spellings of one list, two floats. Column "b" of the second dataset is a Z score, but with
  // the type texts hidden storage alone counts, so the two now agree; e still differs by its int
  // column.
  NI_set_attribute(a->dnel, "ni_type", "2*float");
  NI_set_attribute(b->dnel, "ni_type", "float,float");
  EXPECT_TRUE(PLIV_isSameDsetColTypes(a, b));
  EXPECT_FALSE(PLIV_isSameDsetColTypes(a, e));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_isSameDsetColTypes(a, nullptr));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL Dsets"), std::string::npos);
  for (PLIV_DSET *d : {a, b, c, e}) PLIV_FreeDset(d);
}

TEST(ColumnChecks, NumericDataColumns) {
  PLIV_DSET *d = bucket(2);
  const float f[] = {1, 2};
  const int i[] = {3, 4};
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "f", PLIV_NODE_FLOAT, f, nullptr, 1), 1);
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "lab", PLIV_NODE_ILABEL, i, nullptr, 1), 1);
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "i", PLIV_NODE_INT, i, nullptr, 1), 1);
  int n = 0;
  int *cols = PLIV_FindNumericDataDsetCols(d, &n);
  ASSERT_NE(cols, nullptr);
  // The label column is skipped although its values are ints, leaving columns 0 and 2. The caller
  // owns the list and releases it with std::free.
  EXPECT_EQ(std::vector<int>(cols, cols + n), (std::vector<int>{0, 2}));
  std::free(cols);
  PLIV_FreeDset(d);
  d = bucket(2);
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "lab", PLIV_NODE_ILABEL, i, nullptr, 1), 1);
  cols = PLIV_FindNumericDataDsetCols(d, &n);
  // Finding no numeric column is a count of 0, distinct from the -1 set for a null dataset below.
  EXPECT_EQ(n, 0);
  std::free(cols);
  PLIV_FreeDset(d);
  EXPECT_EQ(PLIV_FindNumericDataDsetCols(nullptr, &n), nullptr);
  EXPECT_EQ(n, -1);
}

}  // namespace
