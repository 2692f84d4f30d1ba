// A chain of local domain parents, as FreeSurfer users list a hemisphere:
// the sphere's parent the inflated surface, whose parent the pial one, each
// in a state of its own (pial, inflated, sphere).  A pick on the sphere
// survives "," to the inflated state, and Switch Dset in the sphere state
// shows the chosen dataset's value at the picked node in the Xhair Info:
// the sphere is related to the pial surface through the inflated one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "viewer_gl/wiring/tests/gui/two_hemispheres/two_hemispheres.h"

#include "viewer_gl/wiring/tests/gui/two_hemispheres/crosshair_checks.h"
#include "viewer_gl/wiring/tests/gui/two_hemispheres/dataset_list.h"
#include "viewer_gl/wiring/tests/gui/two_hemispheres/four_states.h"

namespace {

using namespace two_hemispheres;

Layout chain() {
  Layout l{{{"lh.pial.asc", hemisphere(-1, 0)},
            {"lh.inflated.asc", hemisphere(-1, 0.6)},
            {"lh.sphere.asc", hemisphere(-1, 1.0)}},
           "Group = subj\nStateDef = pial\nStateDef = inflated\nStateDef = sphere\n"};
  l.spec += surface_block("lh.pial.asc", "pial", true, "SAME");
  l.spec += surface_block("lh.inflated.asc", "inflated", false, "lh.pial.asc");
  l.spec += surface_block("lh.sphere.asc", "sphere", false, "lh.inflated.asc");
  return l;
}

Viewer &chain_viewer() {
  static Viewer v{chain()};
  return v;
}

// The two datasets: one value per node.
const char *const kDatasets[2] = {"plus.1D.dset", "twice.1D.dset"};
double dataset_value(int which, int n) { return which == 0 ? n + 0.25 : 2.0 * n + 0.5; }

double shown_value(const PLIV_SurfaceObject *SO, int n) {
  const PLIV_OVERLAYS *plane = PLIV_ADO_CurColPlane(const_cast<PLIV_SurfaceObject *>(SO));
  if (plane == nullptr || plane->Name == nullptr) return NAN;
  return dataset_value(std::strstr(plane->Name, kDatasets[1]) != nullptr ? 1 : 0, n);
}

TEST(ParentChain, APickOnTheSphereSurvivesTheStateKeyAndSwitchDsetShowsItsValue) {
  ORNU_REQUIRE_DISPLAY();
  Viewer &v = chain_viewer();
  ASSERT_NE(v.sv, nullptr) << v.errors;
  std::string said;
  PLIV_SurfaceObject *inflated = Viewer::surface("lh", "inflated"), *sphere = Viewer::surface("lh", "sphere");
  ASSERT_TRUE(inflated != nullptr && sphere != nullptr);
  PLIV_X_SurfCont *c = open_controller(v.sv, &said);
  ASSERT_NE(c, nullptr) << "ctrl+s opened no controller\n" << said;
  for (int which = 0; which < 2; ++which) {
    std::string rows;
    for (int i = 0; i < sphere->N_Node; ++i) rows += std::to_string(dataset_value(which, i)) + "\n";
    ASSERT_TRUE(load_dset(c, v.dir.write(kDatasets[which], rows), kDatasets[which], &said)) << said;
  }
  ASSERT_TRUE(switch_to(v.sv, XK_period, inflated, &said)) << said;
  const int first = pick_on(v.sv, inflated, v.sv->Ch->DatumIndex, &said, true);
  ASSERT_GE(first, 0) << "no pick landed on the inflated surface\n" << said;
  ASSERT_TRUE(switch_to(v.sv, XK_period, sphere, &said)) << said;
  ASSERT_EQ(one_surface_one_node(v.sv, shown_value), "") << said;

  // A pick on the sphere, then "," to the inflated state: the cross hair
  // stays on the sphere's node.
  const int picked = pick_on(v.sv, sphere, first, &said, true);
  ASSERT_GE(picked, 0) << "no pick landed on the sphere\n" << said;
  ASSERT_TRUE(switch_to(v.sv, XK_comma, inflated, &said)) << said;
  EXPECT_EQ(v.sv->Ch->DatumIndex, picked) << "the sphere's pick was lost on \",\"";
  EXPECT_EQ(one_surface_one_node(v.sv, shown_value), "") << said;

  // Back on the sphere, Switch Dset to each dataset in turn: the Val field
  // shows the chosen one's value at the picked node.
  ASSERT_TRUE(switch_to(v.sv, XK_period, sphere, &said)) << said;
  ASSERT_EQ(v.sv->Ch->DatumIndex, picked);
  ASSERT_EQ(open_controller(v.sv, &said), c) << said;
  for (const char *stem : {kDatasets[0], kDatasets[1], kDatasets[0]}) {
    SCOPED_TRACE(std::string("Switch Dset to ") + stem);
    ASSERT_TRUE(choose_dataset(c, stem, &said)) << said;
    EXPECT_EQ(one_surface_one_node(v.sv, shown_value), "") << said;
  }
}

}  // namespace
