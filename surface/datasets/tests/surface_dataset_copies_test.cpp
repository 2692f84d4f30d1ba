// Column tests and conversions, masked, empty, padded, coerced and
// concatenated copies of surface datasets.
#include "surface/datasets/surface_dataset_copies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "markup/ni_columns.h"
#include "markup/ni_element.h"
#include "surface/datasets/label_table_groups.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_attributes.h"
#include "surface/datasets/surface_dataset_bare_columns.h"
#include "surface/datasets/surface_dataset_column_tests.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/datasets/surface_dataset_copy_support.h"
#include "surface/datasets/surface_dataset_labels.h"
#include "surface/datasets/surface_dataset_padded_copies.h"
#include "surface/datasets/surface_dataset_types.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// A node bucket whose rows hold `nodes`, with a float column "a" of `vals`.
PLIV_DSET *bucket(const std::vector<int> &nodes, const std::vector<float> &vals, const char *fn = "a.dset") {
  // The length of nodes sets the row count, so vals needs at least as many values. The indices go
  // to the index element and "a" stays data column 0. The caller frees the dataset.
  PLIV_DSET *d = PLIV_CreateDsetPointer(fn, PLIV_NODE_BUCKET, nullptr, nullptr, int(nodes.size()));
  EXPECT_EQ(PLIV_AddDsetNelCol(d, "a", PLIV_NODE_FLOAT, vals.data(), nullptr, 1), 1);
  EXPECT_EQ(PLIV_AddDsetNelCol(d, "node index", PLIV_NODE_INDEX, nodes.data(), nullptr, 1), 1);
  return d;
}

std::vector<int> node_indices(const PLIV_DSET *d) {
  const int *v = PLIV_DsetNodeIndexValues(d);
  return v ? std::vector<int>(v, v + d->inel->vec_len) : std::vector<int>{};
}

template <class T>
std::vector<T> column(const PLIV_DSET *d, int i) {
  const T *v = static_cast<const T *>(d->dnel->vec[i]);
  return std::vector<T>(v, v + d->dnel->vec_len);
}

std::string label(const PLIV_DSET *d, int i) {
  char *s = PLIV_DsetColLabelCopy(d, i, 0);
  std::string r = s ? s : "(null)";
  std::free(s);
  return r;
}

std::string part(const PLIV_DSET *d, int k, const char *name) {
  char *s = PLIV_GetDsetColStringAttr(d, k, name);
  std::string r = s ? s : "(null)";
  std::free(s);
  return r;
}

TEST(DsetColumnTests, TypeTestsAndConversions) {
  PLIV_DSET *empty = PLIV_CreateDsetPointer("e", PLIV_NODE_BUCKET, nullptr, nullptr, 3);
  EXPECT_EQ(PLIV_is_AllNumeric_dset(empty), 1);
  EXPECT_EQ(PLIV_is_AllConsistentColType_dset(empty, 6), 1);
  EXPECT_EQ(PLIV_is_AllNumeric_dset(nullptr), 0);
  EXPECT_EQ(PLIV_DsetCol2Float(nullptr, 0, 0), nullptr);

  const std::vector<float> f = {-2.7f, 2.7f, 0.4f};
  const std::vector<int> n = {4, 5, 6};
  ASSERT_EQ(PLIV_AddDsetNelCol(empty, "f", PLIV_NODE_FLOAT, f.data(), nullptr, 1), 1);
  ASSERT_EQ(PLIV_AddDsetNelCol(empty, "n", PLIV_NODE_INT, n.data(), nullptr, 1), 1);
  // Float beside int is not one consistent type, also when -1 is passed in place of a type code.
  EXPECT_EQ(PLIV_is_AllConsistentColType_dset(empty, -1), 0);
  // Conversions return a new array that the caller frees. Floats are cut towards zero, so -2.7
  // becomes -2 and not -3.
  int *ti = PLIV_DsetCol2Int(empty, 0, 1);
  ASSERT_NE(ti, nullptr);
  EXPECT_EQ(std::vector<int>(ti, ti + 3), (std::vector<int>{-2, 2, 0}));
  std::free(ti);
  float *tf = PLIV_DsetCol2Float(empty, 1, 1);
  ASSERT_NE(tf, nullptr);
  EXPECT_EQ(std::vector<float>(tf, tf + 3), (std::vector<float>{4, 5, 6}));
  std::free(tf);
  // Two columns exist, so 2 is one too high. Here -1 is an error as well, although the attribute
  // lookups read it as the last column.
  for (int bad : {2, -1}) {
    CaptureStderr();
    EXPECT_EQ(PLIV_DsetCol2Int(empty, bad, 1), nullptr) << bad;
    EXPECT_EQ(PLIV_DsetCol2Float(empty, bad, 1), nullptr) << bad;
    EXPECT_NE(GetCapturedStderr().find("Bad index"), std::string::npos) << bad;
  }

  // A complex column is not numeric; as floats it gives its magnitudes.
  const float cx[6] = {3, 4, 0, 0, -6, 8};
  // Six floats make three rows of real and imaginary pairs: (3,4), (0,0) and (-6,8), with
  // magnitudes 5, 0 and 10.
  ASSERT_EQ(PLIV_AddDsetNelCol(empty, "c", PLIV_NODE_COMPLEX, cx, nullptr, 1), 1);
  EXPECT_EQ(PLIV_is_AllNumeric_dset(empty), 0);
  tf = PLIV_DsetCol2Float(empty, 2, 0);
  ASSERT_NE(tf, nullptr);
  EXPECT_EQ(std::vector<float>(tf, tf + 3), (std::vector<float>{5, 0, 10}));
  std::free(tf);
  PLIV_FreeDset(empty);
}

TEST(DsetColumnTests, LookupAndFill) {
  PLIV_DSET *d = bucket({0, 1, 2}, {1, 2, 3});
  int N = 99;
  CaptureStderr();
  // The two null results differ in N: an index type is refused and N keeps its 99, while a data
  // type that no column has sets N to 0.
  EXPECT_EQ(PLIV_GetDsetColIndex(d, PLIV_NODE_INDEX, &N), nullptr);
  EXPECT_EQ(N, 99);
  EXPECT_EQ(PLIV_GetDsetColIndex(d, PLIV_NODE_INT, &N), nullptr);
  EXPECT_EQ(N, 0);
  int *ix = PLIV_GetDsetColIndex(d, PLIV_NODE_FLOAT, &N);
  ASSERT_NE(ix, nullptr);
  EXPECT_EQ(N, 1);
  EXPECT_EQ(ix[0], 0);
  std::free(ix);

  const float nv[6] = {9, -1, 8, -1, 7, -1};
  // Stride 2 picks 9, 8 and 7 from nv. The call finds its column by type, not by name: the one
  // float column is overwritten and takes the label "b", and its range is measured again.
  EXPECT_EQ(PLIV_FillDsetNelCol(d, "b", PLIV_NODE_FLOAT, nv, nullptr, 2), 1);
  EXPECT_EQ(column<float>(d, 0), (std::vector<float>{9, 8, 7}));
  EXPECT_EQ(label(d, 0), "b");
  EXPECT_EQ(part(d, 0, "COLMS_RANGE"), "7.000000 9.000000 2 0");
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "b2", PLIV_NODE_FLOAT, nv, nullptr, 1), 1);
  // Now two float columns match, and the call gives up with -1 even though one of them already
  // carries the label "b".
  EXPECT_EQ(PLIV_FillDsetNelCol(d, "b", PLIV_NODE_FLOAT, nv, nullptr, 1), -1);
  EXPECT_NE(GetCapturedStderr().find("Found more than one column."), std::string::npos);

  // The sorted flag of refilled node indices, read with the stride.
  const struct {
    std::vector<int> v;
    int stride;
    const char *want;
  } cases[] = {{{0, 2, 1}, 1, "No"}, {{0, 1, 2}, 1, "Yes"}, {{0, 9, 1, 9, 2, 0}, 2, "Yes"}};
  for (const auto &c : cases) {
    // The third case is sorted only when every second value is read: 0, 1, 2. Read without the
    // stride it would begin 0, 9, 1 and be flagged "No".
    EXPECT_EQ(PLIV_FillDsetNelNodeIndexCol(d, nullptr, PLIV_NODE_INDEX, c.v.data(), nullptr, c.stride), 1);
    EXPECT_STREQ(NI_get_attribute(d->inel, "sorted_node_def"), c.want);
  }
  EXPECT_EQ(PLIV_FillDsetNelNodeIndexCol(d, nullptr, PLIV_NODE_INDEX, nullptr, nullptr, 1), 1);
  EXPECT_STREQ(NI_get_attribute(d->inel, "sorted_node_def"), "Unknown");
  // An end point never overwrites the node indices of a dataset without
  // end-point columns.
  CaptureStderr();
  const int p[3] = {7, 7, 7};
  // An edge end point has no column to go to here, and an int type is no index type. Both calls
  // return 0, and the indices are still 0, 1, 2 afterwards.
  EXPECT_EQ(PLIV_FillDsetNelNodeIndexCol(d, nullptr, PLIV_EDGE_P1_INDEX, p, nullptr, 1), 0);
  EXPECT_EQ(PLIV_FillDsetNelNodeIndexCol(d, nullptr, PLIV_NODE_INT, p, nullptr, 1), 0);
  EXPECT_NE(GetCapturedStderr().find("Not for you!"), std::string::npos);
  EXPECT_EQ(node_indices(d), (std::vector<int>{0, 1, 2}));
  PLIV_FreeDset(d);
}

TEST(DsetColumnTests, FloatScan) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  PLIV_DSET *d = bucket({0, 1, 2, 3}, {nan, inf, -inf, 1});
  // The flags ask in turn for NaN, for infinities, for zeroing and for a new range. This call
  // counts the two infinities and zeroes them; the NaN in row 0 is neither counted nor changed.
  EXPECT_EQ(PLIV_FloatScanDset(d, 0, 1, 1, 0), 2);
  std::vector<float> v = column<float>(d, 0);
  EXPECT_TRUE(std::isnan(v[0]));
  EXPECT_EQ(v[1], 0.0f);
  EXPECT_EQ(v[2], 0.0f);
  const float more[4] = {nan, 2, nan, 1};
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "m", PLIV_NODE_FLOAT, more, nullptr, 1), 1);
  CaptureStderr();
  // The count runs over the whole dataset: the NaN left in column 0 plus the two in "m" make 3.
  EXPECT_EQ(PLIV_FloatScanDset(d, 1, 1, 0, 1), 3);  // fix_range zeroes too
  const std::string err = GetCapturedStderr();
  EXPECT_EQ(err.find("Recomputing range"), err.rfind("Recomputing range"));
  EXPECT_NE(err.find("Recomputing range"), std::string::npos);
  EXPECT_EQ(column<float>(d, 1), (std::vector<float>{0, 2, 0, 1}));
  EXPECT_EQ(part(d, 1, "COLMS_RANGE"), "0.000000 2.000000 0 1");
  CaptureStderr();
  EXPECT_EQ(PLIV_FloatScanDset(d, 0, 0, 1, 0), 0);
  EXPECT_EQ(PLIV_FloatScanDset(nullptr, 1, 1, 1, 0), 0);
  EXPECT_NE(GetCapturedStderr().find("Nothing to do"), std::string::npos);
  PLIV_FreeDset(d);
}

// A copy keeps the source's time step (written anew) and its label table,
// made afresh as a label-table group of the same colours.
TEST(DsetMaskedCopies, CarriesTimeStepAndLabelTable) {
  PLIV_DSET *d = bucket({0, 1, 2}, {1, 2, 3});
  // Written as 2.5 and expected as 2.500000: the copy formats the number again instead of taking
  // over the text.
  NI_set_attribute(d->dnel, "ni_timestep", "2.5");
  PLIV_DSET *cmap = PLIV_CreateDsetPointer("cmap", PLIV_LABEL_TABLE_OBJECT, nullptr, nullptr, 4);
  const float v[4] = {0, .25f, .5f, 1};
  ASSERT_EQ(PLIV_AddDsetNelCol(cmap, "R", PLIV_NODE_R, v, nullptr, 1), 1);
  NI_set_attribute(cmap->ngr, "Name", "cmap");
  NI_group *table = PLIV_NICmapToNICmap(cmap->ngr);
  // The table does not depend on the colour map it was made from, which can be freed first. It
  // then joins the group of d and is not freed on its own.
  PLIV_FreeDset(cmap);
  ASSERT_NE(table, nullptr);
  NI_add_to_group(d->ngr, table);
  const unsigned char mask[3] = {1, 0, 1};
  PLIV_DSET *c = PLIV_MaskedCopyofDset(d, mask, nullptr, 1, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(NI_get_attribute(c->dnel, "ni_timestep"), "2.500000");
  NI_group *got = nullptr;
  for (int i = 0; i < c->ngr->part_num; ++i)
    if (c->ngr->part_typ[i] == NI_GROUP_TYPE) got = static_cast<NI_group *>(c->ngr->part[i]);
  ASSERT_NE(got, nullptr);
  EXPECT_STREQ(got->name, "ORNU_labeltable");
  EXPECT_NE(got, table);
  EXPECT_STREQ(NI_get_attribute(got, "Name"), "cmap");
  PLIV_FreeDset(c);
  PLIV_FreeDset(d);
}

TEST(DsetMaskedCopies, RowMaskModes) {
  PLIV_DSET *d = bucket({10, 11, 12, 13, 14}, {1, 2, 3, 4, 5});
  const float r[5] = {.1f, .2f, .3f, .4f, .5f}, par[3] = {20, 2, 1};
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "r", PLIV_NODE_XCORR, r, par, 1), 1);
  NI_set_attribute(d->dnel, "ni_timestep", "2.000000");
  const unsigned char mask[5] = {0, 1, 0, 1, 0};

  // Rows 1 and 3 are selected and the 1 after the masks drops the others, so the copy has two
  // rows, nodes 11 and 13.
  PLIV_DSET *c = PLIV_MaskedCopyofDset(d, mask, nullptr, 1, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(node_indices(c), (std::vector<int>{11, 13}));
  EXPECT_EQ(column<float>(c, 0), (std::vector<float>{2, 4}));
  EXPECT_EQ(label(c, 0), "a");
  EXPECT_EQ(label(c, 1), "r");
  EXPECT_EQ(part(c, 1, "COLMS_TYPE"), "Cross_Corr_Coeff");
  EXPECT_EQ(part(c, 1, "COLMS_STATSYM"), "Correl(20,2,1)");
  EXPECT_STREQ(NI_get_attribute(c->dnel, "ni_timestep"), "2.000000");
  EXPECT_STREQ(NI_get_attribute(c->ngr, "filename"), "a.dsetcopy");
  EXPECT_STRNE(NI_get_attribute(c->ngr, "self_idcode"), NI_get_attribute(d->ngr, "self_idcode"));
  PLIV_FreeDset(c);

  // With 0 and 1 every row stays: unselected rows keep their node index and have their values set
  // to 0.
  c = PLIV_MaskedCopyofDset(d, mask, nullptr, 0, 1);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(node_indices(c), (std::vector<int>{10, 11, 12, 13, 14}));
  EXPECT_EQ(column<float>(c, 0), (std::vector<float>{0, 2, 0, 4, 0}));
  PLIV_FreeDset(c);

  // Zeroing the indices of unselected rows repeats node 0, which no
  // dataset may hold: refused cleanly.
  CaptureStderr();
  EXPECT_EQ(PLIV_MaskedCopyofDset(d, mask, nullptr, 0, 0), nullptr);
  EXPECT_NE(GetCapturedStderr().find("Failed in PLIV_AddDsetNelCol"), std::string::npos);

  // Column mask; one selecting nothing gives null silently.
  const unsigned char second[2] = {0, 1}, none[2] = {0, 0};
  // A null row mask selects every row. Source column 1 becomes column 0 of the copy, and its
  // statistic text has to move along.
  c = PLIV_MaskedCopyofDset(d, nullptr, second, 1, 0);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->dnel->vec_num, 1);
  EXPECT_EQ(part(c, 0, "COLMS_STATSYM"), "Correl(20,2,1)");
  EXPECT_EQ(node_indices(c), node_indices(d));
  PLIV_FreeDset(c);
  CaptureStderr();
  // An empty column selection is a quiet null, while an empty row selection below is an error with
  // a message, so a caller cannot count on stderr to explain the first.
  EXPECT_EQ(PLIV_MaskedCopyofDset(d, nullptr, none, 1, 0), nullptr);
  EXPECT_EQ(GetCapturedStderr(), "");
  // A row mask selecting nothing fails.
  const unsigned char nothing[5] = {0, 0, 0, 0, 0};
  CaptureStderr();
  EXPECT_EQ(PLIV_MaskedCopyofDset(d, nothing, nullptr, 1, 0), nullptr);
  EXPECT_NE(GetCapturedStderr().find("No data got copied."), std::string::npos);
  CaptureStderr();
  EXPECT_EQ(PLIV_MaskedCopyofDset(nullptr, mask, nullptr, 1, 0), nullptr);
  EXPECT_EQ(PLIV_EmptyCopyofDset(nullptr, mask, 1, 0), nullptr);
  EXPECT_NE(GetCapturedStderr().find("Null input"), std::string::npos);
  PLIV_FreeDset(d);
}

TEST(DsetMaskedCopies, SourceWithoutIndicesGainsInferredOnes) {
  PLIV_DSET *d = PLIV_CreateDsetPointer(nullptr, PLIV_NODE_BUCKET, nullptr, nullptr, 3);
  const float v[3] = {1, 2, 3};
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "a", PLIV_NODE_FLOAT, v, nullptr, 1), 1);
  const unsigned char mask[3] = {1, 0, 1};
  CaptureStderr();
  PLIV_DSET *c = PLIV_MaskedCopyofDset(d, mask, nullptr, 1, 0);
  EXPECT_NE(GetCapturedStderr().find("Will force population of node index element"), std::string::npos);
  ASSERT_NE(c, nullptr);
  // The copy also changes its source: d had no indices and now holds 0, 1, 2, from which the copy
  // takes those of rows 0 and 2.
  EXPECT_EQ(node_indices(d), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(part(d, -1, "COLMS_LABS"), "a");
  EXPECT_EQ(node_indices(c), (std::vector<int>{0, 2}));
  // Without a source name the suffix stands alone; with one it is appended directly, as in
  // a.dsetcopy.
  EXPECT_STREQ(NI_get_attribute(c->ngr, "filename"), "copy");
  PLIV_FreeDset(c);
  PLIV_FreeDset(d);
}

TEST(DsetMaskedCopies, GraphIndexPopulation) {
  // For a 3 by 3 matrix shape 1 is full with 9 rows, shape 2 is the part below the diagonal with
  // 3, and shape 3 is that part with the diagonal, 6. p1 runs faster than p2, so shape 2 gives the
  // pairs (1,0), (2,0), (2,1).
  const struct {
    int shape, rows;
    std::vector<int> p1, p2;
  } cases[] = {{1, 9, {0, 1, 2, 0, 1, 2, 0, 1, 2}, {0, 0, 0, 1, 1, 1, 2, 2, 2}},
               {2, 3, {1, 2, 2}, {0, 0, 1}},
               {3, 6, {0, 1, 2, 1, 2, 2}, {0, 0, 0, 1, 1, 2}}};
  for (const auto &c : cases) {
    PLIV_DSET *g = PLIV_CreateDsetPointer("g", PLIV_GRAPH_BUCKET, nullptr, nullptr, c.rows);
    // Aux has to exist before the shape and size are stored in it, and both must be set before the
    // indices are generated from them.
    ASSERT_TRUE(PLIV_DsetEnsureAux(g));
    g->Aux->matrix_shape = c.shape;
    g->Aux->matrix_size[0] = g->Aux->matrix_size[1] = 3;
    ASSERT_EQ(PLIV_PopulateDsetNodeIndexNel(g, 0), 1);
    ASSERT_EQ(g->inel->vec_num, 3);
    const int *p1 = static_cast<const int *>(g->inel->vec[1]), *p2 = static_cast<const int *>(g->inel->vec[2]);
    EXPECT_EQ(std::vector<int>(p1, p1 + c.rows), c.p1) << "shape " << c.shape;
    EXPECT_EQ(std::vector<int>(p2, p2 + c.rows), c.p2) << "shape " << c.shape;
    PLIV_FreeDset(g);
  }
  CaptureStderr();
  EXPECT_EQ(PLIV_PopulateDsetNodeIndexNel(nullptr, 0), 0);
  EXPECT_NE(GetCapturedStderr().find("NULL input dset"), std::string::npos);
}

TEST(DsetMaskedCopies, NodeListsAndTheirMap) {
  PLIV_DSET *m = bucket({2, 0, 5}, {1, 2, 3});
  double range[2];
  int *map = PLIV_CreateNodeIndexToRowIndexMap(m, -1, range);
  ASSERT_NE(map, nullptr);
  // The map is indexed by node and gives the row, or -1 for a node the dataset lacks. Its length
  // is the largest node plus one: nodes 2, 0, 5 need six entries, and node 5 leads to row 2.
  EXPECT_EQ(std::vector<int>(map, map + 6), (std::vector<int>{1, -1, 0, -1, -1, 2}));
  EXPECT_EQ(range[0], 0);
  EXPECT_EQ(range[1], 5);
  std::free(map);
  // A stored range whose maximum the column does not hold is refused
  // before it sizes the map.
  const struct {
    const char *stored, *message;
  } stale[] = {{"0 2000000000 1 2", "Stored node index range 0 to 2e+09 differs from the node index column's 0 to 5"},
               {"0 inf 1 2", "Failed to get node range!"},
               {"0 nan 1 2", "Failed to get node range!"}};
  for (const auto &c : stale) {
    // Just the stored text is changed; the column still runs from 0 to 5. Taking the first text at
    // its word would ask for about two billion entries.
    NI_set_attribute(m->inel, "COLMS_RANGE", c.stored);
    CaptureStderr();
    EXPECT_EQ(PLIV_CreateNodeIndexToRowIndexMap(m, -1, range), nullptr) << c.stored;
    EXPECT_NE(GetCapturedStderr().find(c.message), std::string::npos) << c.stored;
  }
  PLIV_FreeDset(m);

  PLIV_DSET *d = bucket({3, 5, 7}, {30, 50, 70});
  // Against nodes 3, 5, 7: list is in reverse order, gap names 9, which is above the largest node,
  // and twice repeats 7.
  const int list[2] = {7, 3}, gap[3] = {7, 9, 3}, twice[3] = {7, 7, 3};
  PLIV_DSET *c = PLIV_MaskedByNodeIndexCopyofDset(d, list, 2, nullptr, 1, 0);
  ASSERT_NE(c, nullptr);
  // The list acts as a set here: the rows keep the order of the dataset.
  EXPECT_EQ(node_indices(c), (std::vector<int>{3, 7}));
  EXPECT_EQ(column<float>(c, 0), (std::vector<float>{30, 70}));
  PLIV_FreeDset(c);
  c = PLIV_MaskedByOrderedNodeIndexCopyofDset(d, list, 2, nullptr, 1, 0);
  ASSERT_NE(c, nullptr);
  // The ordered form follows the list instead, so the flag turns to "No" and the range names row 1
  // for the minimum 30 and row 0 for the maximum 70.
  EXPECT_EQ(node_indices(c), (std::vector<int>{7, 3}));
  EXPECT_EQ(column<float>(c, 0), (std::vector<float>{70, 30}));
  EXPECT_STREQ(NI_get_attribute(c->inel, "sorted_node_def"), "No");
  EXPECT_EQ(part(c, 0, "COLMS_RANGE"), "30.000000 70.000000 1 0");
  PLIV_FreeDset(c);
  // Rows are placed by list position: node 8 (not held) passes over its
  // place, so node 5 ends in the last row (node 7, not listed, holds 0).
  PLIV_DSET *all = bucket({5, 7, 9}, {50, 70, 90});
  const int by_position[3] = {9, 8, 5};
  // Here 0 and 1 keep all three rows. Node 9 takes row 0 and node 5 row 2, and the unlisted node 7
  // fills row 1, which 8 left open.
  c = PLIV_MaskedByOrderedNodeIndexCopyofDset(all, by_position, 3, nullptr, 0, 1);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(node_indices(c), (std::vector<int>{9, 7, 5}));
  EXPECT_EQ(column<float>(c, 0), (std::vector<float>{90, 0, 50}));
  PLIV_FreeDset(c);
  PLIV_FreeDset(all);
  // A node listed twice stays twice in the order list: three nodes for a
  // copy of two rows.
  CaptureStderr();
  EXPECT_EQ(PLIV_MaskedByOrderedNodeIndexCopyofDset(d, twice, 3, nullptr, 1, 0), nullptr);
  EXPECT_NE(GetCapturedStderr().find("Unexpected N_indexlist > SDSET_VECLEN"), std::string::npos);
  CaptureStderr();
  c = PLIV_MaskedByNodeIndexCopyofDset(d, gap, 3, nullptr, 1, 0);
  const std::string err = GetCapturedStderr();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(node_indices(c), (std::vector<int>{3, 7}));
  EXPECT_NE(err.find("Nodes in indexlist exceed"), std::string::npos);
  EXPECT_EQ(err.find("Nodes in indexlist exceed"), err.rfind("Nodes in indexlist exceed"));
  PLIV_FreeDset(c);
  CaptureStderr();
  const int absent[1] = {4};
  // Node 4 lies within 3 to 7 but is held by no row, so nothing is selected and the result is
  // null.
  EXPECT_EQ(PLIV_MaskedByNodeIndexCopyofDset(d, absent, 1, nullptr, 1, 0), nullptr);
  EXPECT_EQ(PLIV_MaskedByNodeIndexCopyofDset(d, nullptr, 2, nullptr, 1, 0), nullptr);
  EXPECT_EQ(PLIV_MaskedByOrderedNodeIndexCopyofDset(nullptr, list, 2, nullptr, 1, 0), nullptr);
  EXPECT_NE(GetCapturedStderr().find("Failed to mask dset by node indices"), std::string::npos);
  PLIV_FreeDset(d);
}

TEST(DsetPaddedCopies, PadsToTheLargestNode) {
  PLIV_DSET *d = bucket({1, 3}, {5, 7});
  // The 4 is the largest node, not a row count, so the copy has five rows. Each value moves to the
  // row numbered as its node, and rows 0, 2 and 4 are filled with zeros.
  PLIV_DSET *p = PLIV_PaddedCopyofDset(d, 4);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(node_indices(p), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(column<float>(p, 0), (std::vector<float>{0, 5, 0, 7, 0}));
  EXPECT_EQ(label(p, 0), "a");
  EXPECT_STREQ(NI_get_attribute(p->ngr, "filename"), "a.dsetpadded");
  PLIV_FreeDset(p);
  CaptureStderr();
  EXPECT_EQ(PLIV_PaddedCopyofDset(d, 2), nullptr);
  EXPECT_EQ(PLIV_PaddedCopyofDset(nullptr, 2), nullptr);
  const std::string err = GetCapturedStderr();
  EXPECT_NE(err.find("MaxNodeIndex =2 but dset has nodes up to 3"), std::string::npos);
  EXPECT_NE(err.find("Null input"), std::string::npos);
  PLIV_FreeDset(d);
}

TEST(DsetPaddedCopies, CoercedCopies) {
  PLIV_DSET *d = bucket({0, 1}, {2.9f, -2.9f});
  // The codes are 2 for int and 3 for float; 4 is refused below. Coercion to int cuts towards
  // zero, so 2.9 and -2.9 become 2 and -2.
  PLIV_DSET *c = PLIV_CoercedCopyofDset(d, 2, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(column<int>(c, 0), (std::vector<int>{2, -2}));
  EXPECT_EQ(PLIV_TypeOfDsetColNumb(c, 0), PLIV_NODE_INT);
  EXPECT_EQ(node_indices(c), (std::vector<int>{0, 1}));
  PLIV_FreeDset(c);
  c = PLIV_CoercedCopyofDset(d, 3, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(PLIV_TypeOfDsetColNumb(c, 0), PLIV_NODE_FLOAT);
  EXPECT_EQ(column<float>(c, 0), (std::vector<float>{2.9f, -2.9f}));
  PLIV_FreeDset(c);
  CaptureStderr();
  EXPECT_EQ(PLIV_CoercedCopyofDset(d, 4, nullptr), nullptr);
  EXPECT_EQ(PLIV_CoercedCopyofDset(nullptr, 2, nullptr), nullptr);
  EXPECT_NE(GetCapturedStderr().find("Only PLIV_int and PLIV_float supported"), std::string::npos);
  PLIV_FreeDset(d);
}

TEST(DsetPaddedCopies, VerticalConcatenation) {
  PLIV_DSET *d = bucket({0, 1, 2}, {1, 2, 3});
  const float b[3] = {4, 5, 6};
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "b", PLIV_NODE_FLOAT, b, nullptr, 1), 1);
  // Columns a and b are laid end to end, three rows each, and the label is the first name with
  // dots after it. Node indices are left out: each node would occur twice, which an index column
  // refuses.
  PLIV_DSET *v = PLIV_VcatDset(d, nullptr, nullptr, 1, 0);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(column<float>(v, 0), (std::vector<float>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(label(v, 0), "a...");
  EXPECT_EQ(v->inel->vec_num, 0);
  PLIV_FreeDset(v);
  const unsigned char rows[3] = {1, 0, 1};
  v = PLIV_VcatDset(d, rows, nullptr, 1, 0);
  ASSERT_NE(v, nullptr);
  // The row mask applies to each column in turn: rows 0 and 2 give 1, 3 from a and 4, 6 from b.
  EXPECT_EQ(column<float>(v, 0), (std::vector<float>{1, 3, 4, 6}));
  PLIV_FreeDset(v);

  const int n[3] = {1, 2, 3};
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "n", PLIV_NODE_INT, n, nullptr, 1), 1);
  CaptureStderr();
  EXPECT_EQ(PLIV_VcatDset(d, nullptr, nullptr, 1, 0), nullptr);
  EXPECT_NE(GetCapturedStderr().find("Must have same column types"), std::string::npos);

  // Appending an int part to a float join is refused; the join stays.
  void *joined = nullptr;
  int kind = -1, jrows = -1;
  // Starting from null, the call allocates the joined array and sets its type and row count. The
  // caller frees it at the end.
  ASSERT_EQ(PLIV_Append_Copy_Part_Column(d->dnel->vec[0], NI_rowtype_by_code(NI_FLOAT), 3, nullptr, 0, &joined, &kind,
                                         &jrows),
            1);
  CaptureStderr();
  EXPECT_EQ(
      PLIV_Append_Copy_Part_Column(d->dnel->vec[2], NI_rowtype_by_code(NI_INT), 3, nullptr, 0, &joined, &kind, &jrows),
      0);
  EXPECT_NE(GetCapturedStderr().find("Type mismatch"), std::string::npos);
  // After the refusal the pointer, its contents and the count are still those of the first append.
  EXPECT_EQ(jrows, 3);
  EXPECT_EQ(std::vector<float>(static_cast<float *>(joined), static_cast<float *>(joined) + 3),
            (std::vector<float>{1, 2, 3}));
  std::free(joined);
  PLIV_FreeDset(d);
}

// Scale factors of a dataset converted from a volume: one float per column.
void set_factors(PLIV_DSET *d, const std::vector<float> &f) {
  // The factors are attached by hand as an attribute element with one row per data column, in
  // column order. The element joins the dataset's group, so the callers here do not free it.
  NI_element *nel = NI_new_data_element("ORNU_atr", int(f.size()));
  NI_set_attribute(nel, "atr_name", "BRICK_FLOAT_FACS");
  NI_add_column(nel, NI_FLOAT, f.data());
  NI_add_to_group(d->ngr, nel);
}

TEST(DsetColumnTests, ScaleFactorsApplyToByteAndShortOnly) {
  PLIV_DSET *d = PLIV_CreateDsetPointer("s", PLIV_NODE_BUCKET, nullptr, nullptr, 3);
  const short sv[3] = {2, -4, 6};
  const int iv[3] = {2, -4, 6};
  NI_add_column(d->dnel, NI_SHORT, sv);  // stored as read from a volume
  NI_add_column(d->dnel, NI_INT, iv);
  NI_set_ni_type_attribute(d->dnel);
  set_factors(d, {0.5f, 0.5f});
  ASSERT_EQ(PLIV_TypeOfDsetColNumb(d, 0), PLIV_NODE_SHORT);
  // Factor 0.5 turns the shorts 2, -4, 6 into 1, -2, 3. The int column has the same factor stored
  // and still comes out unscaled.
  float *f = PLIV_DsetCol2Float(d, 0, 0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::vector<float>(f, f + 3), (std::vector<float>{1, -2, 3}));
  std::free(f);
  f = PLIV_DsetCol2Float(d, 1, 0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::vector<float>(f, f + 3), (std::vector<float>{2, -4, 6}));
  std::free(f);
  PLIV_DSET *c = PLIV_CoercedCopyofDset(d, 3, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(PLIV_TypeOfDsetColNumb(c, 0), PLIV_NODE_FLOAT);
  EXPECT_EQ(column<float>(c, 0), (std::vector<float>{1, -2, 3}));
  EXPECT_EQ(column<float>(c, 1), (std::vector<float>{2, -4, 6}));
  PLIV_FreeDset(c);
  // A short column cannot be stored in a copy: the masked copy refuses.
  CaptureStderr();
  EXPECT_EQ(PLIV_MaskedCopyofDset(d, nullptr, nullptr, 1, 0), nullptr);
  EXPECT_NE(GetCapturedStderr().find("Failed in PLIV_AddDsetNelCol"), std::string::npos);
  PLIV_FreeDset(d);
}

TEST(DsetMaskedCopies, IndexAndDataOfUnequalLengthAreRefused) {
  PLIV_DSET *d = bucket({4, 5, 6}, {1, 2, 3});
  // Shortens the index element alone, so that the data element keeps a third row no node belongs
  // to.
  NI_alter_veclen(d->inel, 2);
  ASSERT_EQ(d->inel->vec_len, 2);
  const unsigned char mask[3] = {1, 1, 1};
  const int list[2] = {4, -1};
  CaptureStderr();
  EXPECT_EQ(PLIV_MaskedCopyofDset(d, mask, nullptr, 1, 0), nullptr);
  EXPECT_EQ(PLIV_MaskedByNodeIndexCopyofDset(d, list, 2, nullptr, 1, 0), nullptr);
  EXPECT_NE(GetCapturedStderr().find("Index element has 2 rows, data element 3"), std::string::npos);
  // The padded copy reads only the rows both elements hold.
  PLIV_DSET *p = PLIV_PaddedCopyofDset(d, 6);
  ASSERT_NE(p, nullptr);
  // Rows 0 and 1 belong to nodes 4 and 5 and bring 1 and 2. The 3 of row 2 has no node any more,
  // so slot 6 stays 0.
  EXPECT_EQ(column<float>(p, 0), (std::vector<float>{0, 0, 0, 0, 1, 2, 0}));
  PLIV_FreeDset(p);
  PLIV_FreeDset(d);
}

TEST(DsetColumnTests, SupersededBareElementForms) {
  PLIV_set_dset_quiet(1);
  NI_element *nel = PLIV_NewNel(PLIV_NODE_BUCKET, nullptr, nullptr, 3, "b.dset", nullptr);
  ASSERT_NE(nel, nullptr);
  const int nodes[3] = {2, 1, 0};
  const float v[3] = {1, 2, 3}, w[3] = {7, 8, 9};
  CaptureStderr();
  // A bare element has no separate index element: the node index is column 0 and "v" becomes
  // column 1, which is why the lookup gives 1 and vec[1] is read below.
  ASSERT_EQ(PLIV_AddNelCol(nel, "node", PLIV_NODE_INDEX, nodes, nullptr, 1), 1);
  ASSERT_EQ(PLIV_AddNelCol(nel, "v", PLIV_NODE_FLOAT, v, nullptr, 1), 1);
  int N = -5;
  int *ix = PLIV_GetColIndex(nel, PLIV_NODE_FLOAT, &N);
  ASSERT_NE(ix, nullptr);
  EXPECT_EQ(N, 1);
  EXPECT_EQ(ix[0], 1);
  std::free(ix);
  // Columns are again found by type: "w" overwrites the float column. No plain int column exists,
  // so that call returns -1, while the descending nodes 2, 1, 0 set the flag to "No".
  EXPECT_EQ(PLIV_FillNelCol(nel, "w", PLIV_NODE_FLOAT, w, nullptr, 1), 1);
  EXPECT_EQ(PLIV_FillNelCol(nel, "n", PLIV_NODE_INDEX, nodes, nullptr, 1), 1);
  EXPECT_EQ(PLIV_FillNelCol(nel, "i", PLIV_NODE_INT, nodes, nullptr, 1), -1);
  EXPECT_EQ(PLIV_GetColIndex(nullptr, PLIV_NODE_FLOAT, &N), nullptr);
  const std::string err = GetCapturedStderr();
  EXPECT_NE(err.find("Obsolete, use new version."), std::string::npos);
  EXPECT_NE(err.find("NULL nel"), std::string::npos);
  EXPECT_STREQ(NI_get_attribute(nel, "sorted_node_def"), "No");
  const float *got = static_cast<const float *>(nel->vec[1]);
  EXPECT_EQ(std::vector<float>(got, got + 3), (std::vector<float>{7, 8, 9}));
  // The obsolete attribute forms it calls warn too, unless the caller is quiet.
  CaptureStderr();
  EXPECT_EQ(PLIV_FillNelCol(nel, "w", PLIV_NODE_FLOAT, w, nullptr, 1), 1);
  const std::string again = GetCapturedStderr();
  size_t warnings = 0;
  // The search resumes one character past each hit, or it would find the same warning forever.
  for (size_t at = again.find("Obsolete, use new version."); at != std::string::npos;
       at = again.find("Obsolete, use new version.", at + 1))
    ++warnings;
  EXPECT_EQ(warnings, 4u) << again;  // its own, the column lookup's, and the two attribute forms'
  EXPECT_NE(again.find("Warning PLIV_AddColAttr"), std::string::npos);
  // The quiet setting from the start no longer holds here, though the test does not reset it; a
  // caller must not rely on it lasting.
  EXPECT_FALSE(PLIV_dset_quiet());
  NI_free_element(nel);
}

TEST(DsetMaskedCopies, GraphCopyCarriesEdgeEndPoints) {
  PLIV_DSET *g = PLIV_CreateDsetPointer("g", PLIV_GRAPH_BUCKET, nullptr, nullptr, 3);
  ASSERT_TRUE(PLIV_DsetEnsureAux(g));
  // Shape 2 with size 3 has the edges (1,0), (2,0) and (2,1), one for each weight in w; the copy
  // below drops the middle one.
  g->Aux->matrix_shape = 2;
  g->Aux->matrix_size[0] = g->Aux->matrix_size[1] = 3;
  const float w[3] = {.5f, .6f, .7f};
  ASSERT_EQ(PLIV_AddDsetNelCol(g, "w", PLIV_NODE_FLOAT, w, nullptr, 1), 1);
  ASSERT_EQ(PLIV_PopulateDsetNodeIndexNel(g, 0), 1);
  const unsigned char mask[3] = {1, 0, 1};
  PLIV_DSET *c = PLIV_MaskedCopyofDset(g, mask, nullptr, 1, 0);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->inel->vec_num, 3);
  // Edge numbers are kept from the source, not counted anew, and both end points are masked along
  // with them: edge 2 still joins 2 and 1.
  EXPECT_EQ(node_indices(c), (std::vector<int>{0, 2}));
  const int *p1 = static_cast<const int *>(c->inel->vec[1]), *p2 = static_cast<const int *>(c->inel->vec[2]);
  EXPECT_EQ(std::vector<int>(p1, p1 + 2), (std::vector<int>{1, 2}));
  EXPECT_EQ(std::vector<int>(p2, p2 + 2), (std::vector<int>{0, 1}));
  EXPECT_EQ(column<float>(c, 0), (std::vector<float>{.5f, .7f}));
  PLIV_FreeDset(c);
  PLIV_FreeDset(g);
}

}  // namespace
