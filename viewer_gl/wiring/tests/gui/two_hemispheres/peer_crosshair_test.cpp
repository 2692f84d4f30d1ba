// A peer's cross hair, sent as the README gives it, on the two hemispheres
// with the Surface Controller open: on the other hemisphere's surface it
// turns the controller to that surface's page, as a pick there does; one
// naming a node beyond the surface is refused whole.
#include <gtest/gtest.h>

#include <string>

#include "surface/link/link_streams.h"
#include "surface/log/message_log.h"

#include "viewer_gl/wiring/tests/gui/two_hemispheres/two_hemispheres.h"

#include "viewer_gl/wiring/tests/gui/two_hemispheres/crosshair_checks.h"

namespace {

using namespace two_hemispheres;

TEST(PeerCrossHair, OnTheOtherHemisphereTurnsTheControllerPageAndANodeBeyondIsRefused) {
  ORNU_REQUIRE_DISPLAY();
  std::string said;
  ASSERT_NE(viewer_and_controller(&said), nullptr) << said;
  Viewer &v = Viewer::get();
  PLIV_SurfaceObject *lp = Viewer::surface("lh", "pial"), *rp = Viewer::surface("rh", "pial");
  ASSERT_TRUE(lp && rp);
  // Both hemispheres picked, the left one last: both have their pages, the
  // left one's in front.
  ASSERT_GE(pick_on(v.sv, rp, -1, &said), 0) << "no pick landed on the right pial surface\n" << said;
  ASSERT_GE(pick_on(v.sv, lp, -1, &said), 0) << "no pick landed on the left pial surface\n" << said;
  ASSERT_EQ(one_surface_one_node(v.sv), "") << said;

  Peer peer(v.sv);
  ASSERT_GE(peer.s, 0) << peer.said;
  const int node = 80 * 30 + 5;
  {
    Printed printed;
    ASSERT_TRUE(peer.send(crosshair_group(rp, node, rp->NodeList + 3 * node)));
    const bool there = ornu_test::wait_until(
        [&] { return PLIV_SV_Focus_SO(v.sv) == rp && v.sv->Ch->DatumIndex == node; }, 10000, nullptr, settle);
    settle();
    said += printed.take();
    ASSERT_TRUE(there) << "the peer's cross hair did not reach node " << node << " of the right hemisphere\n" << said;
    EXPECT_EQ(one_surface_one_node(v.sv), "") << said;
  }

  // Node 999999 of the 4,880-node surface, at a point 1.7 km away: nothing
  // of it is taken, neither the selection nor the cross hair.
  const PLIV_CrossHair before = *v.sv->Ch;
  const int selected = rp->SelectedNode;
  const int logged = PLIVg_CF->MessageList->size;
  Printed printed;
  const float far[3] = {1700, 0, 0};
  ASSERT_TRUE(peer.send(crosshair_group(rp, 999999, far)));
  // The element has been handled once it has left a message in the log.
  const bool handled =
      ornu_test::wait_until([&] { return PLIVg_CF->MessageList->size > logged; }, 10000, nullptr, settle);
  settle();
  said += printed.take();
  ASSERT_TRUE(handled) << said;
  EXPECT_EQ(v.sv->Ch->DatumIndex, before.DatumIndex);
  EXPECT_EQ(v.sv->Ch->ObjectIndex, before.ObjectIndex);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(v.sv->Ch->Position[k], before.Position[k]) << "coordinate " << k;
  EXPECT_EQ(rp->SelectedNode, selected);
  EXPECT_EQ(one_surface_one_node(v.sv), "") << said;
}

}  // namespace

namespace {

// A node that is not a whole decimal number is refused whole: the cross
// hair stays (and the next element, one the viewer logs, is handled after
// it).  A node named with a point far from it puts the cross hair on the
// node, where the Xhair Info names it, not by another node at the point.
TEST(PeerCrossHair, ANodeThatIsNoWholeNumberIsRefusedAndAFarPointGoesToTheNode) {
  ORNU_REQUIRE_DISPLAY();
  std::string said;
  ASSERT_NE(viewer_and_controller(&said), nullptr) << said;
  Viewer &v = Viewer::get();
  PLIV_SurfaceObject *lp = Viewer::surface("lh", "pial");
  ASSERT_NE(lp, nullptr);
  ASSERT_GE(pick_on(v.sv, lp, v.sv->Ch->DatumIndex, &said), 0) << "no pick landed on the left pial surface\n" << said;
  Peer peer(v.sv);
  ASSERT_GE(peer.s, 0) << peer.said;
  const float far[3] = {0, 0, 0};
  for (const char *text : {"abc", "0x20", "12abc"}) {
    SCOPED_TRACE(std::string("surface_nodeid ") + text);
    const PLIV_CrossHair before = *v.sv->Ch;
    const int logged = PLIVg_CF->MessageList->size;
    Printed printed;
    const int at = 80 * 40 + 3;  // the point of a node that no reading of the text names
    ASSERT_TRUE(peer.send(crosshair_group(lp, text, lp->NodeList + 3 * at)) &&
                peer.send(crosshair_group(lp, 999999, far)));
    const bool handled =
        ornu_test::wait_until([&] { return PLIVg_CF->MessageList->size > logged; }, 10000, nullptr, settle);
    settle();
    said += printed.take();
    ASSERT_TRUE(handled) << said;
    EXPECT_EQ(v.sv->Ch->DatumIndex, before.DatumIndex) << said;
    EXPECT_EQ(lp->SelectedNode, before.DatumIndex);
    EXPECT_EQ(one_surface_one_node(v.sv), "") << said;
  }
  // Node 7 with a point 70 mm from it, by other nodes.
  const int node = 7;
  float p[3];
  for (int k = 0; k < 3; ++k) p[k] = lp->NodeList[3 * node + k];
  p[1] += 70;
  Printed printed;
  ASSERT_TRUE(peer.send(crosshair_group(lp, node, p)));
  const bool there = ornu_test::wait_until([&] { return v.sv->Ch->DatumIndex == node; }, 10000, nullptr, settle);
  settle();
  said += printed.take();
  ASSERT_TRUE(there) << said;
  EXPECT_EQ(one_surface_one_node(v.sv), "") << said;
}

}  // namespace
