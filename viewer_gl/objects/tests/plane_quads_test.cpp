// The quads of plane objects (built without a display).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "surface/log/message_log.h"
#include "tests/support/memory_growth.h"
#include "viewer_gl/objects/plane_drawing.h"

namespace {

TEST(PlaneQuads, EachPlaneIsMovedToItsCentreAndSolvedForItsOwnAxis) {
  PLIV_PlaneDO *PDO = PLIV_Alloc_PlaneDO(3, "planes", PL_type);
  ASSERT_NE(PDO, nullptr);
  const float eq[12] = {0, 0, 1, -5, 1, 0, 0, 7, 0, 0, 0, 0};
  const float centres[9] = {1, 2, 3, 4, 5, 6, 0, 0, 0};
  for (int k = 0; k < 12; ++k) PDO->pleq[k] = eq[k];
  for (int k = 0; k < 9; ++k) PDO->cxyz[k] = centres[k];
  DList *log = PLIV_CreateMessageList(), *saved_log = PLIV_message_log();
  PLIV_set_message_log(log);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_CreatePlaneQuads(PDO));
  const std::string err = testing::internal::GetCapturedStderr();
  PLIV_set_message_log(saved_log);
  // The all-zero plane is reported, printed only.
  const size_t said = err.find("All zero plane?");
  EXPECT_NE(said, std::string::npos) << err;
  EXPECT_EQ(err.find("All zero plane?", said + 1), std::string::npos) << "said for another plane too: " << err;
  EXPECT_EQ(log->head, nullptr);
  dlist_destroy(log);
  std::free(log);
  // A plane z = 0 alone: nothing to say.
  PLIV_PlaneDO *flat = PLIV_Alloc_PlaneDO(1, "flat", PL_type);
  ASSERT_NE(flat, nullptr);
  const float z0[4] = {0, 0, 1, 0};
  for (int k = 0; k < 4; ++k) flat->pleq[k] = z0[k];
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_CreatePlaneQuads(flat));
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("All zero plane?"), std::string::npos);
  PLIV_free_PlaneDO(flat);
  EXPECT_EQ(PDO->N_Node, 12);
  EXPECT_EQ(PDO->N_FaceSet, 3);
  // z = 5 through (1, 2, 3) becomes z = 3, half-extents 10.
  EXPECT_FLOAT_EQ(PDO->pleq[3], -3.0f);
  const float first[12] = {-9, -8, 3, 11, -8, 3, 11, 12, 3, -9, 12, 3};
  for (int k = 0; k < 12; ++k) EXPECT_FLOAT_EQ(PDO->NodeList[k], first[k]) << k;
  EXPECT_FLOAT_EQ(PDO->NodeNormList[2], 1.0f);
  // x = const through (4, 5, 6): corners vary in y and z, x solved.
  const float second[12] = {4, -5, -4, 4, 15, -4, 4, 15, 16, 4, -5, 16};
  for (int k = 0; k < 12; ++k) EXPECT_FLOAT_EQ(PDO->NodeList[12 + k], second[k]) << k;
  EXPECT_FLOAT_EQ(PDO->pleq[7], -4.0f);
  // All-zero plane: a degenerate quad at the origin, zero normal.
  for (int k = 24; k < 36; ++k) EXPECT_EQ(PDO->NodeList[k], 0.0f);
  for (int k = 24; k < 36; ++k) EXPECT_EQ(PDO->NodeNormList[k], 0.0f);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(PDO->FaceSetList[k], k);
  EXPECT_EQ(PDO->NodeColList[15], 1.0f);  // the default colour, white
  PLIV_free_PlaneDO(PDO);
}

// A failed allocation leaves none of the four arrays: a node list without
// its faces or colours would be drawn from null arrays at the next draw.
TEST(PlaneQuads, AFailedAllocationLeavesNoArrays) {
#ifdef ORNU_TEST_ASAN
  GTEST_SKIP() << "the sanitizer's allocator does not fail a request the way a limited address space does";
#endif
  const int status = ornu_test::run_with_allocation_limit(500, [] {
    PLIV_PlaneDO *PDO = PLIV_Alloc_PlaneDO(1, "planes", PL_type);
    if (PDO == nullptr) _exit(2);
    PDO->N_n = 8 << 20;  // 384 MB of corners, 512 MB of colours
    if (PLIV_CreatePlaneQuads(PDO)) _exit(3);
    const bool none = PDO->NodeList == nullptr && PDO->NodeNormList == nullptr && PDO->FaceSetList == nullptr &&
                      PDO->NodeColList == nullptr && PDO->N_FaceSet == 0;
    _exit(none ? 0 : 4);
  });
  EXPECT_EQ(status, 0);
}

TEST(PlaneQuads, DrawPlaneRefusesCountsOutsideItsRange) {
  EXPECT_FALSE(PLIV_DrawPlane(nullptr, nullptr, nullptr, 0, nullptr));
  float eq[4] = {0, 0, 1, 0}, c[3] = {0, 0, 0};
  float *eqs[1] = {eq}, *cs[1] = {c};
  EXPECT_FALSE(PLIV_DrawPlane(eqs, cs, nullptr, 21846, nullptr));
}

}  // namespace
