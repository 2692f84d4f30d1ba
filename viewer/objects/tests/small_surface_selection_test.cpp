// Preparing a small surface (nodes within 10 of its centre) switches the
// selected-node and selected-triangle markers on in the viewer best suited
// to show it.  The switch happens once per process, so this program
// prepares no other small surface.
#include <gtest/gtest.h>

#include "surface/geometry/geometry_preparation.h"
#include "surface/objects/icosahedron.h"
#include "viewer/surface_viewer.h"
#include "viewer/viewer.h"

namespace {

TEST(SmallSurfaceSelection, PreparingOneShowsTheSelectionMarkers) {
  ASSERT_TRUE(PLIV_viewer_startup());
  testing::internal::CaptureStderr();
  PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(1);
  testing::internal::GetCapturedStderr();
  PLIVg_N_SVv = 1;
  PLIV_SurfaceViewer *sv = &PLIVg_SVv[0];
  ASSERT_TRUE(PLIV_SV_ShowSelectedNode_Set(sv, 0, 0));
  ASSERT_TRUE(PLIV_SV_ShowSelectedFaceSet_Set(sv, 0, 0));
  PLIV_SurfaceObject *SO = PLIV_Bexalite(5.0f, 1, nullptr, "y", 1);
  ASSERT_NE(SO, nullptr);
  testing::internal::CaptureStderr();
  const bool prepared = PLIV_PrepSO_GeomProp_GL(SO);
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(prepared);
  EXPECT_LT(SO->MaxCentDist, 10.0f);
  EXPECT_TRUE(PLIV_SV_ShowSelectedNode_Get(sv));
  EXPECT_TRUE(PLIV_SV_ShowSelectedFaceSet_Get(sv));
  PLIV_Free_Surface_Object(SO);
  PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
  PLIVg_SVv = nullptr;
  PLIVg_N_SVv = 0;
  PLIV_viewer_shutdown();
}

}  // namespace
