// Copying and comparing geometry-view records, the coordinate unit, the
// automatic field of view and the viewer turning by momentum.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "surface/objects/surface_object.h"
#include "tests/support/env_guard.h"
#include "viewer/viewer.h"

namespace {

TEST(GeometryView, DiffNamesTheFirstDifferingFieldOfTheLevel) {
  PLIV_GeomViewStruct a = {}, b = {};
  EXPECT_EQ(PLIV_DiffGeomViewStruct(1, a, b), 0);
  EXPECT_EQ(PLIV_DiffGeomViewStruct(2, a, b), 0);
  // ViewFromOrig counts only at the higher level: level 1 still sees equal records, level 2
  // answers 3.
  b.ViewFromOrig[1] = 1;
  EXPECT_EQ(PLIV_DiffGeomViewStruct(1, a, b), 0);
  EXPECT_EQ(PLIV_DiffGeomViewStruct(2, a, b), 3);
  b = a;
  // Two fields differ at once, and the level decides which answer comes back: 2 at level 0, 17 at
  // level 2.
  b.ViewFrom[2] = 1;
  b.zoomDelta = 2;
  EXPECT_EQ(PLIV_DiffGeomViewStruct(0, a, b), 2);
  EXPECT_EQ(PLIV_DiffGeomViewStruct(2, a, b), 17);
  b = a;
  // NaN is unequal to itself, so the same NaN in both records still counts as a difference.
  a.ViewCenter[1] = b.ViewCenter[1] = NAN;
  EXPECT_EQ(PLIV_DiffGeomViewStruct(1, a, b), 4);
  // Clears the NaN again; otherwise it would go on counting as a difference in the checks that
  // follow.
  a.ViewCenter[1] = b.ViewCenter[1] = 0;
  b.LHpry0[1] = 1;  // second element of LHpry0
  b.LHlol = 1;
  EXPECT_EQ(PLIV_DiffGeomViewStruct(2, a, b), 30);
  b = a;
  b.ApplyMomentum = 1;
  EXPECT_EQ(PLIV_DiffGeomViewStruct(1, a, b), 26);
  b = a;
  b.MinIdleDelta = 5;
  EXPECT_EQ(PLIV_DiffGeomViewStruct(2, a, b), 23);

  PLIV_GeomViewStruct c = {};
  // b also still holds MinIdleDelta 5, so the byte comparison fails if the copy leaves the zeroed
  // c untouched or drops one of these values.
  b.currentQuat[3] = 0.5f;
  EXPECT_TRUE(PLIV_CopyGeomViewStruct(&b, &c));
  EXPECT_EQ(std::memcmp(&b, &c, sizeof c), 0);
  EXPECT_FALSE(PLIV_CopyGeomViewStruct(nullptr, &c));
  EXPECT_FALSE(PLIV_CopyGeomViewStruct(&b, nullptr));
}

TEST(GeometryView, UnitScale) {
  EnvGuard env;
  env.set("PLIV_NodeCoordsUnits", nullptr);
  // With a null argument the environment variable decides, and without that variable the unit is
  // mm; a unit passed in comes first.
  EXPECT_EQ(PLIV_DimSclFac(nullptr), 1.0f);
  EXPECT_EQ(PLIV_DimSclFac("MM"), 1.0f);
  EXPECT_EQ(PLIV_DimSclFac("CM"), 10.0f);
  env.set("PLIV_NodeCoordsUnits", "cm");
  EXPECT_EQ(PLIV_DimSclFac(nullptr), 10.0f);
  testing::internal::CaptureStderr();
  // The variable still says cm here, yet an unknown unit falls back to mm and gives 1, not 10.
  EXPECT_EQ(PLIV_DimSclFac("inch"), 1.0f);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Bad value of 'inch' for units variable or\n ENV 'PLIV_NodeCoordsUnits'. Using 'mm'"),
            std::string::npos)
      << err;
}

// A viewer with one view state over surfaces of given boxes, registered in
// a private object vector.
struct FovScene {
  // The scene owns these surfaces and frees them in its destructor; dov holds plain pointers to
  // the same objects.
  std::vector<PLIV_SurfaceObject *> surfaces;
  std::vector<PLIV_DO> dov;
  PLIV_SurfaceViewer *svv = nullptr;
  float auto_fov[1] = {0};
  FovScene() {
    testing::internal::CaptureStderr();  // no common fields: no group
    svv = PLIV_Alloc_SurfaceViewer_Struct(1);
    testing::internal::GetCapturedStderr();
    sv().iState = 0;
    sv().auto_FOV_val = nullptr;
    std::free(sv().CurGroupName);
    // Has to be heap memory, like the name freed just above, because the viewer's name is released
    // with free.
    sv().CurGroupName = strdup("grp");  // only surfaces of the viewer's group are selectable
    PLIV_GeomViewStruct &g = sv().GVS[sv().StdView];
    // The eye sits 300 from the centre, which is the 300 in the expected angles below.
    PLIV_v3_set(g.ViewFrom, 0, 0, 300);
    PLIV_v3_set(g.ViewCenter, 0, 0, 0);
  }
  ~FovScene() {
    // auto_fov is an array inside this scene, so the viewer must let go of it before it is freed.
    sv().auto_FOV_val = nullptr;  // not the viewer's
    PLIV_Free_SurfaceViewer_Struct_Vect(svv, 1);
    for (auto *SO : surfaces) PLIV_Free_Surface_Object(SO);
  }
  PLIV_SurfaceViewer &sv() { return svv[0]; }
  void surface(float dx, float dy, float dz) {
    PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
    SO->Group = strdup("grp");
    // The box is centred on the origin with the given full sizes, so boxes of several surfaces
    // merge to the largest size on each axis.
    PLIV_v3_set(SO->MinDims, -dx / 2, -dy / 2, -dz / 2);
    PLIV_v3_set(SO->MaxDims, dx / 2, dy / 2, dz / 2);
    surfaces.push_back(SO);
    dov.push_back({SO, SO_type, PLIV_LOCAL});
    // The index is that of the entry just added, so the push into dov must come first.
    sv().RegistDO[sv().N_DO++].iDO = static_cast<int>(dov.size()) - 1;
  }
  float fov() {
    sv().auto_FOV_val = auto_fov;
    return PLIV_sv_auto_fov(&sv(), dov.data(), static_cast<int>(dov.size()));
  }
};

// Turns the tangent of half the angle into the full angle in degrees: 55 / 300 gives about 20.78.
double degrees_of(double half_tangent) { return 2.0 * std::atan(half_tangent) * 180.0 / M_PI; }

TEST(GeometryView, AutomaticFieldOfViewFromTheObjectsBox) {
  {
    FovScene s;
    s.surface(100, 80, 60);  // maxdim 100, avgdim 80: d = 100
    EXPECT_NEAR(s.fov(), degrees_of(100 * 1.1 * 0.5 / 300), 1e-4);
    EXPECT_NEAR(s.fov(), 20.78, 0.01);
    // cached: a changed scene is not looked at again
    PLIV_v3_set(s.surfaces[0]->MaxDims, 500, 500, 500);
    // The box has grown, so a fresh computation would give another angle; equality with the slot
    // shows that the stored one is returned.
    EXPECT_FLOAT_EQ(s.fov(), s.auto_fov[0]);
    EXPECT_NEAR(s.auto_fov[0], 20.78, 0.01);
  }
  {
    FovScene s;
    // The average size is 220 / 3, about 73.3, and 200 / 73.3 is about 2.7, so the average
    // replaces the maximum and the angle is about 15.3 degrees.
    s.surface(200, 10, 10);  // flat: ratio above 2.2, d = avgdim
    EXPECT_NEAR(s.fov(), degrees_of((220.0 / 3) * 1.1 * 0.5 / 300), 1e-3);
  }
  {
    FovScene s;
    s.surface(20, 20, 20);
    // The average is about 33.3 and the ratio 1.8 stays below 2.2, so the maximum 60 is used: 33 /
    // 300 gives about 12.6 degrees.
    s.surface(60, 10, 10);  // merged box 60 x 20 x 20
    EXPECT_NEAR(s.fov(), degrees_of(60 * 1.1 * 0.5 / 300), 1e-4);
  }
  {
    FovScene s;  // nothing to select: 30, not cached
    EXPECT_EQ(s.fov(), 30.0f);
    EXPECT_EQ(s.auto_fov[0], 0.0f);
  }
  {
    FovScene s;
    // Unlike the empty scene, which leaves the slot at 0, a box that is too large stores the
    // default in it.
    s.surface(2000, 10, 10);
    testing::internal::CaptureStderr();
    EXPECT_EQ(s.fov(), 30.0f);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("max dim too strange (2000.000000)\nUsing default (30.000000)."), std::string::npos) << err;
    EXPECT_EQ(s.auto_fov[0], 30.0f);  // cached
  }
  {
    FovScene s;
    s.surface(10, 10, 10);
    // Set after the surface is registered, so the missing state alone accounts for the default.
    s.sv().iState = -1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(s.fov(), 30.0f);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Can't do this with no state set, returning 30.000000!"), std::string::npos) << err;
  }
}

TEST(GeometryView, ViewerInMomentum) {
  testing::internal::CaptureStderr();
  PLIV_SurfaceViewer *svv = PLIV_Alloc_SurfaceViewer_Struct(3);
  testing::internal::GetCapturedStderr();
  ASSERT_NE(svv, nullptr);
  EXPECT_EQ(PLIV_WhichViewerInMomentum(svv, 3, nullptr), -1);
  // Viewers 0 and 2 turn in the view they use, while viewer 1 has the flag only in a record it
  // does not draw with.
  svv[0].GVS[PLIV_3D].ApplyMomentum = 1;
  svv[2].GVS[PLIV_3D].ApplyMomentum = 1;
  svv[1].GVS[PLIV_FLAT_VIEW].ApplyMomentum = 1;  // not its view in use
  EXPECT_EQ(PLIV_WhichViewerInMomentum(svv, 3, nullptr), 0);
  // The viewer passed in is left out of the search: viewer 0 is turning too, but the answer is the
  // next one that counts, 2.
  EXPECT_EQ(PLIV_WhichViewerInMomentum(svv, 3, &svv[0]), 2);
  // Once viewer 1 uses its flat view its flag counts, and it is found before viewer 2.
  svv[1].StdView = PLIV_FLAT_VIEW;
  EXPECT_EQ(PLIV_WhichViewerInMomentum(svv, 3, &svv[0]), 1);
  EXPECT_EQ(PLIV_WhichViewerInMomentum(nullptr, 3, nullptr), -1);
  PLIV_Free_SurfaceViewer_Struct_Vect(svv, 3);
}

}  // namespace
