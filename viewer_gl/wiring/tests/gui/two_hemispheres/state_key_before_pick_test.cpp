// "." before any pick, with the Surface Controller open: the controller
// follows the surface now shown (its title, its page and the label beside
// its Switch arrows), and a peer's cross hair then on that surface is shown
// under that surface's name, with its node and coordinates.
#include <gtest/gtest.h>

#include <string>

#include "viewer_gl/wiring/tests/gui/two_hemispheres/two_hemispheres.h"

#include "viewer_gl/wiring/tests/gui/two_hemispheres/crosshair_checks.h"

namespace {

using namespace two_hemispheres;

TEST(StateKeyBeforePick, TheControllerFollowsTheSurfaceShown) {
  ORNU_REQUIRE_DISPLAY();
  std::string said;
  PLIV_X_SurfCont *c = viewer_and_controller(&said);
  ASSERT_NE(c, nullptr) << said;
  Viewer &v = Viewer::get();
  PLIV_SurfaceObject *lp = Viewer::surface("lh", "pial"), *li = Viewer::surface("lh", "inflated");
  ASSERT_TRUE(lp && li);
  ASSERT_LT(v.sv->Ch->ObjectIndex, 0) << "the cross hair is on a surface before any pick";
  for (PLIV_SurfaceObject *now : {li, lp, li}) {
    SCOPED_TRACE(name_of(now));
    ASSERT_TRUE(switch_to(v.sv, now == li ? XK_period : XK_comma, now, &said)) << said;
    char *title = nullptr;
    XtVaGetValues(static_cast<Widget>(c->TLS), XtNtitle, &title, nullptr);
    EXPECT_EQ(std::string(title != nullptr ? title : ""), "[" + name_of(now) + "] Surface Controller");
    EXPECT_EQ(PLIV_isCurrentContPage(static_cast<Widget>(PLIVg_CF->X->SharedContNotebook),
                                     static_cast<Widget>(PLIV_ADO_Cont(now)->NotebookPage)),
              1);
    EXPECT_EQ(label_text(static_cast<Widget>(PLIV_ADO_Cont(now)->SwitchObjLabel)), PLIV_ADO_CropLabel(now, 40));
  }
  // The peer names a node of the surface shown.
  Peer peer(v.sv);
  ASSERT_GE(peer.s, 0) << peer.said;
  const int node = 80 * 30 + 5;
  Printed printed;
  ASSERT_TRUE(peer.send(crosshair_group(li, node, li->NodeList + 3 * node)));
  const bool there = ornu_test::wait_until(
      [&] { return PLIV_SV_Focus_SO(v.sv) == li && v.sv->Ch->DatumIndex == node; }, 10000, nullptr, settle);
  settle();
  said += printed.take();
  ASSERT_TRUE(there) << "the peer's cross hair did not reach node " << node << " of " << name_of(li) << "\n" << said;
  EXPECT_EQ(one_surface_one_node(v.sv), "") << said;
}

}  // namespace
