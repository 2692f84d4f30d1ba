// What a dataset holds: consistent numeric types, numeric data columns,
// label columns and unique label values, map kinds from column 0, and the
// bare-group and older-element numeric tests.
#include "surface/datasets/dataset_content_tests.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "markup/ni_columns.h"
#include "markup/ni_rowtype.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/label_datasets.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_column_writes.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/datasets/work_log.h"

namespace {

const float kF[] = {1.5f, 2.5f, 3.5f};
const int kI[] = {4, 2, 4};
const int kN[] = {0, 1, 2};

PLIV_DSET *dset_with(const std::vector<int> &types, const std::vector<std::string> &labels = {}) {
  PLIV_DSET *d = PLIV_CreateDsetPointer("content.dset", PLIV_NODE_BUCKET, nullptr, nullptr, 3);
  for (size_t i = 0; i < types.size(); ++i) {
    const int t = types[i];
    const void *v = (t == Generic_Int || t == Node_Index_Label) ? static_cast<const void *>(kI) : kF;
    char dflt[32];
    std::snprintf(dflt, sizeof dflt, "c%zu", i);
    const std::string lab = i < labels.size() ? labels[i] : std::string(dflt);
    if (t == Node_Index)
      EXPECT_EQ(PLIV_AddDsetNelIndexCol(d, lab.c_str(), t, kN, nullptr, 1), 1);
    else
      EXPECT_EQ(PLIV_AddDsetNelCol(d, lab.c_str(), t, v, nullptr, 1), 1) << t;
  }
  return d;
}

std::vector<int> numeric_cols(PLIV_DSET *d, int *n) {
  int *c = PLIV_FindNumericDataDsetCols(d, n);
  std::vector<int> v;
  if (c) v.assign(c, c + (*n > 0 ? *n : 0));
  std::free(c);
  return v;
}

}  // namespace

TEST(DatasetContent, ConsistentTypesAndNumericColumns) {
  PLIV_DSET *mixed = dset_with({Generic_Float, Generic_Float, Generic_Int});
  int vt = 77, n = 0;
  EXPECT_EQ(PLIV_is_AllConsistentNumeric_dset(mixed, &vt), 0);
  EXPECT_EQ(vt, 77);  // untouched on false
  EXPECT_EQ(PLIV_GetConsistentColType_dset(mixed), -1);
  EXPECT_EQ(PLIV_is_AllConsistentCastType_dset(mixed, NI_FLOAT), 0);
  EXPECT_EQ(numeric_cols(mixed, &n), (std::vector<int>{0, 1, 2}));
  PLIV_FreeDset(mixed);

  PLIV_DSET *floats = dset_with({Node_Index, Generic_Float, Thickness});
  EXPECT_EQ(PLIV_is_AllConsistentNumeric_dset(floats, &vt), 1);
  EXPECT_EQ(vt, NI_FLOAT);
  EXPECT_EQ(PLIV_is_AllConsistentCastType_dset(floats, NI_FLOAT), 1);
  EXPECT_EQ(PLIV_GetConsistentColType_dset(floats), -1);  // float and thickness differ
  EXPECT_EQ(numeric_cols(floats, &n), (std::vector<int>{0, 1}));
  EXPECT_EQ(n, 2);
  PLIV_FreeDset(floats);

  PLIV_DSET *same = dset_with({Thickness, Thickness});
  EXPECT_EQ(PLIV_GetConsistentColType_dset(same), Thickness);
  PLIV_FreeDset(same);

  PLIV_DSET *empty = dset_with({});
  EXPECT_EQ(PLIV_is_AllConsistentNumeric_dset(empty, &vt), 1);
  EXPECT_EQ(vt, -1);
  EXPECT_EQ(PLIV_GetConsistentColType_dset(empty), -1);
  EXPECT_EQ(numeric_cols(empty, &n), std::vector<int>{});
  EXPECT_EQ(n, 0);
  EXPECT_EQ(PLIV_is_VFR_dset(empty), 0);
  EXPECT_EQ(PLIV_is_RetinoAngle_dset(empty), 0);
  PLIV_FreeDset(empty);
  WorkErrLog_ns();

  EXPECT_EQ(PLIV_is_AllConsistentNumeric_dset(nullptr, &vt), 0);
  EXPECT_EQ(PLIV_is_AllConsistentCastType_dset(nullptr, 3), 0);
  EXPECT_EQ(PLIV_GetConsistentColType_dset(nullptr), -1);
  EXPECT_EQ(PLIV_is_Label_dset_col(nullptr, 0), 0);
  EXPECT_EQ(PLIV_UniqueValuesInLabelDset(nullptr, &n), nullptr);
}

TEST(DatasetContent, MapKindsFromColumnZero) {
  struct Case {
    int type;
    const char *label;
    int vfr, phase, retino;
  } cases[] = {
      {VFR, "ratio", 1, 0, 0},
      {Phase, "ph", 0, 1, 0},
      {Generic_Float, "Polar Angle of run", 0, 0, 1},
      {Generic_Float, "my Eccentricity", 0, 0, 1},
      {Generic_Float, "Phz@3", 0, 0, 1},
      {Generic_Float, "Phz_Dx", 0, 0, 1},  // only the first five letters count
      {Generic_Float, "phz_delay", 0, 0, 0},
      {Generic_Float, "thickness", 0, 0, 0},
  };
  for (const Case &c : cases) {
    PLIV_DSET *d = dset_with({c.type, VFR}, {c.label, "second"});
    EXPECT_EQ(PLIV_is_VFR_dset(d), c.vfr) << c.label;
    EXPECT_EQ(PLIV_is_Phase_dset(d), c.phase) << c.label;
    EXPECT_EQ(PLIV_is_RetinoAngle_dset(d), c.retino) << c.label;
    PLIV_FreeDset(d);
  }
}

TEST(DatasetContent, LabelColumnsAndUniqueValues) {
  PLIV_DSET *d = dset_with({Generic_Int, Node_Index});
  int n = 9;
  EXPECT_EQ(PLIV_UniqueValuesInLabelDset(d, &n), nullptr);
  EXPECT_EQ(n, 0);
  ASSERT_EQ(PLIV_dset_to_Label_dset(d), 1);
  EXPECT_EQ(PLIV_is_Label_dset_col(d, 0), 0);  // no label table yet
  NI_group *lt = NI_new_group_element();
  NI_rename_group(lt, "ORNU_labeltable");
  NI_add_to_group(d->ngr, lt);
  EXPECT_EQ(PLIV_is_Label_dset_col(d, 0), 1);
  EXPECT_EQ(PLIV_is_Label_dset_col(d, -1), 0);
  int *u = PLIV_UniqueValuesInLabelDset(d, &n);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(std::vector<int>(u, u + n), (std::vector<int>{2, 4}));
  int *again = PLIV_UniqueValuesInLabelDset(d, &n);
  EXPECT_EQ(again, u);  // computed once, then found
  PLIV_FreeDset(d);
}

TEST(DatasetContent, BareGroupAndOlderElement) {
  PLIV_DSET *d = dset_with({Node_Index, Generic_Float, Generic_Int});
  EXPECT_EQ(PLIV_is_AllNumeric_ngr(d->ngr), 1);
  PLIV_FreeDset(d);
  PLIV_DSET *c = dset_with({Generic_Float});
  const char *txt[] = {"a", "b", "c"};
  ASSERT_EQ(PLIV_AddDsetNelCol(c, "names", Generic_String, txt, nullptr, 1), 1);
  EXPECT_EQ(PLIV_is_AllNumeric_ngr(c->ngr), 0);
  PLIV_FreeDset(c);
  EXPECT_EQ(PLIV_is_AllNumeric_ngr(nullptr), 0);
  NI_group *nodata = NI_new_group_element();
  EXPECT_EQ(PLIV_is_AllNumeric_ngr(nodata), 0);  // no data element: false, nothing read
  NI_free_element(nodata);

  NI_element *nel = NI_new_data_element("old", 2);
  NI_add_column(nel, NI_FLOAT, kF);
  EXPECT_EQ(PLIV_is_AllNumeric_nel(nel), 1);
  NI_add_column(nel, NI_DOUBLE, nullptr);  // double without a type attribute
  EXPECT_EQ(PLIV_is_AllNumeric_nel(nel), 0);
  NI_free_element(nel);
  EXPECT_EQ(PLIV_is_AllNumeric_nel(nullptr), 0);
  WorkErrLog_ns();
}
