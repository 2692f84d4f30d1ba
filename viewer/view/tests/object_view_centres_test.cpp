// A viewer that shows only one volume, tract set, graph or mask looks at
// that object, through the view-centre routines the real start-up installs;
// the expected centres come from numpy over the same numbers.
#include "viewer/view/object_view_centres.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/graph_datasets.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/log/message_log.h"
#include "surface/objects/mask_objects.h"
#include "surface/objects/tract_objects.h"
#include "surface/tracts/tract_records.h"
#include "tests/support/oracle.h"
#include "viewer/common_fields.h"
#include "viewer/objects/graph_links.h"
#include "viewer/objects/tests/grid_volume.h"
#include "viewer/surface_viewer.h"
#include "viewer/view/geometry_view_services.h"
#include "viewer/view/standard_views.h"
#include "viewer/view/view_point.h"
#include "viewer/viewer_startup.h"

namespace {

// One viewer over a one-object vector.
struct OneObjectViewer {
  // sv points into the other members of this struct, so an object must stay where it was built: a
  // copy would still point into the first one.
  PLIV_DO dov[1] = {};
  PLIV_DO_Ref regist[1] = {};
  PLIV_GeomViewStruct gvs[PLIV_N_STANDARD_VIEWS] = {};
  PLIV_ViewState state = {};
  // The tract test gets a computed angle although the slot starts at -1, so -1 does not count as a
  // stored angle.
  float auto_fov[1] = {-1};
  PLIV_SurfaceViewer sv = {};

  OneObjectViewer(void *op, int kind) {
    dov[0] = {op, kind, PLIV_LOCAL};
    // The same entry serves as the viewer's registered object and as the member of its view state.
    // Its other fields stay zero, so its index iDO is 0, the only entry of dov.
    std::snprintf(regist[0].idcode_str, sizeof regist[0].idcode_str, "only");
    for (auto &g : gvs) {
      g.DimSclFac = 1;
      g.ViewCamUp[1] = 1;
      // With the other three components zero this is the identity rotation, (0, 0, 0, 1).
      g.currentQuat[3] = 1;
    }
    sv.StdView = PLIV_3D;
    sv.N_GVS = PLIV_N_STANDARD_VIEWS;
    sv.GVS = gvs;
    state.MembDO = regist;
    state.N_MembDO = 1;
    sv.VSv = &state;
    sv.N_VSv = 1;
    sv.iState = 0;
    sv.auto_FOV_val = auto_fov;
    sv.RegistDO = regist;
    sv.N_DO = 1;
  }
  const PLIV_GeomViewStruct &view() const { return gvs[PLIV_3D]; }
};

// The numbers python prints for the script.
std::vector<double> numpy(const std::string &script) {
  const auto r = ornu_test::run_python("import numpy as np\n" + script);
  // A failed script does not stop the test here; callers check the number of values before they
  // index into them.
  EXPECT_EQ(r.status, 0) << r.err;
  return ornu_test::parse_numbers(r.out);
}

void expect_looks_at(const OneObjectViewer &v, const std::vector<double> &want, const char *what) {
  // Guards the indexing below, but a failure leaves only this helper and the calling test goes on.
  ASSERT_EQ(want.size(), 3u) << what;
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(v.view().ViewCenter[k], want[k], 1e-4) << what << " axis " << k;
  EXPECT_FLOAT_EQ(v.view().ViewFrom[0], v.view().ViewCenter[0]) << what;
  // The eye is expected straight in front of the object, 300 along +z with the same x as the
  // centre.
  EXPECT_FLOAT_EQ(v.view().ViewFrom[2], v.view().ViewCenter[2] + 300.0f) << what;
}

class ObjectViewCentres : public testing::Test {
 protected:
  // Start-up installs the view-centre routines, so each test runs against the real table and shuts
  // the viewer down afterwards.
  void SetUp() override { ASSERT_TRUE(PLIV_viewer_startup()); }
  void TearDown() override { PLIV_viewer_shutdown(); }
};

TEST_F(ObjectViewCentres, VolumeIsLookedAtFromItsGridCentre) {
  // Scales and shifts the grid: its middle (3, 2, 5) lands on 2*3-30 = -24, 1.5*2+12 = 15 and
  // 3*5+5 = 20. The middle is half the grid size, not half of the size less one.
  const float I2X[4][4] = {{2, 0, 0, -30}, {0, 1.5f, 0, 12}, {0, 0, 3, 5}, {0, 0, 0, 1}};
  PLIV_VolumeObject *VO = grid_volume("view_centre_volume", 6, 4, 10, I2X);
  ASSERT_NE(VO, nullptr);
  // the grid sizes a loaded element holds: its voxels weigh the volume
  VO->VE[0]->Ni = 6;
  VO->VE[0]->Nj = 4;
  VO->VE[0]->Nk = 10;
  OneObjectViewer v(VO, VO_type);
  ASSERT_TRUE(PLIV_UpdateViewPoint(&v.sv, v.dov, 1, 0));
  ASSERT_TRUE(PLIV_UpdateRotaCenter(&v.sv, v.dov, 1));
  const auto want = numpy(
      "M = np.array([[2,0,0,-30],[0,1.5,0,12],[0,0,3,5],[0,0,0,1]], dtype=np.float64)\n"
      "print(*(M @ np.array([6/2, 4/2, 10/2, 1]))[:3])\n");
  expect_looks_at(v, want, "volume");
  // A single volume has the same centre and the same weight in both computations, so the two
  // points must agree.
  for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(v.view().RotaCenter[k], v.view().ViewCenter[k]);
  PLIV_FreeVolumeObject(VO);
}

TEST_F(ObjectViewCentres, TractsAreLookedAtFromTheirPointsAndFillTheField) {
  // Three points and two points, stored as x, y, z in turn. Their mean is (4.4, 13.6, 3.2);
  // averaging the two tract means instead would give x = 3, so the uneven counts tell the two
  // methods apart.
  std::vector<float> a = {0, 0, 0, 10, 4, -2, 20, 8, -4}, b = {-6, 30, 12, -2, 26, 10};
  // The second value counts floats, not points: 9 for three points and 6 for two.
  VANDREL_TRACT tracts[2] = {{0, 9, a.data()}, {1, 6, b.data()}};
  VANDREL_BUNDLE *bundle = AppCreateBundle(nullptr, 2, tracts);
  // The network is given no grid here, and the expected mean of the points belongs to the branch
  // of tract_centre that works without one.
  VANDREL_NETWORK *net = AppAddBundleToNetwork(nullptr, &bundle, 0, -1, nullptr, "only");
  testing::internal::CaptureStderr();
  PLIV_TractDO *TDO = PLIV_Net2TractDO(net, "tracts", nullptr);
  testing::internal::GetCapturedStderr();
  ASSERT_NE(TDO, nullptr);
  OneObjectViewer v(TDO, TRACT_type);
  ASSERT_TRUE(PLIV_UpdateViewPoint(&v.sv, v.dov, 1, 0));
  // The script prints the three centre coordinates and then the angle. The box is 26 x 30 x 16, so
  // d is 30 and 16.5 / 300 gives about 6.3 degrees.
  const auto want = numpy(
      "p = np.array([0,0,0,10,4,-2,20,8,-4,-6,30,12,-2,26,10], dtype=np.float64).reshape(-1, 3)\n"
      "print(*p.mean(axis=0))\n"
      "d = (p.max(axis=0) - p.min(axis=0)).max()\n"
      "print(2 * np.degrees(np.arctan(d * 1.1 * 0.5 / 300)))\n");
  ASSERT_EQ(want.size(), 4u);
  expect_looks_at(v, {want[0], want[1], want[2]}, "tracts");
  // The automatic field of view takes the tracts' box (the eye 300 away).
  EXPECT_NEAR(PLIV_sv_auto_fov(&v.sv, v.dov, 1), want[3], 1e-4);
  PLIV_free_TractDO(TDO);
}

TEST_F(ObjectViewCentres, GraphIsLookedAtFromItsNodes) {
  float w[3] = {1, 2, 3};
  float *vec[1] = {w};
  // The three edges 0-1, 1-2 and 2-0 join three nodes, whose positions are added separately below.
  const int i0[3] = {0, 1, 2}, i1[3] = {1, 2, 0};
  PLIV_DSET *g = PLIV_FloatVec_to_GDSET(vec, 1, 3, "sparse", nullptr, nullptr, i0, i1);
  ASSERT_NE(g, nullptr);
  int I[3] = {0, 1, 2};
  // One array per axis, so node 0 is (11, -4, 1); the mean of the three nodes is (24, 7/3, 11).
  const float X[3] = {11, 20, 41}, Y[3] = {-4, 7, 4}, Z[3] = {1, 2, 30};
  ASSERT_NE(PLIV_AddGDsetNodeListElement(g, I, X, Y, Z, nullptr, nullptr, nullptr, 3), nullptr);
  // graph_link_centre reads the node count from this record and gives the link a weight of zero
  // without it.
  ASSERT_TRUE(PLIV_DsetEnsureAux(g));
  PLIV_DSET *listed = g;
  // The link names its dataset only by id, so the dataset has to be in the list before the view is
  // computed.
  ASSERT_TRUE(PLIV_InsertDsetPointer(&listed, PLIVg_CF->DsetList, 0));
  const std::string id = PLIV_sdset_id(g);
  PLIV_GraphLinkDO *GLDO = PLIV_Alloc_GLDO("link", "G3D", id.c_str());
  OneObjectViewer v(GLDO, GRAPH_LINK_type);
  ASSERT_TRUE(PLIV_UpdateViewPoint(&v.sv, v.dov, 1, 0));
  expect_looks_at(v, numpy("print(*np.array([[11,-4,1],[20,7,2],[41,4,30]], dtype=np.float64).mean(axis=0))\n"),
                  "graph");

  // A link whose dataset is gone stops either computation, nothing written;
  // the error is printed (not logged) under the computation's name.
  PLIV_GraphLinkDO *lost = PLIV_Alloc_GLDO("lost", "G3D", "no-such-dataset");
  OneObjectViewer w2(lost, GRAPH_LINK_type);
  // Marker values: both must still be there after the two failed computations.
  w2.gvs[PLIV_3D].ViewCenter[0] = 8;
  w2.gvs[PLIV_3D].RotaCenter[0] = 9;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_UpdateViewPoint(&w2.sv, w2.dov, 1, 0));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("--     Error PLIV_UpdateViewPoint ("), std::string::npos) << err;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_UpdateRotaCenter(&w2.sv, w2.dov, 1));
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("--     Error PLIV_UpdateRotaCenter ("), std::string::npos) << err;
  ASSERT_NE(PLIV_message_log(), nullptr);
  // Walks the whole message log, since the error text must not be in any of its entries.
  for (DListElmt *el = PLIV_message_log()->head; el != nullptr; el = el->next)
    EXPECT_EQ(std::string(static_cast<PLIV_MessageData *>(el->data)->text).find("graph dataset of link"),
              std::string::npos);
  EXPECT_EQ(w2.view().ViewCenter[0], 8.0f);
  EXPECT_EQ(w2.view().RotaCenter[0], 9.0f);
  PLIV_free_GLDO(lost);
  PLIV_free_GLDO(GLDO);
}

TEST_F(ObjectViewCentres, MaskIsLookedAtFromItsShapes) {
  PLIV_MaskDO *mdo = PLIV_Alloc_MaskDO(2, "msk", "msk", nullptr, 1);
  ASSERT_NE(mdo, nullptr);
  std::strcpy(mdo->mtype, "box");
  // Centres and half sizes are x, y, z triples, one per shape. The plain mean of the centres is
  // (8, 7, 3); the shapes differ in size, so weighting them by volume would move the point and
  // fail the test.
  const float cen[6] = {-20, 4, 9, 36, 10, -3}, hdim[6] = {5, 5, 5, 2, 3, 4};
  std::memcpy(mdo->cen, cen, sizeof cen);
  std::memcpy(mdo->hdim, hdim, sizeof hdim);
  OneObjectViewer v(mdo, MASK_type);
  ASSERT_TRUE(PLIV_UpdateViewPoint(&v.sv, v.dov, 1, 0));
  expect_looks_at(v, numpy("print(*np.array([[-20,4,9],[36,10,-3]], dtype=np.float64).mean(axis=0))\n"), "mask");
  PLIV_free_MaskDO(mdo);
}

}  // namespace
