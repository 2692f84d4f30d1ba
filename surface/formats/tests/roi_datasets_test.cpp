// Drawn ROIs from table columns, and drawn ROIs into label datasets, the
// multi-column dataset and node lists by label.
#include "surface/formats/roi_datasets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "surface/colour/colour_map_builders.h"
#include "surface/colour/colour_map_key_hash.h"
#include "surface/colour/roi_table_columns.h"
#include "surface/log/command_lists.h"
#include "surface/objects/object_upcalls.h"

namespace {

// Each inner vector becomes one stroke, appended at the tail so that the strokes keep the order
// given. An empty outer vector gives an ROI whose stroke list is empty. The node numbers are
// copied, so the arguments can be temporaries.
PLIV_DrawnROI *make_roi(int ilabel, const std::vector<std::vector<int>> &strokes, const char *label = "r") {
  PLIV_DrawnROI *roi = PLIV_AllocateDrawnROI("P", 1, 3, label, ilabel);
  for (const auto &s : strokes) {
    PLIV_ROI_DATUM *d = PLIV_AllocROIDatum();
    d->N_n = static_cast<int>(s.size());
    // An empty stroke still reserves one int, because malloc(0) may return null. The copy below is
    // skipped for it, since data() of an empty vector may be null too.
    d->nPath = static_cast<int *>(malloc(sizeof(int) * (s.empty() ? 1 : s.size())));
    if (!s.empty()) memcpy(d->nPath, s.data(), sizeof(int) * s.size());
    dlist_ins_next(roi->ROIstrokelist, roi->ROIstrokelist->tail, d);
  }
  return roi;
}

// Copies column c out, so the result can outlive the dataset. The cast is unchecked: it holds only
// for columns stored as int.
std::vector<int> column(PLIV_DSET *d, int c) {
  const int n = d->dnel->vec_len;
  const int *v = static_cast<const int *>(d->dnel->vec[c]);
  return std::vector<int>(v, v + n);
}
// The node numbers live in their own element, apart from the data columns. Entry i here names the
// node of row i in column().
std::vector<int> node_index(PLIV_DSET *d) {
  const int *v = static_cast<const int *>(d->inel->vec[0]);
  return std::vector<int>(v, v + d->inel->vec_len);
}
// Reads the first stroke only, and needs the list to have one: an empty or null stroke list would
// be dereferenced.
std::vector<int> stroke_nodes(const PLIV_DrawnROI *roi) {
  auto *d = static_cast<PLIV_ROI_DATUM *>(roi->ROIstrokelist->head->data);
  return std::vector<int>(d->nPath, d->nPath + d->N_n);
}

// With a map and no direct index, a label's colour is the row of its key
// through the map's key hash; a map without the hash gives no row (-1).
TEST(ColumnsToDrawnROI, LabelColoursThroughTheMapsKeyIndex) {
  PLIV_COLOR_MAP *cm = PLIV_NewColorMap(2, 3, "keys");
  ASSERT_NE(cm, nullptr);
  cm->M[0][0] = 1.0f;  // key 7: red
  cm->M[1][1] = 1.0f;  // key 8: green
  // Keys 7 and 8 differ from rows 0 and 1, so a lookup that took the label itself as the row could
  // not pass.
  cm->idvec = static_cast<int *>(std::malloc(2 * sizeof(int)));
  cm->idvec[0] = 7;
  cm->idvec[1] = 8;
  // The labels come in falling order, yet r[0] must be label 7: the rows are sorted by label
  // before the ROIs are made.
  const int nodes[] = {1, 2}, labels[] = {8, 7};
  // The pass without the hash has to come first, because the second pass adds the hash to the same
  // map and nothing removes it.
  for (bool hashed : {false, true}) {
    if (hashed) {
      ASSERT_TRUE(PLIV_CreateCmapHash(cm));
    }
    int n = -1;
    // Each column pointer is followed by its type code: 2 goes with int arrays, 3 with float
    // arrays and -1 with a null column.
    PLIV_DrawnROI **r = PLIV_MultiColumnsToDrawnROI(2, nodes, 2, labels, 2, nullptr, -1, nullptr, -1, nullptr, -1, cm,
                                                    0, "x.1D.roi", "P", &n, false, 0, nullptr, 0);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(r[0]->iLabel, 7);
    // Label 7 is key 7, row 0, whose red is 1. Without the hash the row is -1 and the colour reads
    // -1, although idvec holds the key.
    EXPECT_FLOAT_EQ(r[0]->FillColor[0], hashed ? 1.0f : -1.0f);
    EXPECT_FLOAT_EQ(r[1]->FillColor[1], hashed ? 1.0f : -1.0f);
    // The ROIs and the array that holds them are released separately, the array with plain free.
    for (int i = 0; i < n; ++i) PLIV_freeDrawnROI(r[i]);
    free(r);
  }
  PLIV_Free_ColorMap(cm);
}

TEST(ColumnsToDrawnROI, LabelsSortIntoOneROIEach) {
  // Float columns are cut toward zero, not rounded: node 10.99 becomes 10, label 2.9 becomes 2 and
  // label -0.5 becomes 0.
  const float nodes[] = {4, 10.99f, 6, 2, 6};
  const float labels[] = {3, 1, 3, 2.9f, -0.5f};
  int n = -1;
  PLIV_DrawnROI **r = PLIV_MultiColumnsToDrawnROI(5, nodes, 3, labels, 3, nullptr, -1, nullptr, -1, nullptr, -1,
                                                  nullptr, 0, "/some/dir/lh.1D.roi", "P", &n, false, 0, nullptr, 0);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(n, 4);  // labels 0, 1, 2, 3
  // After the cut the labels are 3, 1, 3, 2, 0, which makes four groups. Node 6 stands in two rows
  // with labels 3 and 0, so it belongs to both ROIs.
  const int want_label[] = {0, 1, 2, 3};
  const std::vector<int> want_nodes[] = {{6}, {10}, {2}, {4, 6}};
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(r[i]->iLabel, want_label[i]);
    EXPECT_EQ(stroke_nodes(r[i]), want_nodes[i]);
    EXPECT_FLOAT_EQ(r[i]->EdgeColor[2], 1.0f);
    EXPECT_EQ(r[i]->EdgeThickness, 3);
  }
  // The name is the label number in brackets, then the file name without its directory and without
  // ".roi"; the ".1D" stays.
  EXPECT_STREQ(r[3]->Label, "(3)lh.1D");
  for (int i = 0; i < n; ++i) PLIV_freeDrawnROI(r[i]);
  free(r);

  // Five columns: the colour of each label's first row after the sort; drop strokes.
  const int in[] = {1, 2, 3}, il[] = {7, 7, 8};
  // Label 7 has two rows with different colours, 0.1 and 0.9 in red, so the result shows which row
  // was used.
  const float R[] = {0.1f, 0.9f, 0.3f}, G[] = {0.2f, 0.9f, 0.4f}, B[] = {0.3f, 0.9f, 0.5f};
  // The 1 after the null colour map asks for ROIs without strokes, and no file name is given for
  // the labels.
  r = PLIV_MultiColumnsToDrawnROI(3, in, 2, il, 2, R, 3, G, 3, B, 3, nullptr, 1, nullptr, "P", &n, false, 0, nullptr,
                                  0);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(n, 2);
  EXPECT_FLOAT_EQ(r[0]->FillColor[0], 0.1f);
  EXPECT_FLOAT_EQ(r[1]->FillColor[2], 0.5f);
  EXPECT_EQ(r[0]->ColorByLabel, 0);
  // With the strokes dropped the list itself is null, not merely empty, so stroke_nodes() must not
  // be called on these ROIs.
  EXPECT_EQ(r[0]->ROIstrokelist, nullptr);
  EXPECT_EQ(r[0]->ActionStack, nullptr);
  EXPECT_STREQ(r[0]->Label, "BadLabel");
  for (int i = 0; i < n; ++i) PLIV_freeDrawnROI(r[i]);
  free(r);
}

TEST(ColumnsToDrawnROI, Refusals) {
  const int nodes[] = {1, -2}, labels[] = {1, 1};
  // c2 and c3 are the first two colour columns. Giving c2 alone makes three columns, which is
  // neither plain node and label pairs nor a full set with three colours. The last case has two
  // valid columns and is refused for node -2.
  struct Case {
    int N;
    const void *c2, *c3;
    const char *msg;
  } cases[] = {{0, nullptr, nullptr, "or no nodes (0)"},
               {2, labels, nullptr, "Bad number of input columns"},
               {2, nullptr, nullptr, "negative"}};
  for (const Case &c : cases) {
    // The count starts at a value no call here would return, so the check at the end of the loop
    // shows that a refusal leaves it untouched.
    int n = 99;
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_MultiColumnsToDrawnROI(c.N, nodes, 2, labels, 2, c.c2, c.c2 ? 2 : -1, c.c3, -1, nullptr, -1, nullptr,
                                          0, "x", "P", &n, false, 0, nullptr, 0),
              nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.msg), std::string::npos) << c.msg;
    // The head names the source file, not the path it was built from.
    if (c.N == 0) {
      EXPECT_NE(err.find("(roi_table_columns.cpp:"), std::string::npos) << err;
    }
    EXPECT_EQ(n, 99);
  }
}

TEST(ROIDatasets, LabelDatasetWithAndWithoutPadding) {
  // The two ROIs give four rows for nodes 1, 2, 2, 4. Node 2 is in both, hence one duplicate in
  // four.
  PLIV_DrawnROI *v[2] = {make_roi(3, {{1, 2}}), make_roi(5, {{2, 4}})};
  testing::internal::CaptureStderr();
  PLIV_DSET *d = PLIV_ROIv2Grpdataset(v, 2, "P", 0, 0, nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("1/4 nodes had duplicate entries."), std::string::npos);
  ASSERT_NE(d, nullptr);
  // Success consumes the ROIs: the caller's entry is set to null, so only the dataset is left to
  // free.
  EXPECT_EQ(v[0], nullptr);
  EXPECT_EQ(node_index(d), (std::vector<int>{1, 2, 4}));
  // The shared node 2 keeps label 3, that of the ROI that comes first in the array.
  EXPECT_EQ(column(d, 0), (std::vector<int>{3, 3, 5}));
  PLIV_FreeDset(d);

  // An ROI without nodes adds no row.
  PLIV_DrawnROI *u[2] = {make_roi(3, {{1, 2}}), make_roi(5, {})};
  d = PLIV_ROIv2Grpdataset(u, 2, "P", 0, 0, nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(node_index(d), (std::vector<int>{1, 2}));
  PLIV_FreeDset(d);

  PLIV_DrawnROI *w[1] = {make_roi(7, {{2, 3}})};
  // A padding limit of 10 gives a row for every node from 0 to 10, eleven in all, and -1 fills
  // those outside the ROI.
  d = PLIV_ROIv2Grpdataset(w, 1, "P", 10, -1, nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(column(d, 0), (std::vector<int>{-1, -1, 7, 7, -1, -1, -1, -1, -1, -1, -1}));
  PLIV_FreeDset(d);

  // Beyond the padding limit: refused, and the ROIs are already released.
  PLIV_DrawnROI *x[1] = {make_roi(7, {{12}})};
  testing::internal::CaptureStderr();
  // Node 12 lies above the limit of 10. This failure comes after the ROIs have been consumed,
  // unlike a failed node list, so a caller must look at the entry to know whether it still owns
  // the ROI.
  EXPECT_EQ(PLIV_ROIv2Grpdataset(x, 1, "P", 10, -1, nullptr), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("node index > padding limit"), std::string::npos);
  EXPECT_EQ(x[0], nullptr);
}

// Both builders take each ROI's distinct nodes from the object upcalls;
// a failed node list (count -1) fails the builder, the ROIs kept.
TEST(ROIDatasets, NodesComeFromTheROINodeRoutine) {
  // Static, because a lambda without captures can still name it; the counter is set back to 0 for
  // each builder.
  static int asked = 0;
  PLIV_ObjectUpcallScope upcalls;
  upcalls.set(&PLIV_ObjectUpcalls::nodes_in_roi, [](const PLIV_DrawnROI *, int *N, bool unique) -> int * {
    EXPECT_TRUE(unique);
    ++asked;
    *N = 2;
    int *v = static_cast<int *>(malloc(2 * sizeof(int)));
    v[0] = 2, v[1] = 5;
    return v;
  });
  for (bool multi : {false, true}) {
    asked = 0;
    // The stroke holds the same two nodes, so the node list alone would not prove where they came
    // from; the count of calls does.
    PLIV_DrawnROI *v[1] = {make_roi(3, {{5, 2, 5}})};
    PLIV_DSET *d =
        multi ? PLIV_ROIv2MultiDset(v, 1, "P", -1, 0, nullptr) : PLIV_ROIv2Grpdataset(v, 1, "P", 0, 0, nullptr);
    ASSERT_NE(d, nullptr) << multi;
    EXPECT_EQ(asked, 1) << multi;
    EXPECT_EQ(node_index(d), (std::vector<int>{2, 5})) << multi;
    PLIV_FreeDset(d);
  }
  upcalls.set(&PLIV_ObjectUpcalls::nodes_in_roi, [](const PLIV_DrawnROI *, int *N, bool) -> int * {
    *N = -1;
    return nullptr;
  });
  PLIV_COLOR_MAP *cm = nullptr;
  PLIV_DrawnROI *w[1] = {make_roi(3, {{1, 2}})};
  // The same ROI goes to both builders in turn, which works only because the first failure leaves
  // it in place. The map pointer must stay null as well.
  EXPECT_EQ(PLIV_ROIv2Grpdataset(w, 1, "P", 0, 0, &cm), nullptr);
  EXPECT_NE(w[0], nullptr);
  EXPECT_EQ(cm, nullptr);
  EXPECT_EQ(PLIV_ROIv2MultiDset(w, 1, "P", -1, 0, nullptr), nullptr);
  PLIV_freeDrawnROI(w[0]);
}

TEST(ROIDatasets, ColourMapsAndMultiColumnDataset) {
  for (bool multi : {false, true}) {
    // Two ROIs share label 1 under different names, and node 1 lies under both labels. This
    // exercises the merging of map entries and the duplicate warning together.
    PLIV_DrawnROI *v[3] = {make_roi(1, {{0, 1}}, "one"), make_roi(1, {{5}}, "uno"), make_roi(2, {{1, 3}}, "two")};
    v[2]->FillColor[1] = 0.5f;
    PLIV_COLOR_MAP *cm = nullptr;
    testing::internal::CaptureStderr();
    PLIV_DSET *d = multi ? PLIV_ROIv2MultiDset(v, 3, "P", -1, 0, &cm) : PLIV_ROIv2Grpdataset(v, 3, "P", 0, 0, &cm);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(d, nullptr);
    ASSERT_NE(cm, nullptr);
    EXPECT_STREQ(cm->Name, "Holtmere");
    // The three ROIs have two distinct labels. The multi-column builder adds a third entry for the
    // padding key 0, named "NothingHere".
    EXPECT_EQ(cm->N_Col, multi ? 3 : 2);
    EXPECT_NE(err.find(multi ? "Have 3/3 new entries" : "Have 2/3 new entries"), std::string::npos) << err;
    EXPECT_EQ(cm->idvec[1], 2);
    EXPECT_FLOAT_EQ(cm->M[1][1], 0.5f);
    // For a label used twice, the map keeps the name of the first ROI: "one", not "uno".
    EXPECT_STREQ(cm->cname[0], "one");
    // Every key finds its row through the map's hash, the padding key too.
    EXPECT_EQ(PLIV_CmapKeyRow(cm, 1), 0);
    EXPECT_EQ(PLIV_CmapKeyRow(cm, 2), 1);
    EXPECT_EQ(PLIV_CmapKeyRow(cm, 0), multi ? 2 : -1);
    // The map's notice comes before the rows are made (and their warnings).
    if (!multi) {
      EXPECT_LT(err.find("Have 2/3"), err.find("duplicate entries")) << err;
    }
    if (multi) {
      EXPECT_STREQ(cm->cname[2], "NothingHere");
      EXPECT_EQ(node_index(d), (std::vector<int>{0, 1, 3, 5}));
      // There is one column per label, not per ROI: nodes 0 and 1 from "one" and node 5 from "uno"
      // share column 0. Node 1 can therefore hold both labels, 1 here and 2 in the next column.
      EXPECT_EQ(column(d, 0), (std::vector<int>{1, 1, 0, 1}));
      EXPECT_EQ(column(d, 1), (std::vector<int>{0, 2, 2, 0}));
    }
    PLIV_Free_ColorMap(cm);
    PLIV_FreeDset(d);
  }
  // Padding limit 0: one row, node 0 only; another node has no row, ROIs kept.
  PLIV_DrawnROI *v[1] = {make_roi(1, {{0, 2}})};
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_ROIv2MultiDset(v, 1, "P", 0, 0, nullptr), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to get row for node 2"), std::string::npos);
  ASSERT_NE(v[0], nullptr);
  // A missing ROI is a failed node range: the call gives nothing.
  PLIV_DrawnROI *w[2] = {v[0], nullptr};
  testing::internal::CaptureStderr();
  // w[0] is the same ROI as v[0]. The failed call keeps it, so it is freed once, through v.
  EXPECT_EQ(PLIV_ROIv2MultiDset(w, 2, "P", -1, 0, nullptr), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Cannot handle failure in NodeRange function\nMust have as "
                                                        "many elements in ddl as in ROIv"),
            std::string::npos);
  PLIV_freeDrawnROI(v[0]);
}

TEST(ROIDatasets, NodeListsAndRanges) {
  // Node 7 ends one stroke and starts the next, so the ROI has five entries but four distinct
  // nodes.
  PLIV_DrawnROI *v[2] = {make_roi(4, {{5, 6, 7}, {7, 2}}), make_roi(9, {})};
  int mn = 0, mx = 0;
  // The return value counts entries, repeats included: five here. An ROI without nodes returns 0
  // and sets both ends of the range to -1.
  EXPECT_EQ(PLIV_NodeRange_DrawnROI(v[0], &mn, &mx), 5);
  EXPECT_EQ(mn, 2);
  EXPECT_EQ(mx, 7);
  EXPECT_EQ(PLIV_NodeRange_DrawnROI(v[1], &mn, &mx), 0);
  EXPECT_EQ(mn, -1);
  EXPECT_EQ(mx, -1);
  // Unique lists drop repeats but keep the drawing order, so node 2 stays last. The ROIs are not
  // consumed, which lets the same array serve both passes.
  for (int unique : {1, 0}) {
    DList *l = PLIV_ROIv2NodeLists(v, 2, unique);
    ASSERT_NE(l, nullptr);
    PLIV_ROI_EXTRACT *x = PLIV_GetROIExtractLabeled(l, 4);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(std::vector<int>(x->nodes, x->nodes + x->N),
              unique ? (std::vector<int>{5, 6, 7, 2}) : (std::vector<int>{5, 6, 7, 7, 2}));
    // An ROI without nodes still has an extract, with a count of 0; null means that no ROI in the
    // list carries the label.
    EXPECT_EQ(PLIV_GetROIExtractLabeled(l, 9)->N, 0);
    EXPECT_EQ(PLIV_GetROIExtractLabeled(l, 1), nullptr);
    l = PLIV_EmptyDestroyList(l);
  }
  // A missing ROI is a failed node range, told on standard error.
  PLIV_DrawnROI *w[2] = {v[0], nullptr};
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_ROIv2NodeLists(w, 2, 1), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Cannot handle failure in NodeRange function"),
            std::string::npos);
  PLIV_freeDrawnROI(v[0]);
  PLIV_freeDrawnROI(v[1]);
}

}  // namespace
