// Brain touch-ups on a sphere of radius 6 mm in a bright volume with a dark
// band 8 to 9 mm from the centre: the watched node (moved onto the z axis,
// its samples on voxel centres) is troubled, its band found by the gradient
// scan and its proposal capped at the band's start; the gradient form of
// the proposals refuses.
#include "surface/skullstrip/brain_touchups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "surface/objects/icosahedron.h"
#include "surface/skullstrip/skull_strip_options.h"
#include "surface/tests/skull_strip_fixtures.h"

namespace {

bool has(const std::string &s, const char *w) { return s.find(w) != std::string::npos; }

TEST(BrainTouchups, WatchedNodeReportsItsBandAndProposal) {
  THD_3DIM_DATASET *ds = nullptr;
  PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt = skull_fixture::radial_options(
      31, 15.0f, [](float r) { return (r > 7.5f && r < 9.5f) ? 10.0f : 100.0f; }, &ds);
  Opt->t2 = 10, Opt->t = 20, Opt->tm = 100, Opt->t98 = 120;
  Opt->trav_step = 1.0f;
  Opt->depth_in = 3.0f;
  Opt->depth_out = 8.0f;
  PLIV_SurfaceObject *SO = PLIV_Bexalite(6.0f, 2, nullptr, "y", 1);
  ASSERT_NE(SO, nullptr);
  for (int a = 0; a < 3; ++a) {
    SO->NodeList[a] = a == 2 ? 6.0f : 0.0f;
    SO->NodeNormList[a] = a == 2 ? 1.0f : 0.0f;
    SO->Center[a] = 0.0f;
  }
  Opt->Stop = static_cast<float *>(std::calloc(SO->N_Node, sizeof(float)));
  Opt->node_debug = 0;

  int n_troub = -1;
  testing::internal::CaptureStderr();
  float *tu = PLIV_Suggest_Touchup(SO, Opt, &n_troub);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(tu, nullptr);
  EXPECT_GE(n_troub, 1);
  // Outward samples 100 100 10 10 100 ...: down at the third, up at the
  // fifth, a band of 2 mm; in the lower zone the proposal is min(2, 2, 4).
  EXPECT_FLOAT_EQ(tu[0], 2.0f);
  EXPECT_EQ(Opt->Stop[0], 0.0f);
  for (const char *w : {"PLIV_Suggest_Touchup: Crossing down limit (33.333333) gradient at node 0 (-90.000000)",
                        "Crossing up limit (33.333333) gradient at node 0 (90.000000): Thick = 2.000000 mm",
                        "Value over node 0:\n100.000000 100.000000 10.000000 10.000000 100.000000",
                        "Gradient over node 0:\n0.000000 -90.000000 0.000000 90.000000",
                        "Node 0 (0.000000, 0.000000, 6.000000) is on a gradient of 2.000000",
                        "Node is in lower areas, growth slowed to gradient edge (or hard limit) at 2.000000 mm"})
    EXPECT_TRUE(has(err, w)) << w << "\n" << err;
  std::free(tu);

  // Moving the troubled nodes tells the watched node's steps: its request,
  // its lower-zone neighbourhood, and, once frozen, that it stays.
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Reposition_Touchup(SO, Opt, 10.0f), 1);
  std::string moves = testing::internal::GetCapturedStderr();
  for (const char *w : {"PLIV_Reposition_Touchup: Opt->Stop[in] = 0.000000, Touchup for node 0 is 2.000000\n",
                        "PLIV_Reposition_Touchup: Node 0 is in lower zone, shift = 2.000000. Neighbors: [    ("})
    EXPECT_TRUE(has(moves, w)) << w << "\n" << moves;
  EXPECT_TRUE(has(moves, "]. Smoothed to = ") || has(moves, "only one node wants to move in this hood")) << moves;
  for (int a = 0; a < 3; ++a) {
    SO->NodeList[a] = a == 2 ? 6.0f : 0.0f;
    SO->NodeNormList[a] = a == 2 ? 1.0f : 0.0f;
  }
  Opt->Stop[0] = -1.0f;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Reposition_Touchup(SO, Opt, 10.0f), 1);
  moves = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(has(moves, "PLIV_Reposition_Touchup:\nNode 0 has been frozen before, no cigar.\n")) << moves;
  EXPECT_EQ(SO->NodeList[2], 6.0f);

  // The gradient form always refuses and leaves the count alone.
  n_troub = 7;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Suggest_Touchup_Grad(SO, Opt, &n_troub), nullptr);
  const std::string warn = testing::internal::GetCapturedStderr();
  EXPECT_EQ(n_troub, 7);
  EXPECT_TRUE(has(warn, "Don't call me, good for nothing, mesh density too low to work well ...")) << warn;

  PLIV_Free_Surface_Object(SO);
  PLIV_Free_SkullStrip_Options(Opt);
  THD_free_dataset(ds);
}

}  // namespace
