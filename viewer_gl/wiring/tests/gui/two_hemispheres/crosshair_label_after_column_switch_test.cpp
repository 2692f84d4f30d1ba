// The label at the cross hair follows the controller's column selectors: a
// two-column dataset loaded with "Load Dset", a node picked with button 3,
// then the intensity selector's second column chosen with real clicks: the
// label at the cross hair then gives the new column's value at the node,
// without a new pick.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "surface/colour/overlay_record.h"
#include "surface/objects/markup_objects.h"
#include "viewer/colour_panel/crosshair_label.h"
#include "viewer/colour_panel/selection_values.h"
#include "viewer/objects/object_controller.h"
#include "viewer/records/crosshair_record.h"

#include "viewer_gl/wiring/tests/gui/two_hemispheres/two_hemispheres.h"

#include "viewer_gl/colour_panel/cmap_panel.h"

namespace {

using namespace two_hemispheres;

// The text of the label the viewer shows at its cross hair; "(none)" when it shows none.
std::string xhair_label(const PLIV_SurfaceViewer *sv) {
  for (int i = 0; i < sv->N_DO; ++i) {
    const int k = sv->RegistDO[i].iDO;
    if (k < 0 || k >= PLIVg_N_DOv || PLIVg_DOv[k].ObjectType != NIDO_type) continue;
    const auto *nido = static_cast<const PLIV_NIDO *>(PLIVg_DOv[k].OP);
    if (nido == nullptr || nido->Label == nullptr || std::strcmp(nido->Label, PLIV_XHAIR_LABEL_NAME) != 0) continue;
    if (nido->ngr == nullptr || nido->ngr->part_num < 1) return "";
    const char *t = NI_get_attribute(static_cast<NI_element *>(nido->ngr->part[0]), "text");
    return t != nullptr ? t : "";
  }
  return "(none)";
}

TEST(CrosshairLabelAfterColumnSwitch, TheLabelGivesTheNewIntensityColumnsValue) {
  ORNU_REQUIRE_DISPLAY();
  std::string said;
  PLIV_X_SurfCont *c = viewer_and_controller(&said);
  ASSERT_NE(c, nullptr) << said;
  Viewer &v = Viewer::get();
  PLIV_SurfaceObject *SO = PLIV_SV_Focus_SO(v.sv);
  std::string rows;
  for (int i = 0; i < SO->N_Node; ++i) rows += std::to_string(i) + " " + std::to_string(5000 + i) + "\n";
  ASSERT_TRUE(load_dset(c, v.dir.write("pair.1D.dset", rows), "pair", &said)) << said;
  auto *plane = static_cast<PLIV_OVERLAYS *>(c->curColPlane);
  ASSERT_EQ(plane->OptScl->find, 0);
  const int node = pick_on(v.sv, SO, -1, &said);
  ASSERT_GE(node, 0) << "no pick landed on " << SO->Label << "\n" << said;
  ASSERT_EQ(v.sv->ShowLabelAtXhair, 1);  // shown by default
  const std::string before = xhair_label(v.sv);
  ASSERT_EQ(before, PLIV_GetLabelsAtSelection(SO, node, -1));
  ASSERT_NE(before.find(std::to_string(node)), std::string::npos) << before;

  // The intensity selector opened with a click on its button, its second column clicked.
  const PLIV_CmapPanel *P = PLIV_ContCmapPanel(c, false);
  ASSERT_TRUE(P != nullptr && P->SwitchMenu[0] != nullptr && P->SwitchMenu[0]->N_mw > 2);
  Widget option = static_cast<Widget>(P->SwitchMenu[0]->mw[0]), entry = static_cast<Widget>(P->SwitchMenu[0]->mw[2]);
  Widget pane = nullptr;
  XtVaGetValues(option, XmNsubMenuId, &pane, nullptr);
  ASSERT_NE(pane, nullptr);
  Printed printed;
  click(XmOptionButtonGadget(option));
  const bool open = ornu_test::wait_until([&] { return mapped(XtParent(pane)); }, 10000, nullptr, settle);
  settle();
  click(entry, XtGetMultiClickTime(XtDisplayOfObject(entry)) + 100);
  const bool switched = open && ornu_test::wait_until(
                                    [&] { return !mapped(XtParent(pane)) && plane->OptScl->find == 1; }, 10000,
                                    nullptr, settle);
  said += printed.take();
  ASSERT_TRUE(switched) << "the intensity selector did not switch to column 1\n" << said;
  const std::string after = xhair_label(v.sv);
  EXPECT_EQ(after, PLIV_GetLabelsAtSelection(SO, node, -1));
  EXPECT_NE(after.find(std::to_string(5000 + node)), std::string::npos) << after;
}

}  // namespace
