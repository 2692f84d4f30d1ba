// When a prying drag ends, the pried surfaces of a started viewer get
// their normals from the coordinates shown, in whichever standard view;
// unpried viewers are left.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/objects/surface_object.h"
#include "viewer/input/pointer_dispatch.h"
#include "viewer/objects/display_objects.h"
#include "viewer/surface_viewer.h"
#include "viewer/viewer_startup.h"
#include "viewer/wiring/tests/viewer_records.h"

namespace {

TEST(PryingNormals, PriedSurfacesGetTheNormalsOfTheirShownCoordinates) {
  ASSERT_TRUE(PLIV_viewer_startup());
  {
    wiring_test::ViewerRecords viewers(1);
    // One triangle in the x-y plane, shown turned into the y-z plane.
    PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
    SO->idcode_str = strdup("pried-id");
    SO->N_Node = 3;
    SO->NodeDim = 3;
    SO->N_FaceSet = 1;
    SO->FaceSetDim = 3;
    const float flat[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0}, turned[9] = {0, 0, 0, 0, 0, 1, 0, 1, 0};
    SO->NodeList = static_cast<float *>(malloc(sizeof flat));
    std::memcpy(SO->NodeList, flat, sizeof flat);
    SO->VisX.XformedCoords = static_cast<float *>(malloc(sizeof turned));
    std::memcpy(SO->VisX.XformedCoords, turned, sizeof turned);
    SO->VisX.Applied = 1;
    SO->FaceSetList = static_cast<int *>(malloc(3 * sizeof(int)));
    for (int k = 0; k < 3; ++k) SO->FaceSetList[k] = k;
    ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, SO, SO_type, PLIV_LOCAL));
    PLIV_SurfaceViewer &sv = PLIVg_SVv[0];
    sv.RegistDO[0].iDO = PLIVg_N_DOv - 1;
    sv.N_DO = 1;
    const auto recompute = PLIV_pointer_input_hooks().recompute_prying_normals;
    ASSERT_NE(recompute, nullptr);

    // In each standard view: not pried, nothing is recomputed; pried there
    // (the prying or its start), the shown coordinates' normals; pried in
    // another view only, nothing.
    ASSERT_GE(sv.N_GVS, 3);
    for (int view = 0; view < sv.N_GVS; ++view) {
      SCOPED_TRACE("standard view " + std::to_string(view));
      sv.StdView = view;
      std::free(SO->NodeNormList);
      SO->NodeNormList = nullptr;
      ASSERT_TRUE(recompute(&sv));
      EXPECT_EQ(SO->NodeNormList, nullptr);
      sv.GVS[(view + 1) % sv.N_GVS].LHpry[1] = 5.0f;
      ASSERT_TRUE(recompute(&sv));
      EXPECT_EQ(SO->NodeNormList, nullptr) << "pried in another view";
      sv.GVS[(view + 1) % sv.N_GVS].LHpry[1] = 0.0f;
      (view % 2 == 0 ? sv.GVS[view].LHpry : sv.GVS[view].LHpry0)[view % 3] = 20.0f;
      ASSERT_TRUE(recompute(&sv));
      ASSERT_NE(SO->NodeNormList, nullptr);
      for (int n = 0; n < 3; ++n) {
        EXPECT_NEAR(std::fabs(SO->NodeNormList[3 * n]), 1.0f, 1e-5f) << "node " << n;
        EXPECT_NEAR(SO->NodeNormList[3 * n + 2], 0.0f, 1e-5f) << "node " << n;
      }
      EXPECT_EQ(SO->NodeList[3], 1.0f) << "the data coordinates are back";
      EXPECT_EQ(SO->NodeList_swp, nullptr);
      (view % 2 == 0 ? sv.GVS[view].LHpry : sv.GVS[view].LHpry0)[view % 3] = 0.0f;
    }
  }
  PLIV_viewer_shutdown();
}

}  // namespace
