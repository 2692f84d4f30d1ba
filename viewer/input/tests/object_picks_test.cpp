// Objects picked by colour id: the nearest tract point or segment to a
// screen point (window coordinates stand in for the projection), and a
// colour id decoded into the tract, point and place it names.
#include "viewer/input/object_picks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "surface/objects/tract_objects.h"
#include "viewer/input/pointer_dispatch.h"
#include "viewer/input/tests/scene.h"

namespace {

// Window coordinates equal to world coordinates.
bool identity(PLIV_SurfaceViewer *, int N, const float *world, float *screen) {
  // Each point takes three floats. With world and screen equal, the distances expected below can
  // be worked out by hand.
  for (int i = 0; i < 3 * N; ++i) screen[i] = world[i];
  return true;
}

VANDREL_BUNDLE *bundle_of(const std::vector<std::vector<float>> &pts) {
  std::vector<VANDREL_TRACT> tracts(pts.size());
  for (size_t i = 0; i < pts.size(); ++i) {
    tracts[i].id = static_cast<int>(i);
    // Counts floats, not points: a tract of three points has 9.
    tracts[i].N_coords = static_cast<int>(pts[i].size());
    tracts[i].pts = const_cast<float *>(pts[i].data());
  }
  return AppCreateBundle(nullptr, static_cast<int>(tracts.size()), tracts.data());
}

class ObjectPicks : public ::testing::Test {
 protected:
  void SetUp() override { scope_.set(&PLIV_PointerInputHooks::world_to_screen, identity); }
  PLIV_PointerInputHooksScope scope_;
  // Tract 0 has two segments along y = 0, tract 1 has one at y = 20, and tract 2 is a segment of
  // zero length at (30, 30). That makes 3 + 2 + 2 = 7 points in all.
  const std::vector<std::vector<float>> pts_ = {
      {0, 0, 0, 10, 0, 0, 20, 0, 0}, {0, 20, 0, 20, 20, 0}, {30, 30, 0, 30, 30, 0}};
};

TEST_F(ObjectPicks, NearestTractOfABundle) {
  input_test::Scene s;
  VANDREL_BUNDLE *b = bundle_of(pts_);
  // A mask of -1 searches all tracts, any other value just the tract of that index. The expected
  // point is the one that starts the nearest segment, and fraction is how far along that segment
  // the closest place lies.
  struct Case {
    const char *name;
    char mode;
    int mask, only_points;
    float x, y;
    bool ok;
    int tract, point;
    float fraction, dist;
  };
  // For (15, 19) the closest place is (15, 20) on tract 1: fraction 15 / 20 = 0.75, distance 1.
  // Finding nothing in reach still succeeds, with tract -1 and distance 1000, while a bad mask or
  // mode returns false and sets all four outputs to -1.
  const std::vector<Case> cases = {
      {"on the first segment", 'B', -1, 0, 5, 1, true, 0, 0, 0.5f, 1},
      {"nearer the second tract", 'N', -1, 0, 15, 19, true, 1, 0, 0.75f, 1},
      {"only the masked tract", 'B', 1, 0, 5, 1, true, 1, 0, 0.25f, 19},
      {"nothing within reach", 'B', -1, 0, 5, 60, true, -1, -1, 1.0f, 1000},
      {"points only", 'B', -1, 1, 9, 1, true, 0, 1, 0.0f, std::sqrt(2.0f)},
      {"segment whose ends meet", 'B', 2, 0, 31, 30, true, 2, 0, 0.0f, 1},
      {"mask past the tracts", 'B', 3, 0, 5, 1, false, -1, -1, -1, -1},
      {"unknown mode", 'X', -1, 0, 5, 1, false, -1, -1, -1, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const float sp[3] = {c.x, c.y, 0};
    // No case expects 9, so an output left unwritten shows up as a failure.
    int t = 9, p = 9;
    float f = 9, d = 9;
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_Bundle_Pick_Intersect(b, c.mode, c.mask, &s.sv(), sp, c.only_points, &t, &p, &f, &d), c.ok);
    (void)testing::internal::GetCapturedStderr();
    EXPECT_EQ(t, c.tract);
    EXPECT_EQ(p, c.point);
    EXPECT_NEAR(f, c.fraction, 1e-6);
    EXPECT_NEAR(d, c.dist, 1e-5);
  }
  Free_Bundle(b);
}

TEST_F(ObjectPicks, ColourIdOfATract) {
  input_test::Scene s;
  VANDREL_BUNDLE *b = bundle_of(pts_);
  VANDREL_NETWORK *net = AppAddBundleToNetwork(nullptr, &b, 0, -1, nullptr, "0<->1");
  ASSERT_NE(net, nullptr);
  testing::internal::CaptureStderr();
  PLIV_TractDO *TDO = PLIV_Net2TractDO(net, "net", "parent");
  (void)testing::internal::GetCapturedStderr();
  s.add_object(TDO, TRACT_type);
  s.sv().DO_PickMode = 1;
  s.sv().pick_colid_list = PLIV_New_Pick_Colid_list();
  // Three ids, one per tract, of four bytes each; cols + 4 is therefore the id of tract 1.
  unsigned char *cols = PLIV_New_colid(&s.sv(), "net", "net_tracts", "tracts", "default", TDO->idcode_str, TRACT_type, 3);
  ASSERT_NE(cols, nullptr);
  s.sv().X->HEIGHT = 100;
  s.sv().PickPix[0] = 15;
  // Gives 80, which flips back to 100 - 1 - 80 = 19, so the pick lands at (15, 19) as in the
  // bundle case above.
  s.sv().PickPix[1] = 100 - 1 - 19;  // counted from the bottom
  PLIV_PICK_COLID_RANGE *r = nullptr;
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  PLIV_PICK_RESULT *PR = PLIV_WhatWasPicked(&s.sv(), cols + 4, &r, nullptr);  // the second tract's colour
  (void)testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(PR, nullptr);
  EXPECT_NE(err.find("DO pick: colid"), std::string::npos) << err;
  EXPECT_EQ(err.rfind("++     Notice PLIV_WhatWasPicked (object_picks.cpp:", 0), 0u) << err;  // the notice head, with time
  EXPECT_NE(err.find(" @"), std::string::npos) << err;
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(PR->ado_idcode_str, TDO->idcode_str);
  EXPECT_STREQ(PR->primitive, "tracts");
  EXPECT_EQ(PR->primitive_index, 1);
  // Tract 0 holds points 0 to 2, so tract 1 starts at 3.
  EXPECT_EQ(PR->datum, 3) << err;  // the first point of the second tract, network-wide
  EXPECT_EQ(std::vector<int64_t>(PR->iAltSel, PR->iAltSel + 4), (std::vector<int64_t>{0, 1, 0, 1}));
  // The place reported is the closest one on the tract, (15, 20), not the picked (15, 19).
  EXPECT_NEAR(PR->pick_xyz[0], 15.0f, 1e-5);
  EXPECT_NEAR(PR->pick_xyz[1], 20.0f, 1e-5);
  PLIV_free_PickResult(PR);
  // An id below every range names no object.
  const unsigned char low[4] = {99, 0, 0, 0};
  PR = PLIV_WhatWasPicked(&s.sv(), low, &r, nullptr);
  // A result still comes back and has to be freed, but it carries no object id, and r, set by the
  // earlier pick, is reset to null.
  EXPECT_EQ(PR->ado_idcode_str, nullptr);
  EXPECT_EQ(r, nullptr);
  PLIV_free_PickResult(PR);
  free(cols);
  // The scene leaves objects registered through add_object to the caller, and its destructor does
  // not follow this pointer, as the type is not a drawn ROI.
  PLIV_free_TractDO(TDO);
}

}  // namespace
