// Geometry preparation of loaded surfaces: patch extent of closed meshes
// and of meshes with unused nodes, the unit guard and its rescaling,
// normals and drawing views, markers and the small-surface viewer switch.
#include "surface/geometry/geometry_preparation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "surface/objects/icosahedron.h"
#include "surface/tests/upcall_scope.h"

namespace {

// A surface from the icosahedron's arrays, scaled and shifted, with extra
// nodes that no triangle uses; no normals, no metrics.
PLIV_SurfaceObject *mesh(float scale, float shift, const std::vector<float> &extra = {}) {
  // Scaling comes before the shift, so the result is a ball of radius scale around (shift, shift,
  // shift). The extra list must hold whole xyz triples.
  PLIV_SurfaceObject *ico = PLIV_Bexalite(1.0f, 2, nullptr, "y", 1);
  if (!ico) return nullptr;
  const int nn = ico->N_Node + static_cast<int>(extra.size() / 3), nf = ico->N_FaceSet;
  float *nodes = static_cast<float *>(malloc(3 * sizeof(float) * nn));
  int *tris = static_cast<int *>(malloc(3 * sizeof(int) * nf));
  for (int i = 0; i < 3 * ico->N_Node; ++i) nodes[i] = ico->NodeList[i] * scale + shift;
  // Extra nodes go behind the mesh nodes, which keeps the copied triangle indices valid without
  // any change.
  for (size_t i = 0; i < extra.size(); ++i) nodes[3 * ico->N_Node + i] = extra[i];
  memcpy(tris, ico->FaceSetList, 3 * sizeof(int) * nf);
  PLIV_Free_Surface_Object(ico);
  PLIV_NewSOOpt *opt = PLIV_NewNewSOOpt();
  // Normals, metrics and bounds are turned off so that the values checked later have to come from
  // the preparation itself.
  opt->ComputeMetrics = 0;
  opt->ComputeNormals = 0;
  opt->ComputeBounds = 0;
  PLIV_SurfaceObject *SO = PLIV_NewSO(&nodes, nn, &tris, nf, opt);
  PLIV_FreeNewSOOpt(opt);
  return SO;
}

// Every node is in a triangle here, so no mask is kept and the patch extent equals that of the
// whole surface.
TEST(GeometryPreparation, ClosedMeshUsesWholeSurfaceValues) {
  // Radius 30 around 5 puts the largest coordinate at 35 and the farthest node 30 from the centre,
  // as checked below.
  PLIV_SurfaceObject *SO = mesh(30.0f, 5.0f);
  ASSERT_NE(SO, nullptr);
  SO->isSphere = 1;
  for (float &c : SO->SphereCenter) c = 5.0f;
  ASSERT_TRUE(PLIV_PrepSO_GeomProp_GL(SO));
  EXPECT_EQ(SO->N_patchNode, SO->N_Node);
  EXPECT_EQ(SO->patchNodeMask, nullptr);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(SO->patchCenter[i], 5.0f);
    EXPECT_EQ(SO->patchMaxDims[i], SO->MaxDims[i]);
    EXPECT_EQ(SO->patchMinDims[i], SO->MinDims[i]);
  }
  EXPECT_NEAR(SO->aMaxDims, 35.0f, 1e-3);
  EXPECT_NEAR(SO->MaxCentDist, 30.0f, 1e-2);
  ASSERT_NE(SO->NodeNormList, nullptr);
  // The drawing pointers alias the surface's own arrays rather than copies, so code that
  // reallocates an array must also update its drawing pointer.
  EXPECT_EQ(SO->glar_NodeList, SO->NodeList);
  EXPECT_EQ(SO->glar_FaceSetList, SO->FaceSetList);
  EXPECT_EQ(SO->glar_NodeNormList, SO->NodeNormList);
  EXPECT_EQ(SO->glar_FaceNormList, SO->FaceNormList);
  EXPECT_EQ(SO->RotationWeight, SO->N_Node);
  EXPECT_EQ(SO->ViewCenterWeight, SO->N_Node);
  EXPECT_EQ(SO->SelectedNode, -1);
  EXPECT_EQ(SO->SelectedFaceSet, -1);
  // A second run on a closed mesh is quiet and gives the same values.
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_PrepSO_GeomProp_GL(SO));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  PLIV_Free_Surface_Object(SO);
}

TEST(GeometryPreparation, UnusedNodesStayOutOfThePatchExtent) {
  // The one unused node lies far outside the ball of radius 10: it moves MaxDims to 400 but must
  // leave the patch extent near -10 to 10.
  PLIV_SurfaceObject *SO = mesh(10.0f, 0.0f, {400.0f, -300.0f, 50.0f});
  ASSERT_NE(SO, nullptr);
  ASSERT_TRUE(PLIV_PrepSO_GeomProp_GL(SO));
  EXPECT_EQ(SO->N_patchNode, SO->N_Node - 1);
  ASSERT_NE(SO->patchNodeMask, nullptr);
  EXPECT_EQ(SO->patchNodeMask[SO->N_Node - 1], 0);
  EXPECT_EQ(SO->patchNodeMask[0], 1);
  EXPECT_FLOAT_EQ(SO->MaxDims[0], 400.0f);
  for (int i = 0; i < 3; ++i) {
    // The tolerance of 0.2 allows for a mesh whose nodes do not reach the ball's extreme points
    // exactly.
    EXPECT_NEAR(SO->patchMaxDims[i], 10.0f, 0.2f);
    EXPECT_NEAR(SO->patchMinDims[i], -10.0f, 0.2f);
    EXPECT_NEAR(SO->patchCenter[i], 0.0f, 1e-4);
  }
  EXPECT_NEAR(SO->patchaMaxDims, 10.0f, 0.2f);
  EXPECT_NEAR(SO->patchaMinDims, -10.0f, 0.2f);
  // Preparing the same surface again finds the mask already there, remarks on it, and still
  // succeeds with the mask and the count intact.
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_PrepSO_GeomProp_GL(SO));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Hmm, unexpected."), std::string::npos);
  EXPECT_NE(SO->patchNodeMask, nullptr);
  EXPECT_EQ(SO->N_patchNode, SO->N_Node - 1);
  PLIV_Free_Surface_Object(SO);
}

TEST(GeometryPreparation, OversizedUnitsAreReportedAndRescaledOnRequest) {
  for (int autoscale = 0; autoscale <= 1; ++autoscale) {
    // The variable is set or cleared on each pass, so neither pass depends on the environment the
    // test was started in.
    if (autoscale)
      setenv("PLIV_TESSCON_AutoScale", "YES", 1);
    else
      unsetenv("PLIV_TESSCON_AutoScale");
    PLIV_SurfaceObject *SO = mesh(1000.0f, 1000.0f);  // spans 0 to 2000
    ASSERT_NE(SO, nullptr);
    SO->isSphere = 1;
    SO->SphereRadius = 1000.0f;
    for (float &c : SO->SphereCenter) c = 1000.0f;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(PLIV_PrepSO_GeomProp_GL(SO));
    const std::string err = testing::internal::GetCapturedStderr();
    // On request every length is divided by 319.7: the top at 2000 becomes about 6.26 and the
    // radius of 1000 about 3.13. Otherwise the surface is only reported and keeps its size.
    const double g = autoscale ? 319.7 : 1.0;
    EXPECT_NE(err.find(autoscale ? "Assuming surface to be in tesscon units" : "Surface dim range a little strange."),
              std::string::npos);
    EXPECT_NEAR(SO->aMaxDims, 2000.0 / g, 2e-3 * 2000.0 / g);
    // The maximum is taken from the node list itself, to show that the coordinates were rescaled
    // and not just the stored extents.
    float top = -1e30f;
    for (int n = 0; n < SO->N_Node; ++n) top = std::fmax(top, SO->NodeList[3 * n + 2]);
    EXPECT_NEAR(top, 2000.0 / g, 2e-3 * 2000.0 / g);
    // What was measured before moves with the coordinates.
    EXPECT_NEAR(SO->SphereRadius, 1000.0 / g, 1e-3);
    EXPECT_NEAR(SO->SphereCenter[0], 1000.0 / g, 1e-3);
    EXPECT_NEAR(SO->MaxCentDist, 1000.0 / g, 1e-2 * 1000.0 / g);
    EXPECT_NEAR(SO->patchCenter[0], 1000.0 / g, 1e-3);
    EXPECT_NEAR(SO->patchaMaxDims, SO->aMaxDims, 1e-3);
    PLIV_Free_Surface_Object(SO);
  }
  // The environment belongs to the whole process, so a leftover setting would rescale surfaces in
  // later tests.
  unsetenv("PLIV_TESSCON_AutoScale");
}

int g_viewer_calls = 0;
// The count is positive after the increment, so the hook reports success while recording that it
// was called.
bool fake_viewer(PLIV_SurfaceObject *) { return ++g_viewer_calls > 0; }
// An allocator that runs out of memory.
PLIV_SphereMarker *no_marker(bool *failed) {
  *failed = true;
  return nullptr;
}

TEST(GeometryPreparation, BadTrianglesMarkersAndTheSmallSurfaceSwitch) {
  PLIV_SurfaceObject *SO = mesh(1.0f, 0.0f);
  ASSERT_NE(SO, nullptr);
  // Entry 7 is the second corner of triangle 2, and N_Node is one past the last valid index.
  SO->FaceSetList[7] = SO->N_Node;
  testing::internal::CaptureStderr();
  // Ownership after a failure depends on the cause. After a bad triangle the surface stays with
  // the caller, which is why the test can repair the index and go on using it.
  EXPECT_FALSE(PLIV_PrepSO_GeomProp_GL(SO));  // the surface is the caller's again
  EXPECT_NE(testing::internal::GetCapturedStderr().find("outside"), std::string::npos);
  SO->FaceSetList[7] = 0;

  PLIV_UpcallScope upcalls;
  upcalls.set(&PLIV_SurfacePreparationHooks::show_selection_for_small_surface, fake_viewer);
  // Two successful preparations in a row must add up to a single viewer call.
  ASSERT_TRUE(PLIV_PrepSO_GeomProp_GL(SO));
  ASSERT_TRUE(PLIV_PrepSO_GeomProp_GL(SO));
  EXPECT_EQ(g_viewer_calls, 1);  // once per run
  upcalls.set(&PLIV_SurfacePreparationHooks::show_selection_for_small_surface, nullptr);

  upcalls.set(&PLIV_SurfacePreparationHooks::alloc_node_marker, no_marker);
  testing::internal::CaptureStderr();
  // When the marker allocation fails the preparation frees the surface itself, so the test ends
  // without freeing it; doing so would be a double free.
  EXPECT_FALSE(PLIV_PrepSO_GeomProp_GL(SO));  // released by the preparation
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Could not allocate for SO->NodeMarker"), std::string::npos);
}

}  // namespace
