// A tract object made in a started viewer gets its bundle, tract and point
// planes, coloured by bundle and by direction.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "surface/colour/colour_listings.h"
#include "surface/colour/overlay_planes.h"
#include "surface/objects/tract_objects.h"
#include "surface/tracts/tract_records.h"
#include "viewer/objects/object_accessors.h"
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

TEST(TractDefaultPlanes, NewTractsGetBundleTractAndPointColours) {
  ASSERT_TRUE(PLIV_viewer_startup());
  // along x, then along y and z, then a single point
  float a[6] = {0, 0, 0, 3, 0, 0}, b[9] = {0, 0, 0, 0, 4, 0, 0, 4, 5}, c[3] = {9, 8, 7};
  VANDREL_TRACT t1[2] = {{}, {}}, t2[1] = {{}};
  t1[0].N_coords = 6, t1[0].pts = a, t1[1].N_coords = 9, t1[1].pts = b, t2[0].N_coords = 3, t2[0].pts = c;
  VANDREL_BUNDLE *b1 = AppCreateBundle(nullptr, 2, t1), *b2 = AppCreateBundle(nullptr, 1, t2);
  VANDREL_NETWORK *net = AppAddBundleToNetwork(nullptr, &b1, 1, -1, nullptr, nullptr);
  net = AppAddBundleToNetwork(net, &b2, 2, -1, nullptr, nullptr);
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
