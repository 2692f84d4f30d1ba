// Skull touch-ups on a sphere inside a volume whose edge mask is a shell of
// radius 10 mm: the outer-skull push proposes the farthest edge along the
// radial rays, the inner-skull push the nearest usable edge toward the
// outer skull and takes it as the node's target; neighbourhood points.
#include "surface/skullstrip/skull_touchups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "surface/link/link_streams.h"
#include "surface/objects/icosahedron.h"
#include "surface/skullstrip/brain_surface_expansion.h"
#include "surface/skullstrip/skull_mask_gradient.h"
#include "surface/skullstrip/skull_pushes.h"
#include "surface/tests/skull_strip_fixtures.h"

namespace {

struct EdgeShell : ::testing::Test {
  static constexpr int kN = 31;
  THD_3DIM_DATASET *ds = nullptr;
  PLIV_SurfaceObject *SO = nullptr;
  PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt = nullptr;
  void SetUp() override {
    ds = skull_fixture::volume(kN, kN, kN, 1.0f, THD_ivec3{{0, 3, 4}}, THD_fvec3{{-15, -15, -15}});
    Opt = PLIV_Alloc_SkullStrip_Options();
    Opt->anat_vol = ds;
    Opt->n_vox = kN * kN * kN;
    Opt->fvec = static_cast<float *>(std::malloc(sizeof(float) * Opt->n_vox));
    Opt->emask = static_cast<float *>(std::calloc(Opt->n_vox, sizeof(float)));
    for (int k = 0, v = 0; k < kN; ++k)
      for (int j = 0; j < kN; ++j)
        for (int i = 0; i < kN; ++i, ++v) {
          const THD_fvec3 p = skull_fixture::dicom_of(ds, i, j, k);
          const float r = std::sqrt(p.xyz[0] * p.xyz[0] + p.xyz[1] * p.xyz[1] + p.xyz[2] * p.xyz[2]);
          Opt->fvec[v] = 100.0f;
          Opt->emask[v] = std::fabs(r - 10.0f) < 0.6f ? 1.0f : 0.0f;
        }
    Opt->t2 = 10, Opt->t = 20, Opt->tm = 100, Opt->t98 = 120;
    Opt->trav_step = 1.0f;
    Opt->depth_in = 3.0f;
    SO = PLIV_Bexalite(6.0f, 2, nullptr, "y", 1);
    ASSERT_NE(SO, nullptr);
  }
  void TearDown() override {
    PLIV_Free_Surface_Object(SO);
    PLIV_Free_SkullStrip_Options(Opt);
    THD_free_dataset(ds);
  }
};

TEST_F(EdgeShell, OuterSkullPushReachesTheFarthestEdge) {
  int n = -1;
  float *tu = PLIV_Suggest_Touchup_PushOuterSkull(SO, Opt, 8.0f, &n, 1);
  ASSERT_NE(tu, nullptr);
  EXPECT_FLOAT_EQ(Opt->depth_out, 9.0f);
  EXPECT_EQ(n, SO->N_Node);
  // The shell lies 3.4 to 4.6 mm out; the proposal is one step past the
  // farthest marked sample.
  for (int q = 0; q < SO->N_Node; ++q) {
    EXPECT_GE(tu[q], 4.0f) << q;
    EXPECT_LE(tu[q], 6.0f) << q;
  }
  std::free(tu);
}

TEST_F(EdgeShell, InnerSkullPushTakesTheNearestEdgeAsTarget) {
  const size_t n3 = 3 * static_cast<size_t>(SO->N_Node);
  Opt->skull_outer_xyz = static_cast<float *>(std::malloc(sizeof(float) * n3));
  Opt->brain_hull_xyz = static_cast<float *>(std::calloc(n3, sizeof(float)));
  Opt->Stop = static_cast<float *>(std::malloc(sizeof(float) * SO->N_Node));
  for (size_t q = 0; q < n3; ++q) Opt->skull_outer_xyz[q] = SO->NodeList[q] * (14.0f / 6.0f);
  for (int q = 0; q < SO->N_Node; ++q) Opt->Stop[q] = -1.0f;
  int n = -1;
  Opt->node_debug = 3;
  testing::internal::CaptureStderr();
  float *tu = PLIV_Suggest_Touchup_PushInnerSkull(SO, Opt, 8.0f, &n);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(tu, nullptr);
  // the watched node tells its new target and its neighbours' median
  for (const char *w : {"PLIV_Suggest_Touchup_PushInnerSkull: Brain Hull to outerskull distance at node 3 is ",
                        "PLIV_Suggest_Touchup_PushInnerSkull: Median interpolated Stop for node 3 is "})
    EXPECT_NE(err.find(w), std::string::npos) << w << "\n" << err;
  EXPECT_EQ(n, SO->N_Node);
  for (int q = 0; q < SO->N_Node; ++q) {
    EXPECT_GE(tu[q], 3.0f) << q;
    EXPECT_LE(tu[q], 5.0f) << q;
    EXPECT_GE(Opt->Stop[q], 3.0f) << q;  // the neighbours' median of the new targets
    EXPECT_LE(Opt->Stop[q], 5.0f) << q;
  }
  std::free(tu);
}

// The inner-skull pass moves nodes toward the skull and leaves the normals
// as they are; only the first pass's hull push rebuilds them.
TEST_F(EdgeShell, InnerSkullPassLeavesTheNormals) {
  const size_t n3 = 3 * static_cast<size_t>(SO->N_Node);
  Opt->skull_outer_xyz = static_cast<float *>(std::malloc(sizeof(float) * n3));
  Opt->brain_hull_xyz = static_cast<float *>(std::malloc(sizeof(float) * n3));
  Opt->Stop = static_cast<float *>(std::malloc(sizeof(float) * SO->N_Node));
  for (size_t q = 0; q < n3; ++q) {
    Opt->skull_outer_xyz[q] = SO->NodeList[q] * (14.0f / 6.0f);
    Opt->brain_hull_xyz[q] = SO->NodeList[q];
  }
  PLIV_ResetSkullPushCounters();
  testing::internal::CaptureStderr();
  ASSERT_EQ(PLIV_PushToInnerSkull(SO, Opt, nullptr, 8.0f), 0);
  const std::vector<float> normals(SO->NodeNormList, SO->NodeNormList + n3), nodes(SO->NodeList, SO->NodeList + n3);
  ASSERT_EQ(PLIV_PushToInnerSkull(SO, Opt, nullptr, 8.0f), 0);
  testing::internal::GetCapturedStderr();
  PLIV_ResetSkullPushCounters();
  EXPECT_NE(std::vector<float>(SO->NodeList, SO->NodeList + n3), nodes);
  EXPECT_EQ(std::vector<float>(SO->NodeNormList, SO->NodeNormList + n3), normals);
}

TEST_F(EdgeShell, RefusalsAndNeighbourhoodPoints) {
  int n = -1;
  std::free(Opt->emask);
  Opt->emask = nullptr;
  EXPECT_EQ(PLIV_Suggest_Touchup_PushOuterSkull(SO, Opt, 8.0f, &n, 1), nullptr);
  EXPECT_EQ(n, -1);
  EXPECT_EQ(PLIV_PushToInnerSkull(SO, Opt, nullptr, 5.0f), -1);  // no brain hull nor outer skull
  std::vector<float> hood(3 * (SO->FN->N_Neighb_max + 1));
  EXPECT_EQ(PLIV_GetNodeHood(SO, 0, 1.5f, hood.data()), -1);
  ASSERT_EQ(PLIV_GetNodeHood(SO, 0, 0.0f, hood.data()), 0);
  for (int q = 0; q <= SO->FN->N_Neighb[0]; ++q)
    for (int a = 0; a < 3; ++a) EXPECT_FLOAT_EQ(hood[3 * q + a], SO->NodeList[a]);
  ASSERT_EQ(PLIV_GetNodeHood(SO, 0, 1.0f, hood.data()), 0);
  const int nb = SO->FN->FirstNeighb[0][0];
  for (int a = 0; a < 3; ++a) EXPECT_FLOAT_EQ(hood[3 + a], SO->NodeList[3 * nb + a]);
}

}  // namespace

namespace {

// A sphere of radius 10 with a few nodes pressed 2 mm inward: the hull push
// brings them back onto the hull of the others.
TEST(HullPush, DentedNodesReturnToTheHull) {
  PLIV_SurfaceObject *SO = PLIV_Bexalite(10.0f, 3, nullptr, "y", 1);
  ASSERT_NE(SO, nullptr);
  const int dented[3] = {5, 77, 300};
  for (int n : dented)
    for (int a = 0; a < 3; ++a) SO->NodeList[3 * n + a] *= 0.8f;
  PLIV_SkullStripRebuildNormals(SO);
  PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt = PLIV_Alloc_SkullStrip_Options();
  PLIV_Push_Nodes_To_Hull(SO, Opt, nullptr, 0);  // one projection pass, no smoothing
  for (int n = 0; n < SO->N_Node; ++n) {
    const float *p = SO->NodeList + 3 * n;
    const float r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    EXPECT_GT(r, 9.5f) << n;
    EXPECT_LT(r, 10.05f) << n;
  }
  // on the hull now: a second pass moves nothing; it still feeds a viewer
  // while the link sends (a link never opened, so the feed's warning shows)
  free(SO->idcode_str);
  SO->idcode_str = nullptr;
  std::vector<float> before(SO->NodeList, SO->NodeList + 3 * SO->N_Node);
  PLIV_COMM_STRUCT *cs = PLIV_Create_CommSrtuct();
  ASSERT_NE(cs, nullptr);
  cs->Send = 1;
  testing::internal::CaptureStderr();
  PLIV_Push_Nodes_To_Hull(SO, Opt, cs, 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Failed in PLIV_SendToPliv"), std::string::npos) << err;
  ASSERT_NE(SO->idcode_str, nullptr);  // the mapping names the surface
  for (size_t k = 0; k < before.size(); ++k) EXPECT_NEAR(SO->NodeList[k], before[k], 0.11f) << k;
  PLIV_Free_CommSrtuct(cs);
  PLIV_Free_SkullStrip_Options(Opt);
  PLIV_Free_Surface_Object(SO);
}

}  // namespace

namespace {

// The viewer link during the pass: with send_skull 0 nothing goes out and
// the send flag is back afterwards; with it, the moved surface is sent (here
// on a link never opened, so the feed's warning shows the attempt).
TEST(SkullMaskGradient, LinkSettingsAreKeptAndTheViewerFed) {
  THD_3DIM_DATASET *ds = nullptr;
  PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt = skull_fixture::radial_options(
      21, 10.0f, [](float) { return 50.0f; }, &ds);
  Opt->trav_step = 1.0f;
  Opt->depth_in = Opt->depth_out = 5.0f;
  PLIV_COMM_STRUCT *cs = PLIV_Create_CommSrtuct();
  ASSERT_NE(cs, nullptr);
  cs->Send = 1;
  cs->Kth = 5;
  for (int send_skull : {0, 1}) {
    PLIV_SurfaceObject *SO = PLIV_Bexalite(6.0f, 2, nullptr, "y", 1);
    ASSERT_NE(SO, nullptr);
    Opt->send_skull = send_skull;
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_SkullMask(SO, Opt, cs), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("Failed in PLIV_SendToPliv\nCommunication halted.") != std::string::npos, send_skull == 1)
        << send_skull << "\n"
        << err;
    EXPECT_EQ(cs->Send, 1);
    EXPECT_EQ(cs->Kth, 5);
    PLIV_Free_Surface_Object(SO);
  }
  PLIV_Free_CommSrtuct(cs);
  PLIV_Free_SkullStrip_Options(Opt);
  THD_free_dataset(ds);

  PLIV_EditOptions *eo = PLIV_BlankOrnuEditOptions();
  ASSERT_NE(eo, nullptr);
  EXPECT_EQ(eo->clip_fraction, -1.0f);
  EXPECT_EQ(eo->erode_dilate[0], -1);
  EXPECT_EQ(eo->erode_dilate[1], -1);
  EXPECT_EQ(eo->verbose + eo->zero_fill + eo->smooth_passes + eo->keep_largest + eo->preserve_type, 0);
  std::free(eo);
}

// A sphere of radius 14 in a volume bright beyond 11 mm and dark inside:
// the gradient pass moves every node in to the last bright sample.
TEST(SkullMaskGradient, NodesStopBeforeTheSteepestDrop) {
  THD_3DIM_DATASET *ds = nullptr;
  PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt = skull_fixture::radial_options(
      41, 20.0f, [](float r) { return r < 11.0f ? 20.0f : 100.0f; }, &ds);
  Opt->trav_step = 1.0f;
  Opt->depth_in = 10.0f;
  Opt->depth_out = 20.0f;
  PLIV_SurfaceObject *SO = PLIV_Bexalite(14.0f, 3, nullptr, "y", 1);
  ASSERT_NE(SO, nullptr);
  ASSERT_EQ(PLIV_SkullMask(SO, Opt, nullptr), 1);
  for (int n = 0; n < SO->N_Node; ++n) {
    const float *p = SO->NodeList + 3 * n;
    const float r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    EXPECT_GT(r, 10.0f) << n;
    EXPECT_LT(r, 12.5f) << n;
  }
  PLIV_Free_Surface_Object(SO);
  PLIV_Free_SkullStrip_Options(Opt);
  THD_free_dataset(ds);
}

}  // namespace
