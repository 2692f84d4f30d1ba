// The state keys over four states of the two hemispheres: pial, inflated,
// a "patch" state whose surfaces hold only the first 720 of the 4,880
// nodes (a subset of the pial ones, node for node) and a "left" state with
// the left hemisphere alone.  After every "." and ",", the cross hair, the
// focus, the Surface Controller's page and its Xhair Info name one shown
// surface and one node of it, with its value and a triangle that holds it;
// a pick comes back where its node exists, whatever states lay between.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "viewer_gl/wiring/tests/gui/two_hemispheres/two_hemispheres.h"

#include "viewer_gl/wiring/tests/gui/two_hemispheres/crosshair_checks.h"
#include "viewer_gl/wiring/tests/gui/two_hemispheres/four_states.h"

namespace {

using namespace two_hemispheres;

// The dataset's value at node n: one row per node of the left hemisphere.
double value_at(const PLIV_SurfaceObject *SO, int n) {
  return SO->Label != nullptr && SO->Label[0] == 'l' ? n + 0.25 : NAN;
}

TEST(SubsetStates, EveryStateKeyLeavesOneSurfaceAndOneNodeAndNoPickIsLost) {
  ORNU_REQUIRE_DISPLAY();
  Viewer &v = states_viewer();
  ASSERT_NE(v.sv, nullptr) << v.errors;
  std::string said;
  PLIV_X_SurfCont *c = open_controller(v.sv, &said);
  ASSERT_NE(c, nullptr) << "ctrl+s opened no controller\n" << said;
  PLIV_SurfaceObject *lp = Viewer::surface("lh", "pial"), *li = Viewer::surface("lh", "inflated"),
                     *lpatch = Viewer::surface("lh", "patch"), *ls = Viewer::surface("lh", "sphere"),
                     *rp = Viewer::surface("rh", "pial");
  ASSERT_TRUE(lp && li && lpatch && ls && rp);
  ASSERT_EQ(lpatch->N_Node, kPatchNodes);
  std::string rows;
  for (int i = 0; i < lp->N_Node; ++i) rows += std::to_string(i + 0.25) + "\n";
  ASSERT_TRUE(load_dset(c, v.dir.write("nodes.1D.dset", rows), "nodes", &said)) << said;

  // A pick on the pial surface, beyond the patch's nodes; "." and a pick
  // on the inflated surface, then "," back: the newer pick is the one shown.
  int pick = -1;
  for (int tries = 0; tries < 3 && pick < kPatchNodes; ++tries) pick = pick_on(v.sv, lp, pick, &said);
  ASSERT_GE(pick, kPatchNodes) << "no pick landed on the pial surface beyond node " << kPatchNodes << "\n" << said;
  ASSERT_TRUE(switch_to(v.sv, XK_period, li, &said)) << said;
  EXPECT_EQ(one_surface_one_node(v.sv, value_at), "") << said;
  int newer = -1;
  for (int tries = 0; tries < 3 && newer < kPatchNodes; ++tries) newer = pick_on(v.sv, li, pick, &said);
  ASSERT_GE(newer, kPatchNodes) << "no pick landed on the inflated surface beyond node " << kPatchNodes << "\n"
                                << said;
  ASSERT_TRUE(switch_to(v.sv, XK_comma, lp, &said)) << said;
  EXPECT_EQ(one_surface_one_node(v.sv, value_at), "") << said;
  EXPECT_EQ(v.sv->Ch->DatumIndex, newer);

  // Round the four states and back: the patch shows a node of its own in
  // place of the pick, which comes back on the surfaces that have it.
  const struct {
    KeySym key;
    PLIV_SurfaceObject *now;
    bool has_pick;
  } steps[] = {{XK_period, li, true},  {XK_period, lpatch, false}, {XK_period, ls, true}, {XK_comma, lpatch, false},
               {XK_comma, li, true},   {XK_comma, lp, true},       {XK_comma, ls, true},  {XK_period, lp, true}};
  for (const auto &s : steps) {
    SCOPED_TRACE(std::string(s.key == XK_period ? "\".\"" : "\",\"") + " to " + name_of(s.now));
    ASSERT_TRUE(switch_to(v.sv, s.key, s.now, &said)) << said;
    EXPECT_EQ(one_surface_one_node(v.sv, value_at), "") << said;
    if (s.has_pick) {
      EXPECT_EQ(v.sv->Ch->DatumIndex, newer);
    }
  }

  // The right hemisphere picked last: the left state shows no relative of
  // it, and the cross hair goes to the left sphere at the left
  // hemisphere's pick; back on the pial state the right one's pick is there.
  const int right = pick_on(v.sv, rp, -1, &said);
  ASSERT_GE(right, 0) << "no pick landed on the right pial surface\n" << said;
  const int left = lp->SelectedNode;  // the picks on the way may have landed on it
  ASSERT_TRUE(switch_to(v.sv, XK_comma, ls, &said)) << said;
  EXPECT_EQ(one_surface_one_node(v.sv, value_at), "") << said;
  EXPECT_EQ(v.sv->Ch->DatumIndex, left);
  ASSERT_TRUE(switch_to(v.sv, XK_period, lp, &said)) << said;
  EXPECT_EQ(one_surface_one_node(v.sv, value_at), "") << said;
  EXPECT_EQ(rp->SelectedNode, right) << "the right hemisphere's pick was lost";
}

}  // namespace
