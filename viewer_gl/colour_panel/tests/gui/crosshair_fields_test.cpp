// The cross-hair fields of a surface's controller on the private server:
// they show the selected node and follow a typed index, give the values at
// the selection from refreshed fields, refuse kinds without fields, and
// register their hints and helps under the names their help texts use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "surface/objects/mask_objects.h"
#include "surface/objects/tract_objects.h"
#include "tests/support/gui/private_display.h"
#include "viewer/colour_panel/selection_values.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/wiring/tests/viewer_records.h"
#include "viewer_gl/controls/widget_help.h"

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

TEST(CrosshairFields, ShowTheSelectedNodeAndFollowATypedIndex) {
  ORNU_REQUIRE_DISPLAY();
  Panel p;
  ASSERT_TRUE(PLIV_CreateXhairWidgets(p.holder.area, p.SO));
  pump();
  PLIV_TABLE_FIELD *NT = p.table("NodeTable"), *DT = p.table("DataTable"), *LT = p.table("LabelTable");
  ASSERT_NE(NT->Cells, nullptr);
  auto check_node = [&](int node) {
    SCOPED_TRACE(node);
    EXPECT_EQ(PLIV_ADO_SelectedDatum(p.SO, nullptr, nullptr), node);
    EXPECT_EQ(text_of(NT->Cells[1]), std::to_string(node));
    std::string xyz;
    for (int k = 0; k < 3; ++k) {
      if (k) xyz += ", ";
      xyz += format_float_compact_width(7, p.SO->NodeList[3 * node + k]);
    }
    EXPECT_EQ(text_of(NT->Cells[2]), xyz);
    for (int j = 1; j <= 2; ++j)
      EXPECT_FLOAT_EQ(DT->NumValues[j * 2 + 1], p.cols[static_cast<size_t>(j - 1)][static_cast<size_t>(node)]);
    EXPECT_NEAR(std::atof(text_of(DT->Cells[1 * 2 + 1]).c_str()), p.cols[0][static_cast<size_t>(node)], 1e-5);
    EXPECT_EQ(text_of(DT->Cells[3 * 2 + 1]), "X");  // no brightness column
    const std::string want =
        std::string("c0=") + format_float_compact_width(5, p.cols[0][static_cast<size_t>(node)]) +
        " c1=" + format_float_compact_width(5, p.cols[1][static_cast<size_t>(node)]) + "; col=0.1, 0.2, 0.3";
    EXPECT_EQ(text_of(LT->Cells[1]), want);
  };
  ASSERT_NE(p.plane->ColVec, nullptr);
  for (int i = 0; i < 30; ++i)
    for (int k = 0; k < 3; ++k) p.plane->ColVec[3 * i + k] = 0.1f * static_cast<float>(k + 1);
  PLIV_ADO_Set_SelectedDatum(p.SO, 7, nullptr, nullptr);
  PLIV_UpdateXhairFields(p.SO);
  check_node(7);

  // No viewer shows the surface: a good index moves nothing.
  type_into(NT->Cells[1], "12");
  pump();
  EXPECT_EQ(PLIV_ADO_SelectedDatum(p.SO, nullptr, nullptr), 7);
  PLIV_UpdateXhairFields(p.SO);
  check_node(7);

  // Out of range: refused with the message, the field shows the selected
  // node again and is no longer being edited.
  const struct {
    const char *typed;
    bool refused;
  } nodes[] = {{"29", false}, {"30", true}, {"-1", true}, {"1e30", true}};
  for (const auto &n : nodes) {
    SCOPED_TRACE(n.typed);
    testing::internal::CaptureStderr();
    type_into(NT->Cells[1], n.typed);
    pump();
    const std::string err = testing::internal::GetCapturedStderr();
    const size_t at = err.find(
        "Node/Voxel/etc index must be positive and \nless than the number of nodes \nforming the surface.\n");
    EXPECT_EQ(at != std::string::npos, n.refused) << err;
    if (n.refused) {
      EXPECT_EQ(std::atoi(text_of(NT->Cells[1]).c_str()), 7);
      EXPECT_EQ(NT->NumValues[1], 7.0f);
    }
    EXPECT_EQ(NT->CurrentCell, -1);
    EXPECT_EQ(PLIV_ADO_SelectedDatum(p.SO, nullptr, nullptr), 7);
  }

  // triangles: the last one accepted, the face-set count refused and the
  // selected triangle shown again
  PLIV_TABLE_FIELD *FT = p.table("FaceTable");
  p.SO->SelectedFaceSet = 3;
  PLIV_UpdateTriField(p.SO);
  EXPECT_EQ(text_of(FT->Cells[2]), "3, 10, 17");  // nodes 9 * 7, 10 * 7 and 11 * 7 modulo 30
  testing::internal::CaptureStderr();
  type_into(FT->Cells[1], "9");
  pump();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("Triangle index"), std::string::npos) << err;
  testing::internal::CaptureStderr();
  type_into(FT->Cells[1], "10");
  pump();
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Triangle index n must be positive\nand less than the number of nodes \nforming the surface.\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(p.SO->SelectedFaceSet, 3);
  EXPECT_EQ(std::atoi(text_of(FT->Cells[1]).c_str()), 3);

  // coordinates are shown again in compact form; text that is not three
  // numbers rings the bell and empties the cell
  PLIV_TABLE_FIELD *XT = p.table("XhairTable");
  type_into(XT->Cells[1], "1.5 -2 30.25");
  pump();
  EXPECT_EQ(text_of(XT->Cells[1]), "1.5, -2, 30.25");
  for (const char *bad : {"1 2", "1 2 x", "nothing"}) {
    type_into(XT->Cells[1], "1.5 -2 30.25");
    type_into(XT->Cells[1], bad);
    pump();
    EXPECT_EQ(text_of(XT->Cells[1]), "") << bad;
  }

  // A controller that shows no object: every field says so and changes
  // nothing.
  ASSERT_NE(p.c->CurrentObjectSlot, nullptr);
  p.c->CurrentObjectSlot[0] = nullptr;
  for (PLIV_TABLE_FIELD *TF : {XT, NT, FT}) {
    testing::internal::CaptureStderr();
    type_into(TF->Cells[1], TF == XT ? "1" : "40");
    pump();
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Failed to get curDOp"), std::string::npos) << err;
    EXPECT_EQ(err.find("must be positive"), std::string::npos) << err;
  }
  PLIV_SurfCont_SetcurDOp(p.c, p.SO);
  EXPECT_EQ(PLIV_ADO_SelectedDatum(p.SO, nullptr, nullptr), 7);
  EXPECT_EQ(p.SO->SelectedFaceSet, 3);

  // Column 2 of the node field is bounded too but moves nothing; the
  // triangle field has no meaning there, and the graph-node field is only
  // for graph links.
  const struct {
    PLIV_TABLE_FIELD *TF;
    void (*input)(void *);
    float value;
    const char *message;
  } others[] = {
      {NT, PLIV_NodeInput, 31, "Node/Voxel/etc index must be positive"},
      {NT, PLIV_NodeInput, 5, nullptr},
      {FT, PLIV_TriInput, 5, "Should not get this input"},
      {FT, PLIV_GNodeInput, 5, "NULL/bad input"},
  };
  for (const auto &o : others) {
    SCOPED_TRACE(o.value);
    o.TF->CurrentCell = 2;
    o.TF->NumValues[2] = o.value;
    testing::internal::CaptureStderr();
    o.input(p.SO);
    err = testing::internal::GetCapturedStderr();
    if (o.message != nullptr)
      EXPECT_NE(err.find(o.message), std::string::npos) << err;
    else
      EXPECT_EQ(err, "");
    o.TF->CurrentCell = -1;
    EXPECT_EQ(PLIV_ADO_SelectedDatum(p.SO, nullptr, nullptr), 7);
  }

  // a controller with a window refreshes everything from the selection
  p.c->TLS = p.holder.top;
  PLIV_ADO_Set_SelectedDatum(p.SO, 4, nullptr, nullptr);
  p.SO->SelectedFaceSet = -1;
  EXPECT_TRUE(PLIV_Init_SurfCont_CrossHair(p.SO));
  check_node(4);
  EXPECT_EQ(text_of(FT->Cells[1]), "-1");
  EXPECT_EQ(text_of(FT->Cells[2]), "x, x, x");
  p.c->TLS = nullptr;
}

// The values at the selection read from the value fields: fields that
// show another node are refreshed first, and then hold that node's values.
TEST(CrosshairFields, ValuesAtTheSelectionComeFromRefreshedFields) {
  ORNU_REQUIRE_DISPLAY();
  Panel p;
  ASSERT_TRUE(PLIV_CreateXhairWidgets(p.holder.area, p.SO));
  pump();
  PLIV_TABLE_FIELD *DT = p.table("DataTable");
  PLIV_ADO_Set_SelectedDatum(p.SO, 7, nullptr, nullptr);
  PLIV_UpdateXhairFields(p.SO);
  DT->NumValues[1 * 2 + 1] = 42;  // the fields are what is read while they show the selection
  float I = 0, T = 0, B = 0;
  ASSERT_TRUE(PLIV_GetValuesAtSelection(p.SO, true, &I, &T, &B));
  EXPECT_EQ(I, 42);
  PLIV_ADO_Set_SelectedDatum(p.SO, 12, nullptr, nullptr);  // the fields still show node 7
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_GetValuesAtSelection(p.SO, true, &I, &T, &B));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Forced update of value fields (12) (7.000000)to be safe"), std::string::npos) << err;
  EXPECT_EQ(I, p.cols[0][12]);
  EXPECT_EQ(T, p.cols[1][12]);
  EXPECT_EQ(B, -1);
  EXPECT_EQ(DT->NumValues[1 * 2 + 1], p.cols[0][12]);
}

TEST(CrosshairFields, KindsWithoutFieldsAreRefused) {
  ORNU_REQUIRE_DISPLAY();
  Holder h;
  int gdset = 21, other = 7;
  PLIV_MaskDO *mask = PLIV_Alloc_MaskDO(1, "m", "m", nullptr, 1);  // no controller
  ASSERT_NE(mask, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_CreateXhairWidgets(h.area, &gdset));
  EXPECT_FALSE(PLIV_CreateXhairWidgets(h.area, mask));
  EXPECT_FALSE(PLIV_CreateXhairWidgets(h.area, &other));
  EXPECT_FALSE(PLIV_CreateXhairWidgets_GLDO(h.area, &other));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Should not create widgets"), std::string::npos) << err;
  EXPECT_NE(err.find("Not ready for this beast 7"), std::string::npos) << err;
  EXPECT_NE(err.find("(must be GRAPH_LINK)"), std::string::npos) << err;
  EXPECT_EQ(err.find("Nothing done below"), std::string::npos) << err;
  PLIV_free_MaskDO(mask);
}

// The cross-hair fields register their hints and helps under their help
// names: rows by "r", the value field's columns by "c".
TEST(CrosshairFields, HintsAndHelpsAreRegistered) {
  ORNU_REQUIRE_DISPLAY();
  Panel p;
  ASSERT_TRUE(PLIV_CreateXhairWidgets(p.holder.area, p.SO));
  pump();
  const struct {
    const char *name, *hint, *help_start;
  } cases[] = {
      {"SurfCont->Xhair_Info->Xhr.r0", "Crosshair coordinates.", "Set/Get crosshair location in mm :term:`RAI`"},
      {"SurfCont->Xhair_Info->Node.r0", "Node index", "Index of node in focus (1)"},
      {"SurfCont->Xhair_Info->Tri.r0", "1- Triangle index, 2- Nodes forming tiangle", "1- Triangle (faceset) index"},
      {"SurfCont->Xhair_Info->Val.c00", "Data Values at node in focus", "Data values at node in focus."},
      {"SurfCont->Xhair_Info->Val.c02", "Threshold (T) value", "Threshold (T) value"},
      {"SurfCont->Xhair_Info->Lbl.r0", "Color at node in focus", "Labels available at the selected datum."},
  };
  for (const auto &c : cases) {
    int kind = -1;
    const char *hint = nullptr, *help = nullptr;
    ASSERT_TRUE(PLIV_Widget_Help_Entry(c.name, &kind, &hint, &help)) << c.name;
    EXPECT_STREQ(hint, c.hint) << c.name;
    ASSERT_NE(help, nullptr) << c.name;
    EXPECT_EQ(std::string(help).rfind(c.help_start, 0), 0u) << c.name << ": " << help;
  }
}

// A help text that points at another field names that field's registered
// entry (the tract's label help points at the tract-point row).
TEST(CrosshairFields, HelpReferencesNameRegisteredFields) {
  ORNU_REQUIRE_DISPLAY();
  Panel p;
  PLIV_TractDO *TDO = PLIV_Alloc_TractDO("fibres", nullptr);
  ASSERT_NE(TDO, nullptr);
  ASSERT_TRUE(PLIV_CreateXhairWidgets(p.holder.area, TDO));
  pump();
  const std::string text = PLIV_Widget_Help_Text("TractCont->Xhair_Info", 0);
  int refs = 0;
  for (size_t at = text.find(":ref:`"); at != std::string::npos; at = text.find(":ref:`", at + 1)) {
    const size_t lt = text.find('<', at), gt = text.find(">`", at);
    ASSERT_TRUE(lt != std::string::npos && gt != std::string::npos && lt < gt) << text.substr(at, 80);
    const std::string name = text.substr(lt + 1, gt - lt - 1);
    EXPECT_TRUE(PLIV_Widget_Help_Entry(name.c_str(), nullptr, nullptr, nullptr)) << name;
    ++refs;
  }
  EXPECT_GE(refs, 1) << text;
  PLIV_free_TractDO(TDO);
}

}  // namespace
