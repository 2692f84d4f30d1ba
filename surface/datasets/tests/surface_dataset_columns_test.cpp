// Data columns and their per-column attributes: appending and inserting,
// ranges, statistics, column types, and the index columns.
#include "surface/datasets/surface_dataset_columns.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "markup/ni_columns.h"
#include "markup/ni_element.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_attributes.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_types.h"

namespace {

// Returns the whole text of an attribute, the first string in the element's column 0. It joins one
// piece per data column with semicolons, in column order.
std::string comp(const PLIV_DSET *d, const char *name) {
  const NI_element *nel = PLIV_FindDsetAttributeElement(d, name);
  if (nel == nullptr) return "(absent)";
  const char *t = static_cast<char **>(nel->vec[0])[0];
  return t ? t : "(null)";
}

// Returns the piece for column k. PLIV_GetDsetColStringAttr hands over a heap string, so it is
// copied and freed here; std::free also takes the null case.
std::string part(const PLIV_DSET *d, int k, const char *name) {
  char *s = PLIV_GetDsetColStringAttr(d, k, name);
  std::string r = s ? s : "(null)";
  std::free(s);
  return r;
}

PLIV_DSET *node_bucket(int rows) { return PLIV_CreateDsetPointer("t.dset", PLIV_NODE_BUCKET, nullptr, nullptr, rows); }

TEST(DsetColumns, AppendThenInsertAtZeroShiftsEveryPart) {
  PLIV_DSET *d = node_bucket(1000);
  std::vector<int> a(1000);
  std::vector<float> b(1000), c(1000);
  // The extremes lie in known rows: a first reaches 6 in row 6, b climbs to 499.5 in row 999, and
  // c falls to -999 in that same row.
  for (int i = 0; i < 1000; ++i) {
    a[size_t(i)] = i % 7;
    b[size_t(i)] = 0.5f * float(i);
    c[size_t(i)] = float(-i);
  }
  const float xcorr_par[3] = {20, 2, 1};
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "count", PLIV_NODE_INT, a.data(), nullptr, 1), 1);
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "r", PLIV_NODE_XCORR, b.data(), xcorr_par, 1), 1);
  EXPECT_EQ(comp(d, "COLMS_LABS"), "count;r");
  EXPECT_EQ(comp(d, "COLMS_TYPE"), "Generic_Int;Cross_Corr_Coeff");
  EXPECT_EQ(part(d, 1, "COLMS_STATSYM"), "Correl(20,2,1)");
  // Inserting at 0 moves count to column 1 and r to column 2. Each attribute text must gain its
  // new piece at the front too, or the labels, types and ranges would describe the wrong columns.
  ASSERT_EQ(PLIV_InsertDsetNelCol(d, "z", PLIV_NODE_ZSCORE, c.data(), nullptr, 1, 0), 1);
  ASSERT_EQ(d->dnel->vec_num, 3);
  EXPECT_EQ(static_cast<float *>(d->dnel->vec[0])[5], -5.0f);
  const struct {
    int k;
    const char *lab, *type, *stat, *range;
  } want[] = {{0, "z", "Z_score", "Zscore()", "-999.000000 0.000000 999 0"},
              {1, "count", "Generic_Int", "none", "0 6 0 6"},
              {2, "r", "Cross_Corr_Coeff", "Correl(20,2,1)", "0.000000 499.500000 0 999"}};
  for (const auto &w : want) {
    EXPECT_EQ(part(d, w.k, "COLMS_LABS"), w.lab);
    EXPECT_EQ(part(d, w.k, "COLMS_TYPE"), w.type);
    EXPECT_EQ(part(d, w.k, "COLMS_STATSYM"), w.stat);
    // Ranges read minimum, maximum, row of the minimum, row of the maximum. Column z holds -i, so
    // its minimum is in row 999 and its maximum in row 0. The int column prints without decimals
    // and names the first row of a value that recurs.
    EXPECT_EQ(part(d, w.k, "COLMS_RANGE"), w.range);
    EXPECT_EQ(PLIV_TypeOfDsetColNumb(d, w.k), w.k == 0 ? 26 : w.k == 1 ? 1 : 25);
  }
  // Attribute elements follow the data and index elements, in order of need.
  ASSERT_EQ(d->ngr->part_num, 6);
  // Three columns still share one element per attribute: two elements for data and index plus
  // these four make six parts, hence the offset of 2 below.
  const char *order[] = {"COLMS_RANGE", "COLMS_LABS", "COLMS_TYPE", "COLMS_STATSYM"};
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(NI_get_attribute(d->ngr->part[i + 2], "atr_name"), order[i]);
  int code = 0;
  float par[3];
  // Column -1 means the last one, here r, whose three parameters need the three places in par. In
  // PLIV_UpdateDsetColLabel the same -1 writes to every column.
  ASSERT_EQ(PLIV_GetDsetColStatAttr(d, -1, &code, par), 1);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(par[0], 20.0f);
  PLIV_FreeDset(d);
}

TEST(DsetColumns, RangesOfSmallColumns) {
  PLIV_DSET *d = node_bucket(4);
  const int iv[4] = {3, 7, 1, 7};
  const float fv[4] = {0.5f, -2, 0.5f, 0.5f};
  const char *sv[4] = {"a", "b", "c", "d"};
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "i", PLIV_NODE_INT, iv, nullptr, 1), 1);
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "f", PLIV_NODE_FLOAT, fv, nullptr, 1), 1);
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "s", PLIV_NODE_STRING, sv, nullptr, 1), 1);
  // A null pointer still adds a column. It and the string column get the placeholder range 0 0
  // with rows -1 -1.
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "empty", PLIV_NODE_FLOAT, nullptr, nullptr, 1), 1);
  EXPECT_EQ(comp(d, "COLMS_RANGE"), "1 7 2 1;-2.000000 0.500000 1 0;0 0 -1 -1;0 0 -1 -1");
  double r[2];
  int loc[2];
  // The call succeeds even for a column with nothing to measure, so a caller has to look at the
  // location -1 to tell that 0 is no real minimum.
  ASSERT_EQ(PLIV_GetDsetColRange(d, 3, r, loc), 1);
  EXPECT_EQ(r[0], 0);
  EXPECT_EQ(loc[0], -1);
  // Values change; the range follows on request.
  static_cast<float *>(d->dnel->vec[1])[2] = 9;
  // Writing through vec leaves the stored range text as it was; this call measures again and finds
  // 9 in row 2.
  ASSERT_EQ(PLIV_UpdateDsetColRange(d, 1), 1);
  EXPECT_EQ(part(d, 1, "COLMS_RANGE"), "-2.000000 9.000000 1 2");
  ASSERT_EQ(PLIV_UpdateDsetColLabel(d, -1, "same"), 1);
  EXPECT_EQ(comp(d, "COLMS_LABS"), "same;same;same;same;");
  // Without its range element the update makes none: it fails.
  NI_set_attribute(PLIV_FindNgrAttributeElement(d->ngr, "COLMS_RANGE"), "atr_name", "gone");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_UpdateDsetColRange(d, 1), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Failed to find column range attribute"), std::string::npos) << err;
  EXPECT_NE(err.find("Failed to calculate range"), std::string::npos) << err;
  EXPECT_EQ(comp(d, "COLMS_RANGE"), "(absent)");
  PLIV_FreeDset(d);
}

// Without a "COLMS_TYPE" attribute a column's type comes from the storage
// types the data element lists in "ni_type".
TEST(DsetColumns, TypeFromStorageTypes) {
  PLIV_DSET *d = node_bucket(2);
  const float f[2] = {1, 2};
  const double g[2] = {1, 2};
  // NI_add_column works below the dataset calls and writes no COLMS_TYPE, which is the state this
  // test needs. The ni_type list is written afterwards, once both columns are there.
  NI_add_column(d->dnel, NI_FLOAT, f);
  NI_add_column(d->dnel, NI_DOUBLE, g);
  NI_set_ni_type_attribute(d->dnel);
  EXPECT_EQ(PLIV_TypeOfDsetColNumb(d, 0), 6);
  testing::internal::CaptureStderr();
  // A float column maps to type 6, but a double one has no matching column type and gives -1.
  EXPECT_EQ(PLIV_TypeOfDsetColNumb(d, 1), -1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Error PLIV_TypeOfDsetColNumb ("), std::string::npos) << err;
  EXPECT_NE(err.find("ORNU column type not supported at the moment.\n"), std::string::npos);
  NI_set_attribute(d->dnel, "ni_type", "");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_TypeOfDsetColNumb(d, 0), -1);
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Failed to determine type"), std::string::npos) << err;
  PLIV_FreeDset(d);
}

TEST(DsetColumns, RefusedColumnsAndIndices) {
  PLIV_DSET *d = node_bucket(3);
  const short sv[3] = {1, 2, 3};
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_AddDsetNelCol(d, "s", PLIV_NODE_SHORT, sv, nullptr, 1), 0);
  EXPECT_EQ(PLIV_AddDsetNelCol(d, "u", PLIV_NO_COL_TYPE, sv, nullptr, 1), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Error PLIV_InsertDsetNelCol: Bad column type.\n"), std::string::npos);
  // A refusal leaves no trace: no column, and just the data and index elements in the group, with
  // no attribute element begun.
  EXPECT_EQ(d->dnel->vec_num, 0);
  EXPECT_EQ(d->ngr->part_num, 2);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_TypeOfDsetColNumb(d, 0), -1);
  EXPECT_EQ(PLIV_AddDsetColAttr(d, "x", PLIV_NODE_FLOAT, nullptr, 0, 0), 0);
  EXPECT_EQ(PLIV_AddDsetNelCol(nullptr, "x", PLIV_NODE_FLOAT, nullptr, nullptr, 1), 0);
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Bad index"), std::string::npos);
  EXPECT_NE(err.find("No columns in data set's data element!"), std::string::npos);
  EXPECT_NE(err.find("Null input"), std::string::npos);
  // A position past the end appends, with its attribute parts.
  const float fv[3] = {1, 2, 3};
  ASSERT_EQ(PLIV_InsertDsetNelCol(d, "a", PLIV_NODE_FLOAT, fv, nullptr, 1, 7), 1);
  EXPECT_EQ(comp(d, "COLMS_LABS"), "a");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_AddDsetColAttr(d, "x", PLIV_NODE_FLOAT, nullptr, 1, 0), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("col_index >= nel->vec_num!"), std::string::npos);
  PLIV_FreeDset(d);
}

TEST(DsetColumns, NodeIndexColumns) {
  // Order is free but flagged, so 3 9 5 4 is stored with "No". A repeated node (5) or a negative
  // one (-1) is refused and leaves the index element without a column.
  struct Case {
    std::vector<int> nodes;
    bool ok;
    const char *sorted;
  } cases[] = {{{3, 5, 7, 9}, true, "Yes"},
               {{3, 9, 5, 4}, true, "No"},
               {{3, 5, 5, 9}, false, nullptr},
               {{3, -1, 5, 9}, false, nullptr}};
  for (const auto &c : cases) {
    PLIV_DSET *d = node_bucket(4);
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_AddDsetIndexCol(d, c.nodes.data(), nullptr, nullptr), c.ok ? 1 : 0);
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.ok) {
      EXPECT_STREQ(NI_get_attribute(d->inel, "sorted_node_def"), c.sorted);
      EXPECT_EQ(d->inel->vec_num, 1);
    } else {
      EXPECT_EQ(d->inel->vec_num, 0);
      EXPECT_NE(err.find("Failed to add default index col"), std::string::npos);
    }
    PLIV_FreeDset(d);
  }
  PLIV_DSET *d = node_bucket(4);
  // With null values the rows are numbered from 0, giving 0 to 3 for four rows.
  ASSERT_EQ(PLIV_AddDsetIndexCol(d, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(std::vector<int>(static_cast<int *>(d->inel->vec[0]), static_cast<int *>(d->inel->vec[0]) + 4),
            (std::vector<int>{0, 1, 2, 3}));
  // For the index element the column texts are attributes of the element itself, not separate
  // elements in the group.
  EXPECT_STREQ(NI_get_attribute(d->inel, "COLMS_LABS"), "node index");
  EXPECT_STREQ(NI_get_attribute(d->inel, "COLMS_RANGE"), "0 3 0 3");
  EXPECT_EQ(d->dnel->vec_num, 0);  // index columns never go to the data element
  ASSERT_EQ(PLIV_AddDsetNelIndexCol(d, nullptr, PLIV_NODE_INDEX, nullptr, nullptr, 1), 1);
  // Null values offer no order to test, so the flag becomes Unknown.
  EXPECT_STREQ(NI_get_attribute(d->inel, "sorted_node_def"), "Unknown");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_AddDsetNelIndexCol(d, "md", PLIV_MD_NODE_INDEX, nullptr, nullptr, 1), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot handle multiple domain indices"), std::string::npos);
  PLIV_FreeDset(d);
}

TEST(DsetColumns, GraphIndexColumns) {
  testing::internal::CaptureStderr();
  PLIV_DSET *g = PLIV_CreateDsetPointer(nullptr, PLIV_GRAPH_BUCKET, nullptr, nullptr, 3);
  testing::internal::GetCapturedStderr();
  // A graph gets no default numbering here: null indices succeed but add nothing.
  EXPECT_EQ(PLIV_AddDsetIndexCol(g, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(g->inel->vec_num, 0);
  const int e[3] = {0, 1, 2}, p1[3] = {0, 1, 2}, p2[3] = {1, 2, 7};
  testing::internal::CaptureStderr();
  // An edge needs its index and both end points; with the second end point null the call fails.
  EXPECT_EQ(PLIV_AddDsetIndexCol(g, e, p1, nullptr), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Uncool for a graph"), std::string::npos);
  testing::internal::CaptureStderr();
  ASSERT_EQ(PLIV_AddDsetIndexCol(g, e, p1, p2), 1);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(g->inel->vec_num, 3);
  EXPECT_STREQ(NI_get_attribute(g->inel, "COLMS_TYPE"), "Node_Index;Edge_P1_Index;Edge_P2_Index;");
  // Edge index, first and second end point, in that order. The last column holds 1, 2, 7, hence 1
  // to 7 in rows 0 and 2.
  EXPECT_STREQ(NI_get_attribute(g->inel, "COLMS_RANGE"), "0 2 0 2;0 2 0 2;1 7 0 2;");
  PLIV_FreeDset(g);
}

}  // namespace
