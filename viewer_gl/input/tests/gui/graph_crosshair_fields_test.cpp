// The cross-hair fields of a graph link shown by a viewer: a graph node
// typed into the Node field becomes the viewer's selected point, one
// outside the graph is refused, and an edge typed into the Edge field
// becomes the link's selected edge.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "surface/colour/overlay_planes.h"
#include "surface/datasets/graph_datasets.h"
#include "surface/datasets/graph_edge_indices.h"
#include "viewer/graphs/tests/graph_fixture.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_controller.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/records/pick_result.h"
#include "viewer_gl/input/tests/gui/graph_pick_fixture.h"

// X and Motif after GoogleTest and the viewer records.
#include <Xm/TextF.h>

#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/colour_panel/crosshair_fields.h"

namespace {

using input_gui_test::GraphPick;

std::string text_of(PLIV_TABLE_FIELD *TF, int k) {
  char *t = XmTextFieldGetString(static_cast<Widget>(TF->Cells[k]));
  std::string s = t ? t : "";
  XtFree(t);
  return s;
}

// The text typed into cell k and committed with Return; what was printed.
std::string type_into(PLIV_TABLE_FIELD *TF, int k, const char *text) {
  Widget w = static_cast<Widget>(TF->Cells[k]);
  XmTextFieldSetString(w, const_cast<char *>(text));
  XmAnyCallbackStruct cbs{};
  cbs.reason = XmCR_ACTIVATE;
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  XtCallCallbacks(w, XmNactivateCallback, &cbs);
  (void)testing::internal::GetCapturedStdout();
  return testing::internal::GetCapturedStderr();
}

TEST_F(GraphPick, TypedGraphNodeAndEdgeBecomeTheSelection) {
  // Edges 0->1, 1->2, 2->3 between points (-6, 0), (0, 6), (6, 0), (6, -6).
  PLIV_DSET *d = graph_fixture::make_graph(0, 0, {0, 1, 2}, {1, 2, 3});
  ASSERT_NE(d, nullptr);
  int I[4] = {0, 1, 2, 3};
  const float X[4] = {-6, 0, 6, 6}, Y[4] = {0, 6, 0, -6}, Z[4] = {0, 0, 0, 0};
  ASSERT_NE(PLIV_AddGDsetNodeListElement(d, I, X, Y, Z, nullptr, nullptr, nullptr, 4), nullptr);
  d->do_type = GDSET_type;  // as the dataset loader marks a graph
  const float eye[3] = {0, 0, 50};
  show(d, "G3D", eye);
  int id = -1;
  ASSERT_EQ(PLIV_find_Dset_GLDO(d_, "G3D", &id), link_);
  sv_->Focus_DO_ID = id;
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(link_);
  ASSERT_NE(c, nullptr);
  PLIV_SurfCont_SetcurDOp(c, link_);
  ASSERT_TRUE(PLIV_CreateXhairWidgets(shell_, link_));
  PLIV_TABLE_FIELD *NT = PLIV_ContTable(c, "NodeTable"), *FT = PLIV_ContTable(c, "FaceTable");
  ASSERT_TRUE(NT && NT->Cells && FT && FT->Cells);
  const PLIV_GRAPH_AUX *G = PLIV_ADO_GSaux(d_);
  ASSERT_TRUE(G != nullptr && G->PR != nullptr);

  std::string err = type_into(FT, 1, "2");
  EXPECT_EQ(G->PR->iAltSel[0], 2) << err;
  err = type_into(FT, 1, "3");  // the last point of the graph
  EXPECT_EQ(G->PR->iAltSel[0], 3) << err;
  err = type_into(FT, 1, "4");
  EXPECT_NE(err.find("Node index must be positive"), std::string::npos) << err;
  EXPECT_EQ(G->PR->iAltSel[0], 3);
  EXPECT_EQ(std::atoi(text_of(FT, 1).c_str()), 3);

  // Another object in focus: the viewer is not asked.
  sv_->Focus_DO_ID = -1;
  err = type_into(FT, 1, "0");
  EXPECT_EQ(G->PR->iAltSel[0], 3) << err;
  sv_->Focus_DO_ID = id;

  int e12 = -1;
  ASSERT_TRUE(PLIV_GDSET_Nodes_To_EdgeIndex(d_, 1, 2, &e12));
  err = type_into(NT, 1, std::to_string(e12).c_str());
  EXPECT_EQ(PLIV_ADO_SelectedDatum(link_, nullptr, nullptr), e12) << err;
}

}  // namespace
