// The Surface Controller's Xhair Info block follows the state keys: a node
// picked with button 3 on the left pial surface, then "." (the inflated
// state) and "," (back to pial): after each key the controller shows the
// surface now in focus, and its cross-hair field, node field and node
// coordinates are that surface's, at the picked node, without a new pick.
#include <gtest/gtest.h>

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

std::string text_of(Widget w) {
  char *t = XmTextFieldGetString(w);
  std::string out = t != nullptr ? t : "";
  XtFree(t);
  return out;
}

// What the Xhair Info block of SO's controller should show for node `node`
// of SO with the cross hair at `xhair`, against what it shows; "" when the
// two agree.
std::string xhair_block_differs(PLIV_SurfaceObject *SO, int node, const float xhair[3]) {
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(SO);
  if (c == nullptr) return "no controller";
  if (PLIV_SurfCont_GetcurDOp(c) != SO) return std::string("the controller does not show ") + SO->Label;
  PLIV_TABLE_FIELD *XT = PLIV_ContTable(c, "XhairTable"), *NT = PLIV_ContTable(c, "NodeTable");
  if (XT == nullptr || NT == nullptr || XT->Cells == nullptr || NT->Cells == nullptr) return "no cross-hair fields";
  std::string coords;
  for (int k = 0; k < 3; ++k) {
    if (k) coords += ", ";
    coords += format_float_compact_width(7, SO->NodeList[3 * node + k]);
  }
  std::string out;
  auto check = [&](const char *what, const std::string &got, const std::string &want) {
    if (got != want) out += std::string(what) + " shows \"" + got + "\", not \"" + want + "\"\n";
  };
  check("the cross-hair field", text_of(XT->Cells[1]), PLIV_CompactTriplet(xhair));
  check("the node field", text_of(NT->Cells[1]), std::to_string(node));
  check("the node's coordinates", text_of(NT->Cells[2]), coords);
  return out;
}

TEST(CrosshairFieldsAfterStates, TheXhairBlockShowsTheNewStatesSurfaceAfterEachStateKey) {
  ORNU_REQUIRE_DISPLAY();
  Viewer &v = Viewer::get();
  ASSERT_NE(v.sv, nullptr) << v.errors;
  std::string said;
  ASSERT_NE(open_controller(v.sv, &said), nullptr) << "ctrl+s opened no controller\n" << said;
  PLIV_SurfaceObject *pial = Viewer::surface("lh", "pial"), *inflated = Viewer::surface("lh", "inflated");
  ASSERT_NE(pial, nullptr);
  ASSERT_NE(inflated, nullptr);
  // A node of the left hemisphere picked with button 3.
  {
    Printed printed;
    bool picked = false;
    for (double fx : {0.3, 0.25, 0.35, 0.2, 0.4}) {
      pick_at(v.sv, fx, 0.5);
      picked = ornu_test::wait_until(
          [&] { return PLIV_SV_Focus_SO(v.sv) == pial && v.sv->Ch->DatumIndex >= 0; }, 2000, nullptr, settle);
      if (picked) break;
    }
    said += printed.take();
    ASSERT_TRUE(picked) << "no pick landed on the left pial surface\n" << said;
  }
  const int node = v.sv->Ch->DatumIndex;
  ASSERT_EQ(xhair_block_differs(pial, node, v.sv->Ch->Position), "") << said;
  for (int round = 0; round < 2; ++round) {
    for (KeySym key : {XK_period, XK_comma}) {
      PLIV_SurfaceObject *now = key == XK_period ? inflated : pial;
      SCOPED_TRACE(std::string(key == XK_period ? "\".\"" : "\",\"") + " to " + now->Label + ", round " +
                   std::to_string(round));
      Printed printed;
      type_key(v.sv, key);
      const bool switched = ornu_test::wait_until(
          [&] {
            return v.sv->State != nullptr && std::strcmp(v.sv->State, now->State) == 0 &&
                   PLIV_SurfCont_GetcurDOp(PLIV_ADO_Cont(now)) == now;
          },
          10000, nullptr, settle);
      settle();
      said += printed.take();
      auto *shown = static_cast<PLIV_SurfaceObject *>(PLIV_SurfCont_GetcurDOp(PLIV_ADO_Cont(now)));
      ASSERT_TRUE(switched) << "the key did not bring " << now->Label << " to the viewer and controller: the "
                            << "controller shows " << (shown ? shown->Label : "none") << "\n" << said;
      ASSERT_EQ(v.sv->Ch->DatumIndex, node);
      for (int k = 0; k < 3; ++k) EXPECT_EQ(v.sv->Ch->Position[k], now->NodeList[3 * node + k]);
      EXPECT_EQ(xhair_block_differs(now, node, v.sv->Ch->Position), "");
      // The viewer's focus is the surface shown (ctrl+s and the space key act on it).
      EXPECT_EQ(PLIV_SV_Focus_SO(v.sv), now);
    }
  }
}

}  // namespace
