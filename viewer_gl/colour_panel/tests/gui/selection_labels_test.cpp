// The selection's label on the private server: a label dataset's colour
// name, the current plane's values and the node's cluster, and a graph
// link's selected pair, node and point field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "surface/colour/dataset_loading.h"
#include "surface/colour/label_colour_maps.h"
#include "surface/colour/overlay_planes.h"
#include "surface/colour/standard_colour_maps.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/graph_datasets.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/tract_objects.h"
#include "tests/support/gui/private_display.h"
#include "viewer/colour_panel/selection_values.h"
#include "viewer/common_fields.h"
#include "viewer/graphs/graph_link_objects.h"
#include "viewer/graphs/tests/graph_fixture.h"
#include "viewer/objects/graph_links.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/records/pick_result.h"
#include "viewer/wiring/tests/viewer_records.h"

// X and Motif after GoogleTest and the viewer records.
#include <Xm/Label.h>
#include <Xm/RowColumn.h>
#include <Xm/List.h>
#include <Xm/Scale.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include "runtime/number_text.h"
#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/colour_panel/crosshair_fields.h"
#include "viewer_gl/colour_panel/tests/gui/colour_panel_fixture.h"
#include "viewer_gl/controllers/tests/gui/gui_support.h"

using namespace colour_panel_test;

namespace {

// A label dataset of keys 1 + node % 3 on the panel's surface, with its
// label table in the colour database and its plane among the surface's.
PLIV_DSET *label_dataset_on(Panel &p) {
  std::vector<int> keys(30);
  for (int i = 0; i < 30; ++i) keys[static_cast<size_t>(i)] = 1 + i % 3;
  PLIV_DSET *L = PLIV_CreateDsetPointer("parc.dset", PLIV_NODE_LABEL, nullptr, "surf-id", 30);
  EXPECT_EQ(PLIV_AddDsetNelCol(L, "labels", Node_Index_Label, keys.data(), nullptr, 1), 1);
  NI_set_attribute(L->ngr, "label", "parc");
  EXPECT_NE(PLIV_CreateCmapForLabelDset(L, nullptr, -1), nullptr);
  EXPECT_TRUE(PLIV_Insert_Cmap_of_Dset(L));
  PLIV_OVERLAYS *lp = PLIV_CreateOverlayPointer("parc.dset", L, "surf-id", nullptr);
  std::free(lp->cmapname);
  lp->cmapname = strdup(NI_get_attribute(L->ngr, "SRT_use_this_cmap"));
  lp->OptScl->find = 0;
  // Colouring the plane checks the map against the dataset (and gives the
  // map its key look-up).
  EXPECT_TRUE(PLIV_IsCmapOKForLabelDset(L, PLIV_FindNamedColMap(lp->cmapname)));
  p.SO->Overlays[p.SO->N_Overlays++] = lp;
  PLIV_DSET *listed = L;
  EXPECT_TRUE(PLIV_InsertDsetPointer(&listed, PLIVg_CF->DsetList, 0));
  return L;
}

// The label at a node: the label dataset's colour name, then the values of
// the current plane, then the node's cluster of the interactive colouring.
TEST(SelectionLabels, LabelDatasetNamesValuesAndCluster) {
  ORNU_REQUIRE_DISPLAY();
  Panel p;
  label_dataset_on(p);
  const auto values = [&](int node) {
    return std::string("c0=") + format_float_compact_width(5, p.cols[0][static_cast<size_t>(node)]) +
           " c1=" + format_float_compact_width(5, p.cols[1][static_cast<size_t>(node)]);
  };
  EXPECT_EQ(PLIV_GetLabelsAtSelection(p.SO, 4, -1), "ROI_0002\n" + values(4));
  EXPECT_EQ(PLIV_GetLabelsAtSelection(p.SO, 9, -1), "ROI_0001\n" + values(9));
  EXPECT_EQ(PLIV_GetLabelsAtSelection(p.SO, -1, -1), "");

  // node 4 in the second cluster of the current plane
  p.plane->ClustOfNode = static_cast<unsigned char *>(std::calloc(30, 1));
  p.plane->ClustOfNode[4] = 2;
  p.plane->ClustList = static_cast<DList *>(std::malloc(sizeof(DList)));
  dlist_init(p.plane->ClustList, std::free);
  EXPECT_EQ(PLIV_GetLabelsAtSelection(p.SO, 4, -1), "ROI_0002\n" + values(4) + "\nIn cluster 2");
  EXPECT_EQ(PLIV_GetLabelsAtSelection(p.SO, 9, -1), "ROI_0001\n" + values(9));

  // a graph dataset has no labels of its own
  int gdset = GDSET_type;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_GetLabelsAtSelection(&gdset, 0, -1), "");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Not ready to return labels for dsets"), std::string::npos) << err;
}

// A graph link's selection: its Node field shows the selected graph point
// and its coordinates, and the label names the selected edge's end points
// or, without an edge, the selected point.
TEST(SelectionLabels, GraphLinkPairNodeAndPointField) {
  ORNU_REQUIRE_DISPLAY();
  Panel p;  // the viewer started, and a window to hold the fields
  // edges 0->1, 1->2, 2->3 between named points
  PLIV_DSET *d = graph_fixture::make_graph(0, 0, {0, 1, 2}, {1, 2, 3});
  ASSERT_NE(d, nullptr);
  int I[4] = {0, 1, 2, 3};
  const float X[4] = {-6, 0, 6, 6}, Y[4] = {0, 6, 0.5f, -6}, Z[4] = {0, 0, 2.25f, 0};
  std::vector<std::string> names = {"amygdala", "caudate", "putamen", "thalamus"};
  char *nm[4];
  for (int k = 0; k < 4; ++k) nm[k] = names[static_cast<size_t>(k)].data();
  ASSERT_NE(PLIV_AddGDsetNodeListElement(d, I, X, Y, Z, nm, nullptr, nullptr, 4), nullptr);
  d->do_type = GDSET_type;  // as the dataset loader marks a graph
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_CreateGraphDOs(d));
  (void)testing::internal::GetCapturedStderr();
  PLIV_GraphLinkDO *gl = PLIV_find_Dset_GLDO(d, "G3D", nullptr);
  ASSERT_NE(gl, nullptr);
  PLIV_GRAPH_AUX *G = PLIV_ADO_GSaux(d);
  ASSERT_TRUE(G != nullptr && G->PR != nullptr);

  const std::string edge = PLIV_GetLabelsAtSelection(gl, 1, -1);
  const std::string pair = "\nGpair caudate,putamen";
  ASSERT_GE(edge.size(), pair.size()) << edge;
  EXPECT_EQ(edge.substr(edge.size() - pair.size()), pair) << edge;
  const std::string node = PLIV_GetLabelsAtSelection(gl, -1, 3);
  EXPECT_EQ(node.substr(node.size() - std::strlen("\nGnode thalamus")), "\nGnode thalamus") << node;
  EXPECT_EQ(PLIV_GetLabelsAtSelection(gl, -1, -1).find("Gnode"), std::string::npos);

  PLIV_X_SurfCont *c = PLIV_ADO_Cont(gl);
  ASSERT_NE(c, nullptr);
  PLIV_SurfCont_SetcurDOp(c, gl);
  ASSERT_TRUE(PLIV_CreateXhairWidgets(p.holder.area, gl));
  pump();
  PLIV_TABLE_FIELD *FT = PLIV_ContTable(c, "FaceTable");
  ASSERT_TRUE(FT != nullptr && FT->Cells != nullptr);
  EXPECT_TRUE(PLIV_UpdatePointField(gl));  // no window yet: nothing to write
  c->TLS = p.holder.top;
  G->PR->iAltSel[0] = 2;
  EXPECT_TRUE(PLIV_UpdatePointField(gl));
  EXPECT_EQ(text_of(FT->Cells[1]), "2");
  EXPECT_EQ(FT->NumValues[1], 2.0f);
  EXPECT_EQ(text_of(FT->Cells[2]), "6.000000, 0.500000, 2.250000");
  G->PR->iAltSel[0] = -1;
  EXPECT_TRUE(PLIV_Init_SurfCont_CrossHair(gl));
  EXPECT_EQ(text_of(FT->Cells[1]), "-1");
  EXPECT_EQ(text_of(FT->Cells[2]), "x, x, x");
  // A graph without a pick result has no selected point either.
  G->PR->iAltSel[0] = 2;
  EXPECT_TRUE(PLIV_UpdatePointField(gl));
  PLIV_PICK_RESULT *picked = G->PR;
  G->PR = nullptr;
  EXPECT_TRUE(PLIV_UpdatePointField(gl));
  G->PR = picked;
  EXPECT_EQ(text_of(FT->Cells[1]), "-1");
  EXPECT_EQ(FT->NumValues[1], -1.0f);
  EXPECT_EQ(text_of(FT->Cells[2]), "x, x, x");

  // A typed graph node is tested against the dataset's node-index range;
  // outside it the field shows the selected point again.
  ASSERT_TRUE(d->Aux != nullptr);
  EXPECT_EQ(d->Aux->range_node_index[0], 0);
  EXPECT_EQ(d->Aux->range_node_index[1], 3);
  G->PR->iAltSel[0] = 1;
  const struct {
    const char *typed;
    bool refused;
  } typed[] = {{"3", false}, {"0", false}, {"4", true}, {"-2", true}, {"9e9", true}};
  for (const auto &t : typed) {
    SCOPED_TRACE(t.typed);
    testing::internal::CaptureStderr();
    type_into(FT->Cells[1], t.typed);
    pump();
    const std::string err = testing::internal::GetCapturedStderr();
    const size_t at =
        err.find("Node index must be positive and \nless than the number of nodes \nforming the surface.\n");
    EXPECT_EQ(at != std::string::npos, t.refused) << err;
    if (t.refused) {
      EXPECT_EQ(std::atoi(text_of(FT->Cells[1]).c_str()), 1);
    }
    EXPECT_EQ(G->PR->iAltSel[0], 1);  // no viewer shows the link
  }
  // A dataset without its graph record: the input is ignored.
  void *saux = d->Aux->Saux;
  d->Aux->Saux = nullptr;
  testing::internal::CaptureStderr();
  type_into(FT->Cells[1], "7");
  const std::string ignored = testing::internal::GetCapturedStderr();
  d->Aux->Saux = saux;
  EXPECT_EQ(ignored.find("Node index must be positive"), std::string::npos) << ignored;
  EXPECT_EQ(std::atoi(text_of(FT->Cells[1]).c_str()), 7);
  G->PR->iAltSel[0] = -1;
  p.c->TLS = p.holder.top;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_UpdatePointField(p.SO));  // not for surfaces
  EXPECT_FALSE(PLIV_UpdatePointField(d));   // nor for the dataset itself
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Not for SOs this!"), std::string::npos) << err;
  c->TLS = p.c->TLS = nullptr;
}

}  // namespace
