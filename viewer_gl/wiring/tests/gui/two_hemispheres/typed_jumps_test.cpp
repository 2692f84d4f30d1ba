// Nodes typed as a user types them, after a pick has selected a node and
// its triangle: "j" in the viewer and the node typed into its prompt, and a
// node typed into the Xhair Info's Node cell of the Surface Controller
// (real keys, XTest).  Each time the cross hair, the selection and the
// controller then name the typed node, and no triangle of the earlier pick
// stays selected beside it (the Tri field shows none, or one holding the
// node).
#include <gtest/gtest.h>

#include <string>

#include "viewer_gl/wiring/tests/gui/two_hemispheres/two_hemispheres.h"

#include "viewer_gl/wiring/tests/gui/two_hemispheres/crosshair_checks.h"
#include "viewer_gl/wiring/tests/gui/two_hemispheres/typed_nodes.h"

namespace {

using namespace two_hemispheres;

// A node of the left pial surface on the far side of its top from `node`.
int far_from(int node) { return node >= 80 * 30 ? 80 * 10 + 5 : 80 * 50 + 5; }

TEST(TypedJumps, ATypedNodeLeavesNoTriangleOfAnEarlierPick) {
  ORNU_REQUIRE_DISPLAY();
  std::string said;
  PLIV_X_SurfCont *c = viewer_and_controller(&said);
  ASSERT_NE(c, nullptr) << said;
  Viewer &v = Viewer::get();
  PLIV_SurfaceObject *lp = Viewer::surface("lh", "pial");
  ASSERT_NE(lp, nullptr);
  for (const char *how : {"j", "the Node cell"}) {
    SCOPED_TRACE(how);
    const int picked = pick_on(v.sv, lp, v.sv->Ch->DatumIndex, &said);
    ASSERT_GE(picked, 0) << "no pick landed on the left pial surface\n" << said;
    ASSERT_GE(lp->SelectedFaceSet, 0) << "the pick selected no triangle";
    ASSERT_EQ(one_surface_one_node(v.sv), "") << said;
    const int node = far_from(picked);
    const bool there = std::string(how) == "j" ? jump_with_j(v.sv, node, &said)
                                               : jump_in_node_cell(v.sv, c, node, &said);
    ASSERT_TRUE(there) << "the typed node " << node << " was not reached\n" << said;
    EXPECT_EQ(lp->SelectedNode, node);
    EXPECT_EQ(one_surface_one_node(v.sv), "") << said;
  }
}

}  // namespace
