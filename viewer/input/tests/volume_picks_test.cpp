// Volumes have no drawn slices to cross: the selection line picks no
// voxel and no cut plane, says why once, and still refuses bad input.
#include "viewer/input/volume_picks.h"

#include <gtest/gtest.h>

#include <string>

#include "viewer/input/line_marking.h"
#include "viewer/input/tests/scene.h"

namespace {

TEST(VolumePicks, NothingIsHitAndTheReasonIsGivenOnce) {
  input_test::Scene s;
  void *hit = &s;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_ComputeLineVOslicesIntersect(&s.sv(), s.dov.data(), 0, &hit), 0);
  EXPECT_EQ(PLIV_ComputeLineVOvrIntersect(&s.sv(), s.dov.data(), 0, &hit), 0);
  EXPECT_EQ(PLIV_MarkLineVOslicesIntersect(&s.sv(), s.dov.data(), 0), 0);
  EXPECT_EQ(PLIV_MarkLineCutplaneIntersect(&s.sv()), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(hit, &s);  // no volume to name
  const std::string why = "not drawn as slices";
  const size_t first = err.find(why);
  EXPECT_NE(first, std::string::npos) << err;
  EXPECT_EQ(err.find(why, first + 1), std::string::npos) << err;
  EXPECT_EQ(s.sv().SelAdoList == nullptr ? 0 : s.sv().SelAdoList->size, 0);
  EXPECT_EQ(PLIV_ComputeLineVOslicesIntersect(nullptr, s.dov.data(), 0, nullptr), -1);
  EXPECT_EQ(PLIV_ComputeLineVOvrIntersect(&s.sv(), nullptr, 0, nullptr), -1);
  EXPECT_EQ(PLIV_MarkLineCutplaneIntersect(nullptr), -1);
}

}  // namespace
