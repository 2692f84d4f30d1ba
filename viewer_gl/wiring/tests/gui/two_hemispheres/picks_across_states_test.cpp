// Picks made in either state survive the state keys: nodes picked with
// button 3 on the inflated surfaces, then "," back to the pial state and
// "." again: after each key the Surface Controller's Xhair Info names the
// node under the cross hair, with that node's value in the dataset shown,
// on the surface it names; a hemisphere picked before the other one keeps
// its pick too.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/number_text.h"
#include "viewer/colour_panel/selection_values.h"
#include "viewer/objects/object_controller.h"
#include "viewer/records/crosshair_record.h"

#include "viewer_gl/wiring/tests/gui/two_hemispheres/two_hemispheres.h"

#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/controls/table_widget.h"

namespace {

using namespace two_hemispheres;

// The dataset's value at node i (one per row, row i node i).
double value_at(int i) { return i + 0.25; }

std::string text_of(Widget w) {
  char *t = XmTextFieldGetString(w);
  std::string out = t != nullptr ? t : "";
  XtFree(t);
  return out;
}

// What the Xhair Info block of SO's controller shows against node `node`
// of SO under the cross hair: its number, its coordinates, its value and
// the cross hair's place; "" when all agree.
std::string xhair_info_differs(PLIV_SurfaceViewer *sv, PLIV_SurfaceObject *SO, int node) {
  std::string out;
  if (sv->Ch->DatumIndex != node) out += "the cross hair is on node " + std::to_string(sv->Ch->DatumIndex) + "\n";
  if (SO->SelectedNode != node) out += "the selected node is " + std::to_string(SO->SelectedNode) + "\n";
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(SO);
  if (c == nullptr) return out + "no controller";
  if (PLIV_SurfCont_GetcurDOp(c) != SO) return out + "the controller does not show " + SO->Label;
  PLIV_TABLE_FIELD *XT = PLIV_ContTable(c, "XhairTable"), *NT = PLIV_ContTable(c, "NodeTable"),
                   *DT = PLIV_ContTable(c, "DataTable");
  if (XT == nullptr || NT == nullptr || DT == nullptr || XT->Cells == nullptr || NT->Cells == nullptr ||
      DT->Cells == nullptr)
    return out + "no cross-hair fields";
  std::string coords;
  for (int k = 0; k < 3; ++k) {
    if (k) coords += ", ";
    coords += format_float_compact_width(7, SO->NodeList[3 * node + k]);
  }
  auto check = [&](const char *what, const std::string &got, const std::string &want) {
    if (got != want) out += std::string(what) + " shows \"" + got + "\", not \"" + want + "\"\n";
  };
  check("the node field", text_of(NT->Cells[1]), std::to_string(node));
  check("the node's coordinates", text_of(NT->Cells[2]), coords);
  check("the cross-hair field", text_of(XT->Cells[1]), PLIV_CompactTriplet(sv->Ch->Position));
  const std::string val = text_of(DT->Cells[1 * DT->N_Rows + 1]);
  char *end = nullptr;
  const double got = std::strtod(val.c_str(), &end);
  if (end == val.c_str() || std::fabs(got - value_at(node)) > 0.01)
    out += "the value field shows \"" + val + "\", not node " + std::to_string(node) + "'s " +
           std::to_string(value_at(node)) + "\n";
  return out;
}

TEST(PicksAcrossStates, APickOnTheInflatedSurfaceIsTheOneShownAfterEachStateKey) {
  ORNU_REQUIRE_DISPLAY();
  std::string said;
  PLIV_X_SurfCont *c = viewer_and_controller(&said);
  ASSERT_NE(c, nullptr) << said;
  Viewer &v = Viewer::get();
  PLIV_SurfaceObject *lp = Viewer::surface("lh", "pial"), *li = Viewer::surface("lh", "inflated"),
                     *ri = Viewer::surface("rh", "inflated"), *rp = Viewer::surface("rh", "pial");
  ASSERT_TRUE(lp && li && ri && rp);
  std::string rows;
  for (int i = 0; i < lp->N_Node; ++i) rows += std::to_string(value_at(i)) + "\n";
  ASSERT_TRUE(load_dset(c, v.dir.write("nodes.1D.dset", rows), "nodes", &said)) << said;

  // A pick on the pial surface, then "." and another node picked there.
  const int first = pick_on(v.sv, lp, -1, &said);
  ASSERT_GE(first, 0) << "no pick landed on the left pial surface\n" << said;
  ASSERT_TRUE(switch_to(v.sv, XK_period, li, &said)) << said;
  EXPECT_EQ(xhair_info_differs(v.sv, li, first), "") << said;
  const int picked = pick_on(v.sv, li, first, &said);
  ASSERT_GE(picked, 0) << "no pick landed on the left inflated surface\n" << said;
  ASSERT_EQ(xhair_info_differs(v.sv, li, picked), "") << said;
  for (int round = 0; round < 2; ++round)
    for (KeySym key : {XK_comma, XK_period}) {
      PLIV_SurfaceObject *now = key == XK_comma ? lp : li;
      SCOPED_TRACE(std::string(key == XK_comma ? "\",\"" : "\".\"") + " to " + now->Label + ", round " +
                   std::to_string(round));
      ASSERT_TRUE(switch_to(v.sv, key, now, &said)) << said;
      EXPECT_EQ(xhair_info_differs(v.sv, now, picked), "") << said;
    }

  // On the inflated state: the right hemisphere picked, then the left one;
  // both picks hold through "," and ".".
  const int right = pick_on(v.sv, ri, -1, &said);
  ASSERT_GE(right, 0) << "no pick landed on the right inflated surface\n" << said;
  const int left = pick_on(v.sv, li, -1, &said);
  ASSERT_GE(left, 0) << "no pick landed on the left inflated surface\n" << said;
  ASSERT_TRUE(switch_to(v.sv, XK_comma, lp, &said)) << said;
  EXPECT_EQ(xhair_info_differs(v.sv, lp, left), "") << said;
  EXPECT_EQ(rp->SelectedNode, right) << "the right hemisphere's pick was lost";
  ASSERT_TRUE(switch_to(v.sv, XK_period, li, &said)) << said;
  EXPECT_EQ(xhair_info_differs(v.sv, li, left), "") << said;
  EXPECT_EQ(ri->SelectedNode, right) << "the right hemisphere's pick was lost";
}

}  // namespace
