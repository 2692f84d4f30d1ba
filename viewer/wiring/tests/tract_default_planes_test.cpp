// A tract object made in a started viewer gets its bundle, tract and point
// planes, coloured by bundle and by direction.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "surface/colour/colour_listings.h"
#include "surface/colour/colour_upcalls.h"
#include "surface/colour/overlay_planes.h"
#include "surface/colour/plane_mixing.h"
#include "surface/objects/tract_objects.h"
#include "surface/tracts/tract_records.h"
#include "surface/datasets/object_type_names.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/viewer.h"
#include "viewer/viewer_startup.h"

namespace {

std::vector<std::vector<int>> colours(const PLIV_OVERLAYS *plane) {
  std::vector<std::vector<int>> out;
  for (int k = 0; k < plane->N_NodeDef; ++k) {
    std::vector<int> row{plane->NodeDef[k]};
    for (int c = 0; c < 3; ++c) row.push_back(static_cast<int>(std::lround(plane->ColVec[3 * k + c] * 255.0f)));
    out.push_back(row);
  }
  return out;
}

// Two bundles: tracts of 2 and 3 points (along x, then along y and z),
// then a single point.
VANDREL_NETWORK *two_bundle_network() {
  float a[6] = {0, 0, 0, 3, 0, 0}, b[9] = {0, 0, 0, 0, 4, 0, 0, 4, 5}, c[3] = {9, 8, 7};
  VANDREL_TRACT t1[2] = {{}, {}}, t2[1] = {{}};
  t1[0].N_coords = 6, t1[0].pts = a, t1[1].N_coords = 9, t1[1].pts = b, t2[0].N_coords = 3, t2[0].pts = c;
  VANDREL_BUNDLE *b1 = AppCreateBundle(nullptr, 2, t1), *b2 = AppCreateBundle(nullptr, 1, t2);
  VANDREL_NETWORK *net = AppAddBundleToNetwork(nullptr, &b1, 1, -1, nullptr, nullptr);
  return AppAddBundleToNetwork(net, &b2, 2, -1, nullptr, nullptr);
}

TEST(TractDefaultPlanes, NewTractsGetBundleTractAndPointColours) {
  ASSERT_TRUE(PLIV_viewer_startup());
  VANDREL_NETWORK *net = two_bundle_network();
  testing::internal::CaptureStderr();
  PLIV_TractDO *TDO = PLIV_Net2TractDO(net, "run1.zarl.tract", nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(TDO, nullptr);
  EXPECT_EQ(err.find("Failed to create default overlays"), std::string::npos) << err;

  int ind = -1;
  PLIV_OVERLAYS *bun = PLIV_Fetch_OverlayPointer(TDO, "run1_BUN", &ind);
  PLIV_OVERLAYS *mid = PLIV_Fetch_OverlayPointer(TDO, "run1_MID", &ind);
  PLIV_OVERLAYS *loc = PLIV_Fetch_OverlayPointer(TDO, "run1_LOC", &ind);
  ASSERT_TRUE(bun && mid && loc) << err;
  float g0[4], g1[4];
  ASSERT_TRUE(PLIV_a_good_col("ROI_i256", 0, g0) && PLIV_a_good_col("ROI_i256", 1, g1));
  const auto byte = [](float v) { return static_cast<int>(v * 255.0f); };
  const std::vector<std::vector<int>> bundles = {{0, byte(g0[0]), byte(g0[1]), byte(g0[2])},
                                                 {1, byte(g1[0]), byte(g1[1]), byte(g1[2])}};
  EXPECT_EQ(colours(bun), bundles);
  const std::vector<std::vector<int>> tracts = {{0, 255, 0, 0}, {1, 0, 255, 0}, {2, 128, 128, 128}};
  EXPECT_EQ(colours(mid), tracts);
  const std::vector<std::vector<int>> points = {{0, 255, 0, 0}, {1, 255, 0, 0}, {2, 0, 255, 0},
                                                {3, 0, 255, 0}, {4, 0, 0, 255}, {5, 128, 128, 128}};
  EXPECT_EQ(colours(loc), points);
  PLIV_free_TractDO(TDO);
  PLIV_viewer_shutdown();
}

}  // namespace

namespace {

// Tract- and bundle-level planes expand to one entry per point, and the
// tract object's shown planes mix into one colour per point.
TEST(TractDefaultPlanes, TractAndBundlePlanesExpandToPointsAndMix) {
  ASSERT_TRUE(PLIV_viewer_startup());
  VANDREL_NETWORK *net = two_bundle_network();
  testing::internal::CaptureStderr();
  PLIV_TractDO *TDO = PLIV_Net2TractDO(net, "run2.zarl.tract", nullptr);
  testing::internal::GetCapturedStderr();
  ASSERT_NE(TDO, nullptr);
  ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, TDO, TRACT_type, PLIV_LOCAL));
  int ind = -1;
  PLIV_OVERLAYS *bun = PLIV_Fetch_OverlayPointer(TDO, "run2_BUN", &ind);
  PLIV_OVERLAYS *mid = PLIV_Fetch_OverlayPointer(TDO, "run2_MID", &ind);
  ASSERT_TRUE(bun && mid);
  struct Case {
    PLIV_OVERLAYS *plane;
    std::vector<int> owner;  // the entry of the tract or bundle each point takes
  } cases[] = {{mid, {0, 0, 1, 1, 1, 2}}, {bun, {0, 0, 0, 0, 0, 1}}};
  for (const Case &k : cases) {
    float *col = nullptr, *locop = nullptr;
    int *def = nullptr, n = 0;
    ASSERT_TRUE(PLIV_ElementarizeOverlay(k.plane, &col, &def, &n, &locop)) << k.plane->Name;
    ASSERT_EQ(n, 6) << k.plane->Name;
    for (int p = 0; p < n; ++p) {
      EXPECT_EQ(def[p], p);
      for (int j = 0; j < 3; ++j) EXPECT_EQ(col[3 * p + j], k.plane->ColVec[3 * k.owner[p] + j]) << k.plane->Name;
    }
    std::free(col);
    std::free(def);
    std::free(locop);
  }
  // a tract the network does not have: skipped with one message and a warning
  std::vector<int> bad = {0, 7};
  int *kept = mid->NodeDef;
  const int n_kept = mid->N_NodeDef;
  mid->NodeDef = bad.data();
  mid->N_NodeDef = 2;
  float *col = nullptr, *locop = nullptr;
  int *def = nullptr, n = 0;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_ElementarizeOverlay(mid, &col, &def, &n, &locop));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(n, 2);
  EXPECT_NE(err.find("Failed to map to p0, p1.Further errors muted"), std::string::npos) << err;
  EXPECT_NE(err.find("1 errors occurred when mapping 2 tracts"), std::string::npos) << err;
  std::free(col), std::free(def), std::free(locop);
  mid->NodeDef = kept;
  mid->N_NodeDef = n_kept;

  // Mixing: with one plane shown at a time (the tract default), the current
  // one; shown alone, every point takes its tract's colour; with no plane
  // shown, nothing is mixed.
  PLIV_TRACT_AUX *T = PLIV_ADO_TSaux(TDO);
  PLIV_X_SurfCont *cont = PLIV_ADO_Cont(TDO);
  ASSERT_TRUE(T != nullptr && cont != nullptr);
  EXPECT_TRUE(cont->ShowOneOnly);
  cont->curColPlane = mid;
  std::vector<float> glcolar(4 * 6, 0.0f);
  ASSERT_TRUE(PLIV_Overlays_2_GLCOLAR4(TDO, &PLIVg_SVv[0], glcolar.data()));
  std::vector<float> one_only = glcolar;
  cont->ShowOneOnly = 0;
  for (int i = 0; i < T->N_Overlays; ++i) T->Overlays[i]->ShowMode = T->Overlays[i] == mid ? 1 : 3;
  ASSERT_TRUE(PLIV_Overlays_2_GLCOLAR4(TDO, &PLIVg_SVv[0], glcolar.data()));
  EXPECT_EQ(glcolar, one_only);
  mid->ShowMode = 3;  // a tract plane shows its colours only with ShowMode 1
  std::vector<float> untouched(4 * 6, 0.25f);
  ASSERT_TRUE(PLIV_Overlays_2_GLCOLAR4(TDO, &PLIVg_SVv[0], untouched.data()));
  EXPECT_EQ(untouched, std::vector<float>(4 * 6, 0.25f));
  const int owner[6] = {0, 0, 1, 1, 1, 2};
  for (int p = 0; p < 6; ++p)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(glcolar[4 * p + j], mid->ColVec[3 * owner[p] + j]) << p;
  // No colour array to mix into is refused by the mixing, not passed as done;
  // missing return slots are refused under the error header.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_Overlays_2_GLCOLAR4(TDO, &PLIVg_SVv[0], nullptr));
  EXPECT_FALSE(PLIV_ElementarizeOverlay(mid, nullptr, &def, &n, &locop));
  const std::string refused = testing::internal::GetCapturedStderr();
  EXPECT_NE(refused.find("Null glcolar!"), std::string::npos) << refused;
  EXPECT_NE(refused.find("--     Error PLIV_ElementarizeOverlay (plane_mixing.cpp:"), std::string::npos) << refused;
  EXPECT_NE(refused.find("NULL Overlay, or NULL return slots\n"), std::string::npos) << refused;

  // A non-elementary plane of another kind of object is refused naming the
  // object by its label.
  {
    static char id[] = "vol_id", label[] = "my volume";
    static PLIV_DO_Header volume = {VO_type, id, label};
    PLIV_ColourUpcallScope owner;
    owner.set(&PLIV_ColourUpcalls::find_object, [](const char *, int *kind) -> void * {
      *kind = VO_type;
      return &volume;
    });
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_ElementarizeOverlay(mid, &col, &def, &n, &locop));
    const std::string other = testing::internal::GetCapturedStderr();
    EXPECT_NE(other.find("Not ready for non-elementary overlays for ado my volume\n"), std::string::npos) << other;
  }
  PLIV_viewer_shutdown();
}

}  // namespace
