// Predefined surface names (icosahedra and template brains) and the sphere
// test of loaded surfaces.
#include "surface/loading/predefined_surfaces.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/formats/surface_metadata.h"
#include "surface/log/command_lists.h"
#include "surface/log/message_log.h"
#include "surface/objects/icosahedron.h"
#include "surface/tests/message_log_capture.h"
#include "tests/support/oracle.h"

namespace {

// The joined names pin how words combine. In "ld20:rd3" the later word wins, giving binary depth
// 3. In "ld60:rd200" the out-of-range second word leaves the earlier 60 standing, while
// "rd200:ld20" gives 0, because a bad first word is not made good by a later one.
TEST(PredefinedNames, IcosahedronWordsGiveCodeAndDepth) {
  struct {
    const char *name;
    int code, depth;
  } cases[] = {{"ld20", 1, 20},    {"rd4:lh", 2, 4},      {"rd200", 0, -1},      {"ld1000", 0, -1},
               {"ld0", 1, 0},      {"rd100", 2, 100},     {"ld", 1, 0},          {"smoothwm", 0, -1},
               {"ld20:rd3", 2, 3}, {"ld60:rd200", 1, 60}, {"rd200:ld20", 0, -1}, {"lh:ld7:both", 1, 7}};
  for (const auto &c : cases) {
    // No case expects 99, so the check also proves that depth is written, as -1, for names that
    // are refused.
    int depth = 99;
    EXPECT_EQ(PLIV_is_predefined_SO_name(c.name, &depth, nullptr, nullptr, nullptr), c.code) << c.name;
    EXPECT_EQ(depth, c.depth) << c.name;
  }
  // An output pointer that already holds a text makes even a good name give 0. The text stays with
  // the caller, who frees it here.
  char *held = strdup("x");
  int depth = 5;
  EXPECT_EQ(PLIV_is_predefined_SO_name("ld20", &depth, &held, nullptr, nullptr), 0);
  free(held);
}

TEST(PredefinedNames, TemplatesResolveToTheirFiles) {
  ornu_test::TempDir dir("predef");
  ASSERT_TRUE(dir.ok());
  ASSERT_EQ(system(("mkdir -p " + dir.path() + "/pliv_TT_N27").c_str()), 0);
  // This text is no surface list, yet the ld60 name below must resolve: without a surface word the
  // content does not matter.
  dir.write("pliv_TT_N27/std.60.TT_N27_lh.spec", "x\n");
  dir.write("pliv_TT_N27/rh.pial.asc", "x\n");
  dir.write("pliv_TT_N27/rh.white.asc", "x\n");
  dir.write(
      "pliv_TT_N27/TT_N27_rh.spec",
      "Group = TT\nStateDef = pial\nStateDef = white\n"
      "NewSurface\nSurfaceType = FreeSurfer\nSurfaceFormat = ASCII\nSurfaceName = rh.pial.asc\nSurfaceState = pial\n"
      "NewSurface\nSurfaceType = FreeSurfer\nSurfaceName = rh.white.asc\nSurfaceState = white\n");
  dir.write("pliv_TT_N27/TT_N27_SurfVol.nii.gz", "x\n");
  setenv("ORNU_TTAPATH", dir.path().c_str(), 1);
  // The resolver's errors and warnings are printed, never logged.
  DList *log = PLIV_CreateMessageList();
  PLIV_set_message_log(log);

  char *spec = nullptr, *sv = nullptr, *surf = nullptr;
  int depth = 0;
  // Here ld60 chooses the file std.60.TT_N27_lh.spec and not a sphere, so depth is -1. No surface
  // word is given, so surf stays null.
  EXPECT_EQ(PLIV_is_predefined_SO_name("TT_N27:ld60:lh", &depth, &spec, &sv, &surf), 3);
  EXPECT_EQ(depth, -1);
  ASSERT_NE(spec, nullptr);
  EXPECT_NE(std::string(spec).find("pliv_TT_N27/std.60.TT_N27_lh.spec"), std::string::npos) << spec;
  ASSERT_NE(sv, nullptr);
  EXPECT_NE(std::string(sv).find("TT_N27_SurfVol.nii.gz"), std::string::npos);
  EXPECT_EQ(surf, nullptr);
  free(spec);
  free(sv);
  // The pointers must be null again before they are reused, since a call refuses outputs that
  // still hold a text.
  spec = sv = nullptr;

  // Missing specification: nothing handed out.
  EXPECT_EQ(PLIV_is_predefined_SO_name("MNI_N27:lh", nullptr, &spec, &sv, nullptr), 0);
  EXPECT_EQ(spec, nullptr);
  EXPECT_EQ(sv, nullptr);
  // A surface word that no surface of the template's surface list file holds.
  EXPECT_EQ(PLIV_is_predefined_SO_name("TT_N27:rh:smoothwm", nullptr, &spec, nullptr, &surf), 0);
  EXPECT_EQ(spec, nullptr);

  // With two surface words the first one, pial, decides the file.
  EXPECT_EQ(PLIV_is_predefined_SO_name("TT_N27:rh:pial:white", nullptr, &spec, nullptr, &surf), 4);
  ASSERT_NE(surf, nullptr);
  EXPECT_EQ(std::string(surf), dir.path() + "/pliv_TT_N27/rh.pial.asc");
  free(spec);
  free(surf);
  spec = surf = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_is_predefined_SO_name("TT_N27:rh:rh.", nullptr, &spec, nullptr, &surf), 0);  // two match
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("** surf name 1, 'rh.': multiple matches\n   '" + dir.path() + "/pliv_TT_N27/rh.white.asc' and '"),
            std::string::npos)
      << err;
  EXPECT_EQ(spec, nullptr);
  EXPECT_EQ(surf, nullptr);
  // The refusal must come with the printed message, and the held text is still the test's to free.
  char *held = strdup("x");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_is_predefined_SO_name("TT_N27:lh", nullptr, &held, nullptr, nullptr), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Must sent pointer to null char * pointer, or just NULL"),
            std::string::npos);
  free(held);
  EXPECT_EQ(log->size, 0);
  // The list is taken out of use as the log before it is destroyed, so later messages cannot reach
  // freed memory.
  PLIV_set_message_log(nullptr);
  PLIV_EmptyDestroyList(log);
  unsetenv("ORNU_TTAPATH");
}

// A surface of the given nodes and no triangles.
PLIV_SurfaceObject *cloud(const std::vector<float> &xyz) {
  float *nodes = static_cast<float *>(malloc(xyz.size() * sizeof(float)));
  memcpy(nodes, xyz.data(), xyz.size() * sizeof(float));
  PLIV_NewSOOpt *opt = PLIV_NewNewSOOpt();
  opt->ComputeMetrics = 0;
  opt->ComputeNormals = 0;
  // With bounds left out here, the later check of the dimensions block looks at what
  // PLIV_SetSphereParams fills in.
  opt->ComputeBounds = 0;
  PLIV_SurfaceObject *SO = PLIV_NewSO(&nodes, static_cast<int>(xyz.size() / 3), nullptr, 0, opt);
  PLIV_FreeNewSOOpt(opt);
  return SO;
}

TEST(SphereParams, FitsAnIcosahedronAndRejectsOtherShapes) {
  const float cen[3] = {2.0f, -1.0f, 4.0f};
  PLIV_SurfaceObject *ico = PLIV_Bexalite(30.0f, 20, cen, "n", 1);
  ASSERT_NE(ico, nullptr);
  // Both fields are reset to "not known"; otherwise the call could keep what is already stored, as
  // the radius 7 case below shows, and measure nothing.
  ico->isSphere = -1;
  ico->SphereRadius = -1.0f;
  ASSERT_TRUE(PLIV_SetSphereParams(ico, -0.1f));
  EXPECT_EQ(ico->isSphere, 1);
  EXPECT_NEAR(ico->SphereRadius, 30.0f, 0.01f);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(ico->SphereCenter[i], cen[i], 0.01f);
  // One node pushed out by 1%: outside the band.
  ico->isSphere = -1;
  ico->SphereRadius = -1.0f;
  // Node 100 moves from 30 to 30.3 away from the center while the other nodes stay at 30. One node
  // is enough to lose the sphere.
  for (int i = 0; i < 3; ++i) ico->NodeList[3 * 100 + i] = cen[i] + 1.01f * (ico->NodeList[3 * 100 + i] - cen[i]);
  // True means that a decision was reached, not that the shape is a sphere; the answer itself is
  // in isSphere.
  ASSERT_TRUE(PLIV_SetSphereParams(ico, -1.0f));
  EXPECT_EQ(ico->isSphere, 0);
  // Already a sphere of known radius: kept.
  ico->isSphere = 2;
  // The nodes still lie about 30 from the center, so an unchanged 7 proves that nothing was
  // measured again.
  ico->SphereRadius = 7.0f;
  EXPECT_TRUE(PLIV_SetSphereParams(ico, -1.0f));
  EXPECT_EQ(ico->isSphere, 2);
  EXPECT_EQ(ico->SphereRadius, 7.0f);
  // A flat surface: no decision.
  ico->isSphere = -1;
  ico->EmbedDim = 2;
  EXPECT_FALSE(PLIV_SetSphereParams(ico, -1.0f));
  EXPECT_EQ(ico->isSphere, -1);
  PLIV_Free_Surface_Object(ico);

  std::vector<float> flat, box, tiny;
  // Thirty nodes on a 5 by 6 grid: flat has extents 4, 5 and 0, box has 40, 5 and 2. Neither is
  // near the equal extents of a sphere.
  for (int i = 0; i < 30; ++i) {
    const float a = static_cast<float>(i % 5), b = static_cast<float>(i / 5);
    flat.insert(flat.end(), {a, b, 0.0f});
    box.insert(box.end(), {a * 10.0f, b, static_cast<float>(i % 3)});
  }
  for (const auto *pts : {&flat, &box}) {
    PLIV_SurfaceObject *SO = cloud(*pts);
    ASSERT_NE(SO, nullptr);
    EXPECT_TRUE(PLIV_SetSphereParams(SO, -1.0f));
    EXPECT_EQ(SO->isSphere, 0);
    EXPECT_TRUE(PLIV_SO_dims_block_set(SO));
    PLIV_Free_Surface_Object(SO);
  }
  // Cube corners: the box test passes, no quadruple spans a volume.
  PLIV_SurfaceObject *two = cloud({0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0});
  ASSERT_NE(two, nullptr);
  {
    LoggedMessages logged;  // the sphere test's warning is printed only
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_SetSphereParams(two, -1.0f));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Failed to guess at spheriosity."), std::string::npos) << err;
    EXPECT_TRUE(logged.texts().empty());
  }
  EXPECT_EQ(two->isSphere, -1);
  PLIV_Free_Surface_Object(two);
}

}  // namespace

namespace {

// A predefined name turned into its sphere as the loader does it: radius
// 30 around the origin, projected, the scheme from the name.
TEST(PredefinedNames, NamesBuildSpheresOfTheirNodeCounts) {
  // Linear depth d gives 2 + 10*d*d nodes: 20 gives 4002 and 60 gives 36002. Binary depth d gives
  // 2 + 10*4^d: 4 gives 2562.
  struct {
    const char *name;
    int nodes;
  } cases[] = {{"ld20", 4002}, {"rd4", 2562}, {"ld1", 12}, {"rd0", 12}, {"ld60", 36002}};
  for (const auto &c : cases) {
    int depth = -1;
    const int code = PLIV_is_predefined_SO_name(c.name, &depth, nullptr, nullptr, nullptr);
    ASSERT_TRUE(code == PLIV_PREDEF_LINEAR_ICO || code == PLIV_PREDEF_BINARY_ICO) << c.name;
    // The scheme must follow the code, because depth alone is ambiguous: 4 means 162 nodes when
    // linear and 2562 when binary.
    PLIV_SurfaceObject *SO = PLIV_Bexalite(30.0f, depth, nullptr, code == PLIV_PREDEF_BINARY_ICO ? "y" : "n", 1);
    ASSERT_NE(SO, nullptr) << c.name;
    EXPECT_EQ(SO->N_Node, c.nodes) << c.name;
    // A closed triangle mesh of sphere shape has 2*(N - 2) faces, so 4002 nodes need 8000.
    EXPECT_EQ(SO->N_FaceSet, 2 * (c.nodes - 2)) << c.name;
    PLIV_Free_Surface_Object(SO);
  }
}

}  // namespace
