// A plane cut shown in a started viewer joins the common object vector and
// the viewer: one segment and one sphere object.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "surface/geometry/surface_plane_intersection.h"
#include "surface/tests/smoothing_test_surface.h"
#include "viewer/objects/display_objects.h"
#include "viewer/surface_viewer.h"
#include "viewer/viewer_startup.h"
#include "viewer/wiring/tests/viewer_records.h"

namespace {

// The inner block ends before the shutdown, so the viewer records and the surface are released
// while the viewer state still exists.
TEST(PlaneCutDisplay, ShownCutIsRegisteredWithTheViewer) {
  ASSERT_TRUE(PLIV_viewer_startup());
  {
    wiring_test::ViewerRecords viewers(1);
    auto SO = smoothing_test::icosphere(2, 10.0f);
    ASSERT_NE(SO, nullptr);
    // The plane stands perpendicular to the x axis, one unit from the origin. The edge count
    // asserted below makes sure the cut isn't empty.
    const float plane[4] = {1.0f, 0.0f, 0.0f, -1.0f};
    PLIV_SURF_PLANE_INTERSECT *S = PLIV_Surf_Plane_Intersect(SO.get(), plane);
    ASSERT_NE(S, nullptr);
    ASSERT_GT(S->N_IntersEdges, 0);
    FILE *out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    // The vector's length before the call is also the index of the first object it adds, so the
    // segments are expected at before and the spheres at before + 1.
    const int before = PLIVg_N_DOv;
    testing::internal::CaptureStderr();
    const bool ok = PLIV_Show_SPI(S, out, SO.get(), nullptr, &PLIVg_SVv[0]);
    const std::string err = testing::internal::GetCapturedStderr();
    std::fclose(out);
    EXPECT_TRUE(ok) << err;
    ASSERT_EQ(PLIVg_N_DOv, before + 2) << err;
    EXPECT_EQ(PLIVg_DOv[before].ObjectType, LS_type);
    EXPECT_EQ(PLIVg_DOv[before + 1].ObjectType, SP_type);
    const PLIV_SurfaceViewer &sv = PLIVg_SVv[0];
    // Asserted rather than expected, because the next lines index both entries.
    ASSERT_EQ(sv.N_DO, 2);
    EXPECT_EQ(sv.RegistDO[0].iDO, before);
    EXPECT_EQ(sv.RegistDO[1].iDO, before + 1);
    PLIV_free_SPI(S);
  }
  PLIV_viewer_shutdown();
}

}  // namespace
