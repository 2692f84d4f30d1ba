// A state without the hemisphere the cross hair is on, the other one never
// picked: a peer's cross hair puts it on the right pial surface, then ","
// shows the "left" state of the left hemisphere alone.  The cross hair
// goes to the left sphere, at its node nearest the cross hair (the state
// has no relative of the right surface, and says so), and "." back to the
// pial state carries it to the left pial surface, a relative, without that
// message; the right hemisphere's node is kept.
#include <gtest/gtest.h>

#include <string>

#include "viewer_gl/wiring/tests/gui/two_hemispheres/two_hemispheres.h"

#include "viewer_gl/wiring/tests/gui/two_hemispheres/crosshair_checks.h"
#include "viewer_gl/wiring/tests/gui/two_hemispheres/four_states.h"

namespace {

using namespace two_hemispheres;

TEST(OneHemisphereState, TheCrossHairGoesToTheHemisphereShown) {
  ORNU_REQUIRE_DISPLAY();
  Viewer &v = states_viewer();
  ASSERT_NE(v.sv, nullptr) << v.errors;
  std::string said;
  ASSERT_NE(open_controller(v.sv, &said), nullptr) << "ctrl+s opened no controller\n" << said;
  PLIV_SurfaceObject *lp = Viewer::surface("lh", "pial"), *ls = Viewer::surface("lh", "sphere"),
                     *rp = Viewer::surface("rh", "pial");
  ASSERT_TRUE(lp && ls && rp);
  ASSERT_LT(lp->SelectedNode, 0);
  {
    Peer peer(v.sv);
    ASSERT_GE(peer.s, 0) << peer.said;
    const int node = 80 * 30 + 5;
    Printed printed;
    ASSERT_TRUE(peer.send(crosshair_group(rp, node, rp->NodeList + 3 * node)));
    const bool there = ornu_test::wait_until(
        [&] { return PLIV_SV_Focus_SO(v.sv) == rp && v.sv->Ch->DatumIndex == node; }, 10000, nullptr, settle);
    said += printed.take();
    ASSERT_TRUE(there) << "the peer's cross hair did not reach the right pial surface\n" << said;
  }
  const int right = rp->SelectedNode;
  std::string on_left;
  ASSERT_TRUE(switch_to(v.sv, XK_comma, ls, &on_left)) << on_left;
  EXPECT_EQ(one_surface_one_node(v.sv), "") << on_left;
  EXPECT_NE(on_left.find("No relatives between states"), std::string::npos) << on_left;
  std::string on_pial;
  ASSERT_TRUE(switch_to(v.sv, XK_period, lp, &on_pial)) << on_pial;
  EXPECT_EQ(one_surface_one_node(v.sv), "") << on_pial;
  EXPECT_EQ(on_pial.find("No relatives between states"), std::string::npos) << on_pial;
  EXPECT_EQ(rp->SelectedNode, right);
}

}  // namespace
