// Full sorted columns: rows out of node order, missing and repeated nodes,
// indices outside the surface, the has-row mask with and without a
// caller's mask, and the double copy of a column.
#include "surface/datasets/surface_dataset_sorted_columns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "image/mri_image.h"
#include "markup/ni_element.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_types.h"
#include "tests/support/oracle.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A dataset with one float column on the listed nodes (no node-index
// column when nodes is empty).
PLIV_DSET *dset_on(const std::vector<int> &nodes, const std::vector<float> &vals) {
  PLIV_DSET *d = PLIV_CreateDsetPointer(nullptr, PLIV_NODE_BUCKET, nullptr, "SURF", static_cast<int>(vals.size()));
  EXPECT_EQ(PLIV_AddDsetNelCol(d, "v", PLIV_NODE_FLOAT, vals.data(), nullptr, 1), 1);
  if (!nodes.empty()) {
    EXPECT_EQ(PLIV_AddDsetNelIndexCol(d, "n", PLIV_NODE_INDEX, nodes.data(), nullptr, 1), 1);
  }
  return d;
}

std::vector<float> floats(const float *v, int n) { return v ? std::vector<float>(v, v + n) : std::vector<float>{}; }
Bytes bytes(const unsigned char *m, int n) { return m ? Bytes(m, m + n) : Bytes{}; }

TEST(FullSortedColumns, RowsOutOfOrderWithMissingNodes) {
  PLIV_DSET *d = dset_on({4, 0, 2}, {1.5f, 2.5f, 3.5f});
  // Plain read: the caller's mask is not touched and the count stays -1.
  Bytes mine{1, 1, 0, 0, 1};
  unsigned char *mp = mine.data();
  int n = 0;
  float *v = PLIV_DsetCol2FloatFullSortedColumn(d, 0, &mp, 0.0f, 5, &n, false);
  EXPECT_EQ(floats(v, 5), (std::vector<float>{2.5f, 0, 3.5f, 0, 1.5f}));
  EXPECT_EQ(n, -1);
  EXPECT_EQ(mine, (Bytes{1, 1, 0, 0, 1}));
  std::free(v);

  // Has-row mask without a mask of the caller's: it becomes the caller's.
  unsigned char *have = nullptr;
  v = PLIV_DsetCol2FloatFullSortedColumn(d, 0, &have, -1.0f, 5, &n, true);
  EXPECT_EQ(floats(v, 5), (std::vector<float>{2.5f, -1, 3.5f, -1, 1.5f}));
  EXPECT_EQ(bytes(have, 5), (Bytes{1, 0, 1, 0, 1}));
  EXPECT_EQ(n, 3);
  std::free(v);
  std::free(have);

  // With the caller's mask: narrowed in place and handed back.
  v = PLIV_DsetCol2FloatFullSortedColumn(d, 0, &mp, 0.0f, 5, &n, true);
  EXPECT_EQ(mp, mine.data());
  EXPECT_EQ(mine, (Bytes{1, 0, 0, 0, 1}));
  EXPECT_EQ(n, 2);
  std::free(v);

  // No overlap: an empty mask is a warning, not a failure.
  mine = {0, 1, 0, 1, 0};
  testing::internal::CaptureStderr();
  v = PLIV_DsetCol2FloatFullSortedColumn(d, 0, &mp, 0.0f, 5, &n, true);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Empty mask, nothing to do"), std::string::npos);
  EXPECT_NE(v, nullptr);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(mine, (Bytes{0, 0, 0, 0, 0}));
  std::free(v);
  PLIV_FreeDset(d);
}

TEST(FullSortedColumns, BadNodeIndicesFailWithoutTouchingOutputs) {
  const struct {
    std::vector<int> nodes;
    int N;
    const char *msg;
  } cases[] = {{{0, 1, 1}, 3, "Node index 1 appears in more than one row (again in row 2)"},
               {{0, 5, 1}, 5, "Node index range is outside [0, N_Node["},   // a row past the stored range
               {{0, -3, 1}, 5, "Node index range is outside [0, N_Node["},  // a row below it
               {{0, 1, 2}, 2, "Node index range is outside [0, N_Node["}};  // the stored range 0..2 itself
  for (const auto &c : cases) {
    // The dataset routines refuse such indices; a record changed after it
    // was built can still hold them, beyond the range stored when it was.
    PLIV_DSET *d = dset_on({0, 1, 2}, {5, 6, 7});
    for (int r = 0; r < 3; ++r) static_cast<int *>(d->inel->vec[0])[r] = c.nodes[static_cast<size_t>(r)];
    Bytes mine(static_cast<size_t>(c.N), 1);
    unsigned char *mp = mine.data();
    int n = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_DsetCol2FloatFullSortedColumn(d, 0, &mp, 0.0f, c.N, &n, true), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.msg), std::string::npos) << err;
    EXPECT_NE(err.find("Failed to get full column vector"), std::string::npos) << err;
    EXPECT_EQ(mp, mine.data());
    EXPECT_EQ(mine, Bytes(static_cast<size_t>(c.N), 1));
    EXPECT_EQ(n, -1);

    // The converter leaves the caller's vector and mask pointer alone.
    float *v = static_cast<float *>(std::malloc(3 * sizeof(float)));
    float *const v0 = v;
    unsigned char *bm = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_MakeSparseColumnFullSorted(&v, 3, 0.0f, &bm, d, c.N));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(v, v0);
    EXPECT_EQ(bm, nullptr);
    std::free(v);
    PLIV_FreeDset(d);
  }
}

TEST(FullSortedColumns, TheRangeIsTheStoredOne) {
  // The range comes from the node-index column's range attribute, not a scan of its rows...
  PLIV_DSET *d = dset_on({0, 1, 2}, {5, 6, 7});
  NI_set_attribute(d->inel, "COLMS_RANGE", "0 7 0 2");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_DsetCol2FloatFullSortedColumn(d, 0, nullptr, 0.0f, 5, nullptr, false), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Node index range is outside [0, N_Node["), std::string::npos);
  // ...which is added first when it is missing.
  NI_remove_attribute(d->inel, "COLMS_RANGE");
  ASSERT_EQ(NI_get_attribute(d->inel, "COLMS_RANGE"), nullptr);
  float *v = PLIV_DsetCol2FloatFullSortedColumn(d, 0, nullptr, 0.0f, 4, nullptr, false);
  EXPECT_EQ(floats(v, 4), (std::vector<float>{5, 6, 7, 0}));
  EXPECT_NE(NI_get_attribute(d->inel, "COLMS_RANGE"), nullptr);
  std::free(v);
  PLIV_FreeDset(d);
}

TEST(FullSortedColumns, SortedShortcutIsCheckedInFull) {
  // Marked sorted and full: the copy is used as it is, no mask is made.
  PLIV_DSET *d = dset_on({0, 1, 2, 3, 4}, {10, 11, 12, 13, 14});
  ASSERT_STREQ(NI_get_attribute(d->inel, "sorted_node_def"), "Yes");
  unsigned char *have = nullptr;
  int n = 0;
  float *v = PLIV_DsetCol2FloatFullSortedColumn(d, 0, &have, 0.0f, 5, &n, true);
  EXPECT_EQ(floats(v, 5), (std::vector<float>{10, 11, 12, 13, 14}));
  EXPECT_EQ(have, nullptr);
  EXPECT_EQ(n, 5);
  std::free(v);
  // Without the mark a full has-row mask is built.
  NI_set_attribute(d->inel, "sorted_node_def", "No");
  v = PLIV_DsetCol2FloatFullSortedColumn(d, 0, &have, 0.0f, 5, &n, true);
  EXPECT_EQ(bytes(have, 5), Bytes(5, 1));
  std::free(v);
  std::free(have);
  PLIV_FreeDset(d);

  // A false mark is not believed where the rows say otherwise, even when the last row, the
  // middle one and the one a third from the end agree with it.
  d = dset_on({1, 0, 2, 3, 4}, {10, 11, 12, 13, 14});
  NI_set_attribute(d->inel, "sorted_node_def", "Yes");
  v = PLIV_DsetCol2FloatFullSortedColumn(d, 0, nullptr, 0.0f, 5, nullptr, false);
  EXPECT_EQ(floats(v, 5), (std::vector<float>{11, 10, 12, 13, 14}));
  std::free(v);
  PLIV_FreeDset(d);

  // A false mark over a repeat and a gap is not believed.
  d = dset_on({0, 1, 2, 3, 4}, {10, 11, 12, 13, 14});
  static_cast<int *>(d->inel->vec[0])[1] = 0;
  NI_set_attribute(d->inel, "sorted_node_def", "Yes");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_DsetCol2FloatFullSortedColumn(d, 0, nullptr, 0.0f, 5, nullptr, false), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("appears in more than one row"), std::string::npos);
  PLIV_FreeDset(d);
}

TEST(FullSortedColumns, DatasetWithoutNodeIndexColumnAndConverterArguments) {
  PLIV_DSET *d = dset_on({}, {1, 2, 3});
  unsigned char *have = nullptr;
  float *v = PLIV_DsetCol2FloatFullSortedColumn(d, 0, &have, 0.0f, 3, nullptr, true);
  EXPECT_EQ(floats(v, 3), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(have, nullptr);
  std::free(v);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_DsetCol2FloatFullSortedColumn(d, 0, nullptr, 0.0f, 4, nullptr, false), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Not full and cannot fill it"), std::string::npos);
  PLIV_FreeDset(d);

  d = dset_on({2, 0}, {1, 2});
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_MakeSparseColumnFullSorted(nullptr, 2, 0.0f, nullptr, d, 3));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Too NULL an input, need at least bmp or vp!"), std::string::npos) << err;
  unsigned char stale = 1;
  unsigned char *bm = &stale;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_MakeSparseColumnFullSorted(nullptr, 2, 0.0f, &bm, d, 3));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("*bmp must be NULL"), std::string::npos);
  testing::internal::CaptureStderr();
  bm = nullptr;
  EXPECT_FALSE(PLIV_MakeSparseColumnFullSorted(nullptr, 3, 0.0f, &bm, d, 3));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Number of values in v not equal to vec_filled."),
            std::string::npos);
  // Mask only.
  EXPECT_TRUE(PLIV_MakeSparseColumnFullSorted(nullptr, 2, 0.0f, &bm, d, 3));
  EXPECT_EQ(bytes(bm, 3), (Bytes{1, 0, 1}));
  std::free(bm);
  PLIV_FreeDset(d);
}

TEST(FullSortedColumns, ScatterMatchesNumpy) {
  const int N = 300;
  std::mt19937 gen(17);
  std::vector<int> nodes(N);
  std::iota(nodes.begin(), nodes.end(), 0);
  std::shuffle(nodes.begin(), nodes.end(), gen);
  nodes.resize(170);
  std::uniform_real_distribution<float> u(-5.0f, 5.0f);
  std::vector<float> vals(nodes.size());
  for (auto &x : vals) x = u(gen);
  PLIV_DSET *d = dset_on(nodes, vals);
  double *dv = PLIV_DsetCol2DoubleFullSortedColumn(d, 0, nullptr, 9.0, N, nullptr, false);
  float *fv = PLIV_DsetCol2FloatFullSortedColumn(d, 0, nullptr, 9.0f, N, nullptr, false);
  ASSERT_NE(dv, nullptr);
  ASSERT_NE(fv, nullptr);
  std::string in;
  for (size_t i = 0; i < nodes.size(); ++i) in += std::to_string(nodes[i]) + " " + std::to_string(vals[i]) + "\n";
  ornu_test::TempDir dir("sorted_cols");
  const std::string f = dir.file("rows.txt");
  ASSERT_TRUE(ornu_test::write_file(f, in));
  const auto r = ornu_test::run_python(
      "import sys, numpy as np\n"
      "t = np.loadtxt(sys.argv[1]).reshape(-1, 2)\n"
      "full = np.full(int(sys.argv[2]), 9.0, dtype=np.float32)\n"
      "full[t[:, 0].astype(int)] = t[:, 1].astype(np.float32)\n"
      "print(' '.join(repr(float(x)) for x in full))\n",
      {f, std::to_string(N)});
  ASSERT_TRUE(r.ok());
  const auto want = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(want.size(), static_cast<size_t>(N));
  for (int i = 0; i < N; ++i) {
    EXPECT_NEAR(fv[i], want[i], 1e-5) << i;
    EXPECT_NEAR(dv[i], want[i], 1e-5) << i;
  }
  std::free(dv);
  std::free(fv);
  PLIV_FreeDset(d);
}

TEST(FullSortedColumns, DoubleCopyIsExact) {
  PLIV_DSET *d = PLIV_CreateDsetPointer(nullptr, PLIV_NODE_BUCKET, nullptr, "SURF", 2);
  const int iv[] = {16777217, -3};
  const double dvals[] = {0.1, 1e300};
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "i", PLIV_NODE_INT, iv, nullptr, 1), 1);
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "d", PLIV_NODE_DOUBLE, dvals, nullptr, 1), 1);
  const char *sv[] = {"a", "b"};
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "s", PLIV_NODE_STRING, sv, nullptr, 1), 1);
  double *v = PLIV_DsetCol2Double(d, 0, 1);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v[0], 16777217.0);
  EXPECT_EQ(v[1], -3.0);
  std::free(v);
  v = PLIV_DsetCol2Double(d, 1, 1);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v[0], 0.1);
  EXPECT_EQ(v[1], 1e300);
  std::free(v);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_DsetCol2Double(d, 2, 1), nullptr);
  EXPECT_EQ(PLIV_DsetCol2Double(d, 3, 1), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("This type is not supported."), std::string::npos) << err;
  EXPECT_NE(err.find("Bad index"), std::string::npos) << err;
  EXPECT_EQ(PLIV_DsetCol2Double(nullptr, 0, 1), nullptr);
  PLIV_FreeDset(d);
}

// Complex values give their single-precision magnitude, widened.
TEST(FullSortedColumns, ComplexColumnGivesTheFloatMagnitude) {
  PLIV_DSET *d = PLIV_CreateDsetPointer(nullptr, PLIV_NODE_BUCKET, nullptr, "SURF", 2);
  const complex zv[] = {{3, 4}, {1, 1e-4f}};
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "z", PLIV_NODE_COMPLEX, zv, nullptr, 1), 1);
  double *v = PLIV_DsetCol2Double(d, 0, 1);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v[0], 5.0);
  EXPECT_EQ(v[1], 1.0);  // the magnitude in double would be 1.000000005
  std::free(v);
  PLIV_FreeDset(d);
}

}  // namespace
