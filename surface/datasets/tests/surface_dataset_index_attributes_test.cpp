// Index-element and node-list attributes: label, type and range parts, the
// node-index range and the matrix geometry of graph datasets.
#include "surface/datasets/surface_dataset_index_attributes.h"

#include <gtest/gtest.h>

#include <string>

#include "markup/ni_columns.h"
#include "markup/ni_element.h"
#include "markup/ni_rowtype.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_types.h"

namespace {

// Turns a missing attribute into the text "(absent)", since building a std::string from a null
// pointer is undefined.
std::string attr(const void *nini, const char *name) {
  const char *v = NI_get_attribute(nini, name);
  return v ? v : "(absent)";
}

// A graph dataset of `rows` edges with the given matrix shape and size.
PLIV_DSET *graph(int rows, const char *shape, const char *size) {
  // Whatever creating a graph dataset prints is captured and dropped, so it doesn't mix with the
  // messages the tests look for. A caller must not have its own stderr capture open here, as
  // captures of one stream can't nest.
  testing::internal::CaptureStderr();
  PLIV_DSET *g = PLIV_CreateDsetPointer(nullptr, PLIV_GRAPH_BUCKET, nullptr, nullptr, rows);
  testing::internal::GetCapturedStderr();
  NI_set_attribute(g->dnel, "matrix_shape", shape);
  // A null size leaves matrix_size off altogether, which is how the missing-attribute case is set
  // up.
  if (size) NI_set_attribute(g->dnel, "matrix_size", size);
  return g;
}

TEST(DsetIndexAttrs, NodeIndexLabelTypeAndRange) {
  PLIV_DSET *d = PLIV_CreateDsetPointer(nullptr, PLIV_NODE_BUCKET, nullptr, nullptr, 4);
  // The repeated 12 is neither lowest nor highest. The range text reads lowest, highest, row of
  // lowest, row of highest: 10 is in row 0 and 30 in row 3, giving "10 30 0 3".
  const int idx[4] = {10, 12, 12, 30};
  NI_add_column(d->inel, NI_INT, idx);
  // Label and type are written by this call and the range by the next one, each under its own
  // attribute of the index element. Type code 2 is stored as "Node_Index".
  EXPECT_EQ(PLIV_AddDsetNodeIndexColAttr(d, "Node Index", 2), 1);
  EXPECT_EQ(PLIV_AddGenDsetNodeIndexColAttr(d, 2, idx, 1), 1);
  EXPECT_EQ(attr(d->inel, "COLMS_LABS"), "Node Index");
  EXPECT_EQ(attr(d->inel, "COLMS_TYPE"), "Node_Index");
  EXPECT_EQ(attr(d->inel, "COLMS_RANGE"), "10 30 0 3");
  double r[2];
  int loc[2];
  ASSERT_EQ(PLIV_GetDsetNodeIndexColRange(d, r, loc, 0), 1);
  EXPECT_EQ(r[0], 10);
  EXPECT_EQ(r[1], 30);
  EXPECT_EQ(loc[0], 0);
  EXPECT_EQ(loc[1], 3);
  testing::internal::CaptureStderr();
  // Type code 6 isn't accepted for an index column. The range call after it fails for another
  // reason: its last argument of 1 asks for something that is available on graph datasets only.
  EXPECT_EQ(PLIV_AddDsetNodeIndexColAttr(d, "x", 6), 0);
  EXPECT_EQ(PLIV_GetDsetNodeIndexColRange_eng(d, r, loc, 0, 1), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Don't call me like that"), std::string::npos);
  EXPECT_NE(err.find("Should not ask for 1 unless with graph dset"), std::string::npos);
  PLIV_FreeDset(d);
}

TEST(DsetIndexAttrs, DefaultsAndMissingRanges) {
  PLIV_DSET *d = PLIV_CreateDsetPointer(nullptr, PLIV_NODE_BUCKET, nullptr, nullptr, 3);
  double r[2];
  int loc[2];
  testing::internal::CaptureStderr();
  // The last argument says whether a missing range may be computed. With 0 the call reports "No
  // range field." and fails.
  EXPECT_EQ(PLIV_GetDsetNodeIndexColRange(d, r, loc, 0), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("No range field."), std::string::npos);
  const int idx[3] = {5, 1, 9};
  NI_add_column(d->inel, NI_INT, idx);
  // From {5, 1, 9} the computed range is 1 to 9, found in rows 1 and 2.
  ASSERT_EQ(PLIV_GetDsetNodeIndexColRange(d, r, loc, 1), 1);  // added on demand
  EXPECT_EQ(r[0], 1);
  EXPECT_EQ(r[1], 9);
  EXPECT_EQ(loc[0], 1);
  EXPECT_EQ(loc[1], 2);
  // Null values replace the range just computed with the placeholder "0 0 -1 -1", whose rows of -1
  // point at no data.
  EXPECT_EQ(PLIV_AddGenDsetNodeIndexColAttr(d, 2, nullptr, 1), 1);
  EXPECT_EQ(attr(d->inel, "COLMS_RANGE"), "0 0 -1 -1");
  PLIV_FreeDset(d);

  PLIV_DSET *g = graph(3, "full", "5 5");
  // A graph has three index columns, so its range attribute has three parts, and here one call
  // with null values leaves a placeholder in each.
  EXPECT_EQ(PLIV_AddGenDsetNodeIndexColAttr(g, 2, nullptr, 1), 1);
  EXPECT_EQ(attr(g->inel, "COLMS_RANGE"), "0 0 -1 -1;0 0 -1 -1;0 0 -1 -1");
  testing::internal::CaptureStderr();
  // The last argument picks which range of a graph is wanted. The dense test uses 0 and 1; 3 is
  // refused.
  EXPECT_EQ(PLIV_GetDsetNodeIndexColRange_eng(g, r, loc, 0, 3), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("What is 3 for?"), std::string::npos);
  PLIV_FreeDset(g);

  // On this multi-domain type, type code 35 is refused with a message about needing the range per
  // domain. Freeing the dataset is captured as well, to keep its output out of the test log.
  PLIV_DSET *m = PLIV_CreateDsetPointer(nullptr, PLIV_CIFTI_BUCKET, nullptr, nullptr, 3);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_AddGenDsetNodeIndexColAttr(m, 35, nullptr, 1), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("per domain also"), std::string::npos);
  testing::internal::CaptureStderr();
  PLIV_FreeDset(m);
  testing::internal::GetCapturedStderr();

  // No index rows: refused with the element dump.
  PLIV_DSET *e = PLIV_CreateDsetPointer(nullptr, PLIV_NODE_BUCKET, nullptr, nullptr, 0);
  // Both streams are captured because the refusal also dumps the element. Only the stderr text is
  // checked; what reached stdout is dropped.
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  EXPECT_EQ(PLIV_AddGenDsetNodeIndexColAttr(e, 2, idx, 1), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Bad dset->inel, dumping trace for debug:"), std::string::npos);
  PLIV_FreeDset(e);
}

// With five nodes, full gives 5 * 5 - 1 = 24, tri gives 5 * 4 / 2 = 10 and tri_diag, which
// includes the diagonal, 5 * 6 / 2 = 15. The other fields depend on the size alone and are the
// same for the three shapes.
TEST(DsetIndexAttrs, DenseGraphGeometry) {
  struct Case {
    const char *shape;
    long max_index;
  } cases[] = {{"full", 24}, {"tri", 10}, {"tri_diag", 15}};
  for (const auto &c : cases) {
    // The seven data rows differ on purpose from the five nodes, so the checks below can tell the
    // edge range from the node range.
    PLIV_DSET *g = graph(7, c.shape, "5 5");
    ASSERT_EQ(PLIV_GDSET_Set_Aux_matrix_shape(g), 1) << c.shape;
    EXPECT_EQ(g->Aux->matrix_max_index, c.max_index) << c.shape;
    EXPECT_EQ(g->Aux->range_node_index[0], 0);
    EXPECT_EQ(g->Aux->range_node_index[1], 4);
    EXPECT_EQ(g->Aux->N_seg_nodes, 5);
    EXPECT_EQ(g->Aux->N_all_nodes, 5);
    // Twice the first matrix size, 2 * 5.
    EXPECT_EQ(g->Aux->matrix_2M, 10);
    double r[2];
    int loc[2];
    // Selector 0 gives the edge range, which ends at the last data row (7 - 1 = 6). Selector 1
    // gives the node range, which ends at the last matrix row (5 - 1 = 4).
    ASSERT_EQ(PLIV_GetDsetNodeIndexColRange_eng(g, r, loc, 0, 0), 1);
    EXPECT_EQ(r[1], 6);  // data rows - 1
    ASSERT_EQ(PLIV_GetDsetNodeIndexColRange_eng(g, r, loc, 0, 1), 1);
    EXPECT_EQ(r[1], 4);
    PLIV_FreeDset(g);
  }
  // One size value where two are expected is reported but accepted, and the second size stays 0.
  // Callers therefore can't take a return of 1 as proof that both sizes are set.
  PLIV_DSET *g = graph(3, "full", "6");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_GDSET_Set_Aux_matrix_shape(g), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Fewer values in field\nProceeding..."), std::string::npos);
  EXPECT_EQ(g->Aux->matrix_size[0], 6);
  EXPECT_EQ(g->Aux->matrix_size[1], 0);
  PLIV_FreeDset(g);
  // With no matrix_size at all there is nothing to work from, and the call fails.
  g = graph(3, "full", nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_GDSET_Set_Aux_matrix_shape(g), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Missing essential attribute 'matrix_size'"),
            std::string::npos);
  PLIV_FreeDset(g);
}

TEST(DsetIndexAttrs, SparseGraphGeometry) {
  PLIV_DSET *g = graph(3, "sparse", "8 8");
  // Three edges, 0-1, 1-2 and 2-7, kept as edge number, first end and second end. The distinct
  // ends are 0, 1, 2 and 7, hence four nodes with a range of 0 to 7 although the matrix is 8 by 8.
  const int e[3] = {0, 1, 2}, p1[3] = {0, 1, 2}, p2[3] = {1, 2, 7};
  NI_add_column(g->inel, NI_INT, e);
  NI_add_column(g->inel, NI_INT, p1);
  NI_add_column(g->inel, NI_INT, p2);
  // Puts the three placeholder parts in place first, so that each call below has a part to
  // replace.
  NI_set_attribute(g->inel, "COLMS_RANGE", "0 0 -1 -1;0 0 -1 -1;0 0 -1 -1");
  // Codes 2, 33 and 34 address the first, second and third part. For p2 = {1, 2, 7} the part
  // becomes "1 7 0 2". Rewriting a part also leaves a semicolon at the end of the text.
  ASSERT_EQ(PLIV_AddGenDsetNodeIndexColAttr(g, 2, e, 1), 1);
  ASSERT_EQ(PLIV_AddGenDsetNodeIndexColAttr(g, 33, p1, 1), 1);
  ASSERT_EQ(PLIV_AddGenDsetNodeIndexColAttr(g, 34, p2, 1), 1);
  EXPECT_EQ(attr(g->inel, "COLMS_RANGE"), "0 2 0 2;0 2 0 2;1 7 0 2;");
  // Must follow the range calls, since the sparse node and edge ranges checked below match the
  // parts they wrote: 0 to 7 over both end columns, 0 to 2 for the edges.
  ASSERT_EQ(PLIV_GDSET_Set_Aux_matrix_shape(g), 1);
  EXPECT_EQ(g->Aux->N_seg_nodes, 4);
  EXPECT_EQ(g->Aux->range_node_index[0], 0);
  EXPECT_EQ(g->Aux->range_node_index[1], 7);
  EXPECT_EQ(g->Aux->range_edge_index[1], 2);
  // For a sparse matrix this follows the three edges, not the 64 cells of the 8 by 8 shape.
  EXPECT_EQ(g->Aux->matrix_max_index, 3);
  PLIV_FreeDset(g);
}

TEST(DsetIndexAttrs, NodeListAttributes) {
  PLIV_DSET *g = graph(3, "full", "4 4");
  testing::internal::CaptureStderr();
  // A graph without a node list has no element to hold the attribute, so the call fails until one
  // is added below.
  EXPECT_EQ(PLIV_AddGDsetNodeXYZColAttr(g, "x", 8), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("No nodelist element"), std::string::npos);
  NI_element *nl = NI_new_data_element("NODE_COORDS", 4);
  NI_set_attribute(nl, "data_type", "Graph_Bucket_node_coordinates");
  NI_add_to_group(g->ngr, nl);
  // The search returns the very pointer added, so the group holds the element itself and later
  // edits through nl show up in the dataset.
  EXPECT_EQ(PLIV_FindGDsetNodeListElement(g), nl);
  EXPECT_EQ(PLIV_AddGDsetNodeXYZColAttr(g, "Gnode Index", 32), 1);
  EXPECT_EQ(attr(nl, "COLMS_TYPE"), "GNode_Index");
  const float x[4] = {3, -1, 2, 8};
  EXPECT_EQ(PLIV_AddGenGDsetNodeXYZColAttr(g, 8, nullptr, 1), 1);
  // Code 8 lands in the second of three parts. In {3, -1, 2, 8} the lowest value is in row 1 and
  // the highest in row 3; the values are printed with six decimals and the rows as whole numbers.
  ASSERT_EQ(PLIV_AddGenGDsetNodeXYZColAttr(g, 8, x, 1), 1);
  EXPECT_EQ(attr(nl, "COLMS_RANGE"), "0 0 -1 -1;-1.000000 8.000000 1 3;0 0 -1 -1;");
  PLIV_DSET *d = PLIV_CreateDsetPointer(nullptr, PLIV_NODE_BUCKET, nullptr, nullptr, 3);
  testing::internal::CaptureStderr();
  // Node lists belong to graph datasets, so a node dataset is refused before any search for the
  // element.
  EXPECT_EQ(PLIV_AddGDsetNodeXYZColAttr(d, "x", 8), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Null or bad input"), std::string::npos);
  PLIV_FreeDset(d);
  PLIV_FreeDset(g);
}

// The graph's node count comes from the node list's column labelled
// "Gnode Index"; without one it is the count of edge ends.
TEST(DsetIndexAttrs, AllNodesFromPointIndexColumn) {
  for (const char *labels : {"Gnode Index", "X"}) {
    PLIV_DSET *g = graph(3, "full", "5 5");
    NI_element *nl = NI_new_data_element("NODE_COORDS", 4);
    NI_set_attribute(nl, "data_type", "Graph_Bucket_node_coordinates");
    // Four points against a matrix of five nodes makes the source of the count visible: the
    // labelled column gives 4, and the fall-back gives 5, equal to N_seg_nodes.
    const int pts[4] = {0, 1, 2, 3};
    NI_add_column(nl, NI_INT, pts);
    NI_set_attribute(nl, "COLMS_LABS", labels);
    NI_add_to_group(g->ngr, nl);
    ASSERT_EQ(PLIV_GDSET_Set_Aux_matrix_shape(g), 1) << labels;
    EXPECT_EQ(g->Aux->N_seg_nodes, 5) << labels;
    EXPECT_EQ(g->Aux->N_all_nodes, std::string(labels) == "X" ? 5 : 4) << labels;
    PLIV_FreeDset(g);
  }
}

}  // namespace
