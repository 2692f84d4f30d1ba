// The main path of the dataset routines that no other code calls yet: the
// _s and _ns forms that print and empty the work log after their engine,
// the 1-D node-index switch, form extensions, the dataset label, the list
// element search and the double-precision full sorted column.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "surface/datasets/column_types.h"
#include "surface/datasets/markup_dataset_files.h"
#include "surface/datasets/opendx_files.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_format_guess.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_sorted_columns.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/datasets/text_dataset_files.h"
#include "surface/datasets/work_log.h"
#include "surface/gifti/surface_dataset_files.h"
#include "tests/support/oracle.h"

namespace {

std::vector<double> float_column(const PLIV_DSET *d, int c) {
  const auto *v = static_cast<const float *>(d->dnel->vec[c]);
  return std::vector<double>(v, v + d->dnel->vec_len);
}

TEST(DatasetRoutineWrappers, LoadersAndArrayDatasets) {
  ornu_test::TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string one_d = dir.write("t.1D", "1 2\n3 4\n5 6\n");
  PLIV_DSET *d = PLIV_Load1DDset_s(one_d.c_str(), 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->dnel->vec_num, 2);
  EXPECT_EQ(float_column(d, 1), (std::vector<double>{2, 4, 6}));
  PLIV_FreeDset(d);

  const std::string dx = dir.write("t.dx", "object 1 class array type float rank 0 items 3 data follows 1.5 -2 4\n");
  d = PLIV_LoadDXDset_s(dx.c_str(), 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(float_column(d, 0), (std::vector<double>{1.5, -2, 4}));
  PLIV_FreeDset(d);

  // A missing file: nothing, and the work log is printed and emptied.
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Load1DDset_s(dir.file("none.1D").c_str(), 1), nullptr);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(PLIV_WorkErrLog_size(), 0);

  // One block of values, column after column.
  float cols[] = {1, 2, 3, 4, 5, 6};
  float *far = cols;
  d = PLIV_far2dset_s("arr", nullptr, nullptr, &far, 3, 2, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(float_column(d, 1), (std::vector<double>{4, 5, 6}));
  PLIV_FreeDset(d);

  int icols[] = {7, 8, 9, -1};
  int *iar = icols;
  d = PLIV_iar2dset_ns("iarr", nullptr, nullptr, &iar, 2, 2, 0);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->dnel->vec_num, 2);
  EXPECT_EQ(static_cast<const int *>(d->dnel->vec[1])[1], -1);
  PLIV_FreeDset(d);
}

TEST(DatasetRoutineWrappers, NamesFormsAndTheNodeIndexSwitch) {
  char *stripped = PLIV_RemoveDsetExtension_s("left.1D.dset", PLIV_1D);
  EXPECT_STREQ(stripped, "left");
  std::free(stripped);
  stripped = PLIV_RemoveDsetExtension_ns("right.zarl.dset", PLIV_ZARL);
  EXPECT_STREQ(stripped, "right");
  std::free(stripped);
  EXPECT_STREQ(PLIV_ExtensionOfDsetFormat(PLIV_1D), ".1D.dset");
  EXPECT_STREQ(PLIV_ExtensionOfDsetFormat(PLIV_ZARL), ".zarl.dset");

  const int was = PLIV_Get1DNodeIndexOutput();
  PLIV_Set1DNodeIndexOutput(1);
  EXPECT_EQ(PLIV_Get1DNodeIndexOutput(), 1);
  PLIV_Set1DNodeIndexOutput(was);

  ornu_test::TempDir dir;
  ASSERT_TRUE(dir.ok());
  PLIV_DSET *d = PLIV_CreateDsetPointer(nullptr, PLIV_NODE_BUCKET, nullptr, nullptr, 2);
  const std::string base = dir.file("out");
  char *out = nullptr;
  EXPECT_EQ(PLIV_WriteDset_NameCheck_s(base.c_str(), d, PLIV_1D, 0, &out), 0);
  EXPECT_EQ(std::string(out ? out : ""), base + ".1D.dset");
  std::free(out);
  dir.write("out.1D.dset", "1\n2\n");
  out = nullptr;
  EXPECT_EQ(PLIV_WriteDset_NameCheck_ns(base.c_str(), d, PLIV_1D, 0, &out), 1);
  std::free(out);
  EXPECT_STREQ(PLIV_Dset_Label_attr(d), "No label");
  PLIV_FreeDset(d);
}

TEST(DatasetRoutineWrappers, ListElementAndDoubleFullSortedColumn) {
  DList *list = PLIV_NewDsetList();
  PLIV_DSET *d = PLIV_CreateDsetPointer(nullptr, PLIV_NODE_BUCKET, "ID_ONE", nullptr, 3);
  const float v[] = {10, 30, 20};
  const int nodes[] = {0, 3, 1};
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "v", PLIV_NODE_FLOAT, v, nullptr, 1), 1);
  ASSERT_EQ(PLIV_AddDsetNelIndexCol(d, "n", PLIV_NODE_INDEX, nodes, nullptr, 1), 1);
  ASSERT_EQ(PLIV_InsertDsetPointer(&d, list, 0), 1);
  DListElmt *el = PLIV_FindDsetEl_s("ID_ONE", list);
  ASSERT_NE(el, nullptr);
  EXPECT_EQ(static_cast<PLIV_DSET *>(el->data), d);
  EXPECT_EQ(PLIV_FindDsetEl_s("ID_TWO", list), nullptr);

  // Rows on nodes 0, 3, 1 spread over four nodes; node 2 takes the mask value.
  std::vector<double> vals = {10, 30, 20};
  double *vp = static_cast<double *>(std::malloc(vals.size() * sizeof(double)));
  std::memcpy(vp, vals.data(), vals.size() * sizeof(double));
  unsigned char *bm = nullptr;
  ASSERT_TRUE(PLIV_MakeSparseDoubleColumnFullSorted(&vp, 3, -1.0, &bm, d, 4));
  EXPECT_EQ(std::vector<double>(vp, vp + 4), (std::vector<double>{10, 20, -1, 30}));
  ASSERT_NE(bm, nullptr);
  EXPECT_EQ(std::vector<int>(bm, bm + 4), (std::vector<int>{1, 1, 0, 1}));
  std::free(vp);
  std::free(bm);
  PLIV_FreeDsetList(list);
}

}  // namespace
