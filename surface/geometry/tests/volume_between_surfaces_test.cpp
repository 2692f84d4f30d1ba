// The volume between two concentric icospheres over complementary regions:
// the two stitched volumes add up to the shell, 4/3 pi (R2^3 - R1^3) to
// the mesh's accuracy; whole-surface regions and filled outputs are refused;
// a bow-tie region fails and, at verb 3, saves the unclosed surface.
#include "surface/geometry/volume_between_surfaces.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "surface/geometry/geometry_upcalls.h"
#include "surface/geometry/mesh_area_volume.h"
#include "surface/loading/surface_saving.h"
#include "surface/objects/icosahedron.h"
#include "surface/objects/surface_normals.h"
#include "tests/support/oracle.h"

namespace {

class Shell : public testing::Test {
 protected:
  void SetUp() override {
    inner = PLIV_Bexalite(R1, 4, nullptr, "y", 1);
    outer = PLIV_Bexalite(R2, 4, nullptr, "y", 1);
    ASSERT_TRUE(inner && outer);
    ASSERT_EQ(inner->N_Node, outer->N_Node);
    for (int n = 0; n < inner->N_Node; ++n) (inner->NodeList[3 * n + 2] > 1.234f ? top : bottom).push_back(n);
  }
  void TearDown() override {
    PLIV_Free_Surface_Object(inner);
    PLIV_Free_Surface_Object(outer);
  }
  const float R1 = 10.0f, R2 = 20.0f;
  PLIV_SurfaceObject *inner = nullptr, *outer = nullptr;
  std::vector<int> top, bottom;
};

TEST_F(Shell, ComplementaryRegionsAddUpToTheShell) {
  // Top: triangles with all corners selected; bottom: every other triangle.
  // The two bands lie on the same boundary, so the volumes add up exactly.
  const double vt =
      PLIV_Corvel_Volume(inner, outer, top.data(), static_cast<int>(top.size()), nullptr, 3, 0, 0, nullptr, 0);
  const double vb =
      PLIV_Corvel_Volume(inner, outer, bottom.data(), static_cast<int>(bottom.size()), nullptr, 1, 0, 0, nullptr, 0);
  ASSERT_NE(vt, 0.0);
  ASSERT_NE(vb, 0.0);
  int warn = 0;
  const double mesh_shell =
      PLIV_Mesh_Volume(outer, nullptr, -1, 0, &warn) - PLIV_Mesh_Volume(inner, nullptr, -1, 0, &warn);
  EXPECT_NEAR(std::fabs(vt) + std::fabs(vb), mesh_shell, 1e-4 * mesh_shell);
  const double exact = 4.0 / 3.0 * M_PI * (std::pow(R2, 3) - std::pow(R1, 3));
  EXPECT_NEAR(std::fabs(vt) + std::fabs(vb), exact, 0.02 * exact);
  // The top cap (z above 1.234 of 10) holds a little under half the shell.
  EXPECT_GT(std::fabs(vt), 0.35 * exact);
  EXPECT_LT(std::fabs(vt), 0.5 * exact);
}

TEST_F(Shell, StitchedSurfaceIsHandedOverAndFilledOnesRefused) {
  PLIV_SurfaceObject *S = PLIV_Alloc_SurfObject_Struct(1);
  const int was = PLIV_SurfNorm_set_warned(0);
  const double v = PLIV_Corvel_Volume(inner, outer, top.data(), static_cast<int>(top.size()), S, 3, 0, 0, nullptr, 0);
  // The stitched surface's normals leave the notice about nodes in no
  // triangle on for the surfaces that come later in the run.
  EXPECT_EQ(PLIV_SurfNorm_set_warned(was), 0);
  EXPECT_NE(v, 0.0);
  EXPECT_NE(S->NodeNormList, nullptr);
  EXPECT_NE(S->FaceNormList, nullptr);
  EXPECT_EQ(S->N_Node % 2, 0);
  EXPECT_GT(S->N_Node, 2 * static_cast<int>(top.size()) - 1);
  ASSERT_NE(S->EL, nullptr);
  EXPECT_EQ(S->EL->min_N_Hosts, 2);
  EXPECT_EQ(S->EL->max_N_Hosts, 2);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Corvel_Volume(inner, outer, top.data(), static_cast<int>(top.size()), S, 3, 0, 0, nullptr, 0), 0.0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("How rude!"), std::string::npos);
  PLIV_Free_Surface_Object(S);
}

TEST_F(Shell, RefusedRegions) {
  std::vector<int> all(inner->N_Node);
  for (int n = 0; n < inner->N_Node; ++n) all[n] = n;
  PLIV_SurfaceObject *small = PLIV_Bexalite(5.0f, 2, nullptr, "y", 1);
  struct Case {
    const char *what;
    PLIV_SurfaceObject *b;
    std::vector<int> nodes;
    const char *message;
  };
  const std::vector<Case> cases = {
      {"whole surface", outer, all, "No contour edges found"},
      {"different meshes", small, top, "Surfaces Not Isotopic"},
      {"no nodes", outer, {}, "Bad input."},
      {"node outside the surface", outer, {0, inner->N_Node}, "does not belong on this surface"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    testing::internal::CaptureStderr();
    EXPECT_EQ(
        PLIV_Corvel_Volume(inner, c.b, c.nodes.data(), static_cast<int>(c.nodes.size()), nullptr, 3, 0, 0, nullptr, 0),
        0.0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
  PLIV_Free_Surface_Object(small);
  // A failed call leaves no marks behind: the next one measures as before.
  const double v1 =
      PLIV_Corvel_Volume(inner, outer, top.data(), static_cast<int>(top.size()), nullptr, 3, 0, 0, nullptr, 0);
  EXPECT_NE(v1, 0.0);
}

TEST_F(Shell, DiagnosticFilesKeepWhatIsThere) {
  ornu_test::TempDir dir("corvel");
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  ASSERT_TRUE(ornu_test::write_file("not_adjusted_NodeList.1D", "kept\n"));
  testing::internal::CaptureStderr();
  const double v =
      PLIV_Corvel_Volume(inner, outer, top.data(), static_cast<int>(top.size()), nullptr, 3, 0, 0, nullptr, 3);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(v, 0.0);
  EXPECT_EQ(ornu_test::read_file("contout.1D.DO").rfind("#node-based_segments\n", 0), 0u);
  EXPECT_EQ(ornu_test::read_file("not_adjusted_NodeList.1D"), "kept\n");
  EXPECT_NE(err.find("Not writing over the existing file not_adjusted_NodeList.1D"), std::string::npos);
  EXPECT_FALSE(ornu_test::read_file("not_adjusted_FaceSetList.1D").empty());
  ASSERT_EQ(chdir(here), 0);
}

// Two opposite triangles of a node's fan of six, which share only that
// node: the band around the patch puts four triangles on the edge between
// the node's two copies.
TEST_F(Shell, BowTieRegionSavesTheUnclosedSurfaceThroughTheSaving) {
  std::vector<int> fan;
  for (int v = 0; v < inner->N_Node && fan.size() != 6; ++v) {
    fan.clear();
    for (int t = 0; t < inner->N_FaceSet; ++t)
      for (int k = 0; k < 3; ++k)
        if (inner->FaceSetList[3 * t + k] == v) fan.push_back(t);
  }
  ASSERT_EQ(fan.size(), 6u);
  // A pair whose five nodes hold no third triangle.
  std::vector<int> nodes;
  auto within = [&](const std::vector<int> &set) {
    int n = 0;
    for (int t = 0; t < inner->N_FaceSet; ++t) {
      int in = 0;
      for (int k = 0; k < 3; ++k)
        in += std::find(set.begin(), set.end(), inner->FaceSetList[3 * t + k]) != set.end();
      n += in == 3;
    }
    return n;
  };
  for (size_t i = 0; i < fan.size() && nodes.empty(); ++i)
    for (size_t j = i + 1; j < fan.size() && nodes.empty(); ++j) {
      std::vector<int> set;
      for (int t : {fan[i], fan[j]})
        for (int k = 0; k < 3; ++k)
          if (std::find(set.begin(), set.end(), inner->FaceSetList[3 * t + k]) == set.end())
            set.push_back(inner->FaceSetList[3 * t + k]);
      if (set.size() == 5 && within(set) == 2) nodes = set;
    }
  ASSERT_EQ(nodes.size(), 5u);
  ornu_test::TempDir dir("corvel");
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  auto run = [&] {
    testing::internal::CaptureStderr();
    const double v =
        PLIV_Corvel_Volume(inner, outer, nodes.data(), static_cast<int>(nodes.size()), nullptr, 3, 0, 0, nullptr, 3);
    EXPECT_EQ(v, 0.0);
    return testing::internal::GetCapturedStderr();
  };
  PLIV_GeometryUpcallScope upcalls;
  PLIV_install_geometry_upcalls(PLIV_default_geometry_upcalls());
  std::string err = run();
  EXPECT_NE(err.find("Created surface is not a closed one."), std::string::npos) << err;
  EXPECT_NE(err.find("Error PLIV_Corvel_Volume: Failed to write surface object."), std::string::npos) << err;
  EXPECT_NE(err.find("Trouble triangles on edge"), std::string::npos) << err;
  EXPECT_TRUE(ornu_test::read_file("BadPatch.ply").empty());
  PLIV_install_surface_saving_upcall();
  err = run();
  EXPECT_EQ(err.find("Failed to write surface object."), std::string::npos) << err;
  const std::string ply = ornu_test::read_file("BadPatch.ply");
  EXPECT_EQ(ply.rfind("ply\nformat ascii", 0), 0u) << ply.substr(0, 80) << err;
  ASSERT_EQ(chdir(here), 0);
}

}  // namespace
