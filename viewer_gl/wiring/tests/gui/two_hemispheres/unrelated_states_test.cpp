// Two surfaces of one hemisphere that are not related (each its own local
// domain parent, as two meshes of one subject made apart), each in a state
// of its own, with the Surface Controller open: "." and "," turn the open
// controller to the page of the surface shown, with its node and its
// dataset's value, also the first time, before that surface's page exists.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "viewer_gl/wiring/tests/gui/two_hemispheres/two_hemispheres.h"

#include "viewer_gl/wiring/tests/gui/two_hemispheres/crosshair_checks.h"
#include "viewer_gl/wiring/tests/gui/two_hemispheres/four_states.h"

namespace {

using namespace two_hemispheres;

Layout unrelated() {
  Layout l{{{"lh.pial.asc", hemisphere(-1, 0)}, {"lh.white.asc", hemisphere(-1, 0.2)}},
           "Group = subj\nStateDef = pial\nStateDef = white\n"};
  l.spec += surface_block("lh.pial.asc", "pial", true, "SAME");
  l.spec += surface_block("lh.white.asc", "white", true, "SAME");
  return l;
}

Viewer &unrelated_viewer() {
  static Viewer v{unrelated()};
  return v;
}

// Each surface's dataset: one value per node, another rule for each.
double dataset_value(const PLIV_SurfaceObject *SO, int n) {
  return SO->Label != nullptr && std::strstr(SO->Label, "white") != nullptr ? 3.0 * n + 1 : n + 0.25;
}

double shown_value(const PLIV_SurfaceObject *SO, int n) {
  const PLIV_OVERLAYS *plane = PLIV_ADO_CurColPlane(const_cast<PLIV_SurfaceObject *>(SO));
  return plane != nullptr && plane->Name != nullptr && std::strstr(plane->Name, ".values.1D.dset") != nullptr
             ? dataset_value(SO, n)
             : NAN;
}

// SO's dataset loaded through its controller c.
bool load_own_dataset(PLIV_X_SurfCont *c, Viewer &v, const PLIV_SurfaceObject *SO, std::string *said) {
  const std::string name = std::string(SO->Label).substr(0, std::strlen(SO->Label) - 4) + ".values.1D.dset";
  std::string rows;
  for (int i = 0; i < SO->N_Node; ++i) rows += std::to_string(dataset_value(SO, i)) + "\n";
  return load_dset(c, v.dir.write(name, rows), name.c_str(), said);
}

TEST(UnrelatedStates, TheOpenControllerTurnsToTheSurfaceShown) {
  ORNU_REQUIRE_DISPLAY();
  Viewer &v = unrelated_viewer();
  ASSERT_NE(v.sv, nullptr) << v.errors;
  std::string said;
  PLIV_SurfaceObject *pial = Viewer::surface("lh", "pial"), *white = Viewer::surface("lh", "white");
  ASSERT_TRUE(pial != nullptr && white != nullptr);
  PLIV_X_SurfCont *c = open_controller(v.sv, &said);
  ASSERT_NE(c, nullptr) << "ctrl+s opened no controller\n" << said;
  ASSERT_TRUE(load_own_dataset(c, v, pial, &said)) << said;
  ASSERT_GE(pick_on(v.sv, pial, v.sv->Ch->DatumIndex, &said, true), 0) << "no pick landed on the pial surface\n" << said;
  ASSERT_EQ(one_surface_one_node(v.sv, shown_value), "") << said;

  // The first "." to the white surface, whose page does not exist yet.
  ASSERT_TRUE(switch_to(v.sv, XK_period, white, &said)) << said;
  EXPECT_TRUE(PLIV_ADO_Cont_Window(white)) << "the open controller has no page for the white surface";
  ASSERT_EQ(one_surface_one_node(v.sv, shown_value), "") << said;

  // Its own dataset and a pick on it; then back and forth.
  PLIV_X_SurfCont *w = PLIV_ADO_Cont(white);
  ASSERT_TRUE(w != nullptr && PLIV_ADO_Cont_Window(white));
  ASSERT_TRUE(load_own_dataset(w, v, white, &said)) << said;
  ASSERT_GE(pick_on(v.sv, white, v.sv->Ch->DatumIndex, &said, true), 0) << "no pick landed on the white surface\n" << said;
  for (auto [key, to] : {std::pair{XK_comma, pial}, std::pair{XK_period, white}, std::pair{XK_comma, pial}}) {
    SCOPED_TRACE(std::string("to ") + to->Label);
    ASSERT_TRUE(switch_to(v.sv, key, to, &said)) << said;
    EXPECT_EQ(one_surface_one_node(v.sv, shown_value), "") << said;
  }
}

}  // namespace
