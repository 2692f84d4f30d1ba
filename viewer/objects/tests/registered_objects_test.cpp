// Registered, visible and selectable objects of a viewer.

#include "viewer/objects/registered_objects.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "surface/datasets/object_type_names.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/tract_objects.h"
#include "surface/tests/message_log_capture.h"
#include "surface/tests/upcall_scope.h"
#include "viewer/objects/graph_links.h"
#include "viewer/setup/viewer_setup.h"
#include "viewer/viewer_startup.h"
#include "viewer/surface_viewer.h"

namespace {

// Holds one viewer, a vector of objects and the surfaces to be freed with them; the tests add
// objects, change the modes of the viewer or a surface, and compare the indices that come back.
// add() returns an object's place in the vector and registers that same number with the viewer, so
// the expected lists follow the order of adding. Surfaces made by surface() belong to the scene,
// while objects given straight to add() stay with the test, which frees them.
struct Scene {
  PLIV_SurfaceViewer *svv = nullptr;
  std::vector<PLIV_SurfaceObject *> surfaces;
  std::vector<PLIV_DO> dov;
  Scene() {
    // The capture keeps whatever the allocation prints out of the test's output.
    testing::internal::CaptureStderr();
    svv = PLIV_Alloc_SurfaceViewer_Struct(1);
    (void)testing::internal::GetCapturedStderr();
    // The old name is freed before it is replaced. The new one equals the default group of
    // surface(), so a surface matches the viewer unless a test names another group.
    std::free(sv().CurGroupName);
    sv().CurGroupName = strdup("grp");
    // Entries keep their addresses while up to sixteen are added.
    dov.reserve(16);
  }
  ~Scene() {
    PLIV_Free_SurfaceViewer_Struct_Vect(svv, 1);
    for (auto *SO : surfaces) PLIV_Free_Surface_Object(SO);
  }
  PLIV_SurfaceViewer &sv() { return svv[0]; }
  // With registered false the object takes a place in the vector but none in RegistDO, as the
  // tract in the second test does.
  int add(void *op, int kind, bool registered = true) {
    dov.push_back({op, kind, 0});
    const int i = static_cast<int>(dov.size()) - 1;
    if (registered) sv().RegistDO[sv().N_DO++].iDO = i;
    return i;
  }
  PLIV_SurfaceObject *surface(int side, const char *group = "grp") {
    PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
    SO->Group = strdup(group);
    SO->Side = side;
    surfaces.push_back(SO);
    add(SO, SO_type);
    return SO;
  }
  std::vector<int> visible() {
    // The spare element gives data() real storage even for an empty scene; the returned count then
    // trims the list.
    std::vector<int> ids(dov.size() + 1);
    ids.resize(PLIV_VisibleSOs(&sv(), dov.data(), ids.data(), 0));
    return ids;
  }
  std::vector<int> selectable() {
    std::vector<int> ids(dov.size() + 1);
    ids.resize(PLIV_Selectable_ADOs(&sv(), dov.data(), static_cast<int>(dov.size()), ids.data()));
    return ids;
  }
};

TEST(RegisteredObjects, VisibilityBySideModesAndGroup) {
  Scene s;
  EXPECT_EQ(PLIV_RegisteredSOs(&s.sv(), s.dov.data(), nullptr), 0);
  // The declarators run from left to right, so the indices are 0 for left, 1 for lr, 2 for other
  // and 3 for plain.
  PLIV_SurfaceObject *left = s.surface(2), *lr = s.surface(1), *other = s.surface(0, "other"), *plain = s.surface(0);
  s.sv().ShowLeft = 0;
  // The registered count pays no heed to ShowLeft: the left surface is among the three although
  // the next line does not see it.
  EXPECT_EQ(PLIV_RegisteredSOs(&s.sv(), s.dov.data(), nullptr), 3);  // the other group is not counted
  EXPECT_EQ(s.visible(), (std::vector<int>{1, 3}));
  EXPECT_EQ(s.selectable(), (std::vector<int>{1, 3}));
  s.sv().ShowLeft = 1;
  EXPECT_EQ(s.visible(), (std::vector<int>{0, 1, 3}));
  // "LR" is counted as visible, yet the single-object test refuses it
  EXPECT_TRUE(PLIV_isVisibleDO(&s.sv(), s.dov.data(), left));
  EXPECT_FALSE(PLIV_isVisibleDO(&s.sv(), s.dov.data(), lr));
  EXPECT_FALSE(PLIV_isVisibleDO(&s.sv(), s.dov.data(), other));
  // transparency: hidden by the viewer unless the surface has its own mode
  s.sv().TransMode = 17;
  // A mode of 0 counts as none of its own, so the viewer's mode hides this surface too, and the
  // list is empty until the surface gets a mode itself.
  plain->TransMode = 0;
  EXPECT_EQ(s.visible(), (std::vector<int>{}));
  plain->TransMode = 17;
  EXPECT_EQ(s.visible(), (std::vector<int>{3}));
  s.sv().TransMode = 0;
  plain->PolyMode = 3;  // points of its own
  std::vector<int> ids(8);
  // With the last argument 1 the surface drawn as points drops out, which leaves indices 0 and 1.
  EXPECT_EQ(PLIV_VisibleSOs(&s.sv(), s.dov.data(), ids.data(), 1), 2);
  plain->PolyMode = 4;
  EXPECT_FALSE(PLIV_isVisibleDO(&s.sv(), s.dov.data(), plain));
}

TEST(RegisteredObjects, OtherKindsRegistrationAndControllers) {
  Scene s;
  PLIV_TractDO *TDO = PLIV_Alloc_TractDO("t", nullptr);
  PLIV_GraphLinkDO *g = PLIV_Alloc_GLDO("conn", "G3D", "d"), *shadow = PLIV_Alloc_GLDO("x", "TheShadow", "d");
  s.add(g, GRAPH_LINK_type);
  s.add(shadow, GRAPH_LINK_type);
  s.add(TDO, TRACT_type, false);
  // Index 1 is registered but its variant keeps it out, and index 2 was not registered.
  EXPECT_EQ(s.selectable(), (std::vector<int>{0}));
  EXPECT_TRUE(PLIV_isVisibleDO(&s.sv(), s.dov.data(), TDO));  // tracts always answer visible
  EXPECT_FALSE(PLIV_isRegisteredDO(&s.sv(), s.dov.data(), TDO));
  EXPECT_TRUE(PLIV_isRegisteredDO(&s.sv(), s.dov.data(), g));
  // A single int serves as the object, because the kind code is an object's first member. Nothing
  // behind it may be read for this kind.
  int dset_kind = GDSET_type;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_isVisibleDO(&s.sv(), s.dov.data(), &dset_kind));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Can't judge this without variant"), std::string::npos);
  PLIV_free_GLDO(g);
  PLIV_free_GLDO(shadow);
  PLIV_free_TractDO(TDO);
}

// The world axis spans the selectable objects only: a registered surface
// of another group does not widen it.
TEST(RegisteredObjects, WorldAxisSpansTheSelectableObjects) {
  PLIV_UpcallScope upcalls;
  ASSERT_TRUE(PLIV_viewer_startup());  // the surface kind's range
  Scene s;
  PLIV_SurfaceObject *in = s.surface(0), *out = s.surface(0, "other");
  for (PLIV_SurfaceObject *SO : {in, out}) {
    const float r = SO == in ? 1.0f : 100.0f;
    SO->N_Node = 2;
    SO->NodeDim = 3;
    SO->NodeList = static_cast<float *>(std::malloc(6 * sizeof(float)));
    // Node 0 is the low corner and node 1 the high one: (-1, -2, -3) and (1, 2, 3) inside the
    // group, a hundred times that outside it. The extents differ by axis, so mixed-up axes would
    // show.
    for (int k = 0; k < 3; ++k) {
      SO->NodeList[k] = -r * float(k + 1);
      SO->NodeList[3 + k] = r * float(k + 1);
      SO->MinDims[k] = -r * float(k + 1);
      SO->MaxDims[k] = r * float(k + 1);
    }
  }
  ASSERT_NE(s.sv().WAx, nullptr);
  ASSERT_NE(s.sv().GVS, nullptr);
  PLIV_SV_WorldAxisStandard(&s.sv(), s.dov.data(), static_cast<int>(s.dov.size()));
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(s.sv().WAx->BR[k][0], -float(k + 1)) << k;
    EXPECT_EQ(s.sv().WAx->BR[k][1], float(k + 1)) << k;
  }
  // A viewer without its axis: the axis routine's error, printed and
  // logged, and nothing else; a null viewer says nothing.
  PLIV_Axis *axis = s.sv().WAx;
  s.sv().WAx = nullptr;
  LoggedMessages logged;
  testing::internal::CaptureStderr();
  PLIV_SV_WorldAxisStandard(&s.sv(), s.dov.data(), static_cast<int>(s.dov.size()));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Error PLIV_WorldAxisStandard"), std::string::npos) << err;
  EXPECT_NE(err.find("NULL Ax!"), std::string::npos) << err;
  EXPECT_EQ(logged.texts(), std::vector<std::string>{"NULL Ax!"});
  EXPECT_EQ(logged.actions(), std::vector<int>{MLA_Log});
  testing::internal::CaptureStderr();
  PLIV_SV_WorldAxisStandard(nullptr, s.dov.data(), static_cast<int>(s.dov.size()));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // The viewer gets its axis back before the scene's destructor releases it.
  s.sv().WAx = axis;
}

}  // namespace
