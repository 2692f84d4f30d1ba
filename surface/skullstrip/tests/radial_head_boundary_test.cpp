// The radial head boundary on a synthetic head (bright brain, bright scalp,
// dark background with noise): codes stay inside the head, the output
// holds its nine labelled sub-bricks, bad windows are refused; the wedge
// neighbourhood and the crude background mask on small grids; the window
// averages of radial samples.
#include "surface/skullstrip/radial_head_boundary.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "dataset/editing/edit_empty_copy.h"
#include "surface/skullstrip/head_neighbourhoods.h"
#include "surface/skullstrip/radial_averages.h"
#include "surface/skullstrip/radial_statistics_volume.h"
#include "surface/skullstrip/skull_strip_options.h"
#include "surface/tests/skull_strip_fixtures.h"
#include "tests/support/oracle.h"

namespace {

using skull_fixture::dicom_of;
using skull_fixture::volume;

// A head of 72 x 72 x 40 voxels of 3 mm (wide enough in the axial plane for
// the background box of +-100 mm to end inside the grid): brain (r <= 45
// mm) 100, scalp (45..54 mm) 70, background 5, Gaussian noise of 3.
// *radius receives each voxel's distance from the centre.
THD_3DIM_DATASET *head(std::vector<float> *radius) {
  constexpr int kN = 72, kZ = 40;
  THD_3DIM_DATASET *ds = volume(kN, kN, kZ, 3.0f, THD_ivec3{{0, 3, 4}}, THD_fvec3{{-106.5f, -106.5f, -58.5f}});
  auto *vals = static_cast<float *>(DSET_ARRAY(ds, 0));
  std::mt19937 gen(3);
  std::normal_distribution<float> noise(0.0f, 3.0f);
  radius->assign(kN * kN * kZ, 0.0f);
  for (int k = 0, v = 0; k < kZ; ++k)
    for (int j = 0; j < kN; ++j)
      for (int i = 0; i < kN; ++i, ++v) {
        const THD_fvec3 p = dicom_of(ds, i, j, k);
        const float r = std::sqrt(p.xyz[0] * p.xyz[0] + p.xyz[1] * p.xyz[1] + p.xyz[2] * p.xyz[2]);
        (*radius)[v] = r;
        vals[v] = std::fmax(0.0f, (r <= 45 ? 100.0f : r <= 54 ? 70.0f : 5.0f) + noise(gen));
      }
  return ds;
}

TEST(RadialHeadBoundary, CodesMarkTheHeadAndNotTheBackground) {
  std::vector<float> r;
  THD_3DIM_DATASET *ds = head(&r);
  const float cen[3] = {0, 0, 0};
  THD_3DIM_DATASET *out = nullptr;
  float brain[2], noise[2];
  ASSERT_EQ(PLIV_THD_Radial_HeadBoundary(ds, nullptr, cen, &out, 0, 2, 20.0f, 0, 0, 6.0f, brain, noise), 1);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(DSET_NVALS(out), 9);
  EXPECT_NEAR(brain[0], 100.0f, 3.0f);
  EXPECT_NEAR(noise[0], 5.0f, 3.0f);
  const char *labels[9] = {"UnderMean", "OverMean", "(U-O)/U",  "ok",      "Edges",
                           "BrainZ",    "NoizeZ",   "DeltaRat", "-ProdRat"};
  for (int b = 0; b < 9; ++b) EXPECT_STREQ(DSET_BRICK_LAB(out, b), labels[b]) << b;
  const auto *codes = static_cast<const short *>(DSET_ARRAY(out, 3));
  long head_in = 0, head_n = 0, far_marked = 0;
  for (size_t v = 0; v < r.size(); ++v) {
    EXPECT_GE(codes[v], 0);
    if (r[v] < 40) head_n++, head_in += codes[v] != 0;
    if (r[v] > 62) far_marked += codes[v] != 0;
  }
  EXPECT_GT(head_in, 0.95 * head_n);
  EXPECT_EQ(far_marked, 0);
  // The ratio sub-brick reads back clipped to [-10, 10].
  const auto *rs = static_cast<const short *>(DSET_ARRAY(out, 2));
  EXPECT_FLOAT_EQ(DSET_BRICK_FACTOR(out, 2), 0.01f);
  for (size_t v = 0; v < r.size(); ++v) EXPECT_LE(std::abs(rs[v]), 1000);
  THD_free_dataset(out);
  THD_free_dataset(ds);
}

// A background without spread: the background z-scores compare as
// infinite (the head is still coded), and are stored as 0.
TEST(RadialHeadBoundary, BackgroundWithoutSpread) {
  std::vector<float> r;
  THD_3DIM_DATASET *ds = head(&r);
  auto *vals = static_cast<float *>(DSET_ARRAY(ds, 0));
  for (size_t v = 0; v < r.size(); ++v)
    if (r[v] > 54) vals[v] = 5.0f;
  const float cen[3] = {0, 0, 0};
  THD_3DIM_DATASET *out = nullptr;
  float brain[2], noise[2];
  testing::internal::CaptureStderr();
  ASSERT_EQ(PLIV_THD_Radial_HeadBoundary(ds, nullptr, cen, &out, 0, 2, 20.0f, 0, 0, 6.0f, brain, noise), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(noise[1], 0.0f);
  // Only the background notice reports the zero deviation.
  const size_t note = err.find("Outside head: mean");
  ASSERT_NE(note, std::string::npos) << err;
  EXPECT_NE(err.find("stdv 0.000000", note), std::string::npos) << err;
  EXPECT_EQ(err.find("No spread"), std::string::npos) << err;
  const auto *nz = static_cast<const short *>(DSET_ARRAY(out, 6));
  const auto *codes = static_cast<const short *>(DSET_ARRAY(out, 3));
  long head_in = 0, head_n = 0;
  for (size_t v = 0; v < r.size(); ++v) {
    EXPECT_EQ(nz[v], 0) << v;
    if (r[v] < 40) head_n++, head_in += codes[v] != 0;
  }
  EXPECT_GT(head_in, 0.95 * head_n);
  THD_free_dataset(out);
  THD_free_dataset(ds);
}

TEST(RadialHeadBoundary, RefusesWindowsLongerThanTheSamples) {
  std::vector<float> r;
  THD_3DIM_DATASET *ds = head(&r);
  const float cen[3] = {0, 0, 0};
  THD_3DIM_DATASET *out = nullptr;
  // 3 mm voxels and a 5 mm window: forced to 2 samples (6 mm), so 15 mm
  // under is too short.
  EXPECT_EQ(PLIV_THD_Radial_HeadBoundary(ds, nullptr, cen, &out, 0, 0, 20.0f, 15.0f, 15.0f, 5.0f, nullptr, nullptr), 0);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(PLIV_THD_Radial_HeadBoundary(nullptr, nullptr, cen, &out, 0, 0, 20.0f, 0, 0, 0, nullptr, nullptr), 0);
  THD_free_dataset(ds);
}

TEST(HeadNeighbourhoods, WedgeAroundAVoxel) {
  THD_3DIM_DATASET *ds = volume(21, 21, 21, 1.0f, THD_ivec3{{0, 3, 4}}, THD_fvec3{{-10, -10, -10}});
  unsigned char *visited = nullptr;
  const float cm[3] = {0, 0, 0};
  // On the centre: zero axis, a shell of zero width, the voxel alone.
  EXPECT_EQ(PLIV_THD_WedgeNeighborhood(ds, nullptr, &visited, cm, cm, nullptr, 2.0f, 30.0f), 1);
  // A voxel 8 mm up: its 3 mm shell within a 40 degree cone, voxel first.
  const float P[3] = {0, 0, 8};
  DList *hood = nullptr;
  const int n = PLIV_THD_WedgeNeighborhood(ds, nullptr, &visited, P, cm, &hood, 3.0f, 40.0f);
  ASSERT_NE(hood, nullptr);
  EXPECT_EQ(n, hood->size);
  EXPECT_GT(n, 5);
  const auto *first = static_cast<const PLIV_WEDGE_VOXEL *>(hood->head->data);
  EXPECT_FLOAT_EQ(first->d2, 64.0f);
  EXPECT_FLOAT_EQ(first->cosf, 1.0f);
  for (DListElmt *el = hood->head; el; el = el->next) {
    const auto *w = static_cast<const PLIV_WEDGE_VOXEL *>(el->data);
    EXPECT_GE(w->d2, 6.5f * 6.5f - 1e-3f);
    EXPECT_LE(w->d2, 9.5f * 9.5f + 1e-3f);
    EXPECT_GE(w->cosf, std::cos(20.0 * M_PI / 180.0) - 1e-6);
  }
  dlist_destroy(hood);
  std::free(hood);
  // A list slot that already holds a list is refused.
  DList dummy;
  DList *busy = &dummy;
  EXPECT_EQ(PLIV_THD_WedgeNeighborhood(ds, nullptr, &visited, P, cm, &busy, 3.0f, 40.0f), -1);
  // A mask without the neighbours: the voxel alone.
  std::vector<unsigned char> mask(21 * 21 * 21, 0);
  EXPECT_EQ(PLIV_THD_WedgeNeighborhood(ds, mask.data(), &visited, P, cm, nullptr, 3.0f, 40.0f), 1);
  // A NaN point has no voxel to start from; a point beyond the grid starts
  // from the nearest voxel of the grid's edge.
  testing::internal::CaptureStderr();
  for (const auto &nan : {std::vector<float>{NAN, 0, 0}, {0, 0, NAN}}) {
    EXPECT_EQ(PLIV_THD_WedgeNeighborhood(ds, nullptr, &visited, nan.data(), cm, nullptr, 3.0f, 40.0f), -1);
  }
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Point has a NaN coordinate"), std::string::npos);
  const float beyond[3] = {0, 0, 30};
  DList *edge = nullptr;
  ASSERT_GE(PLIV_THD_WedgeNeighborhood(ds, nullptr, &visited, beyond, cm, &edge, 3.0f, 40.0f), 1);
  EXPECT_EQ(static_cast<const PLIV_WEDGE_VOXEL *>(edge->head->data)->k, 20);
  dlist_destroy(edge);
  std::free(edge);
  std::free(visited);
  THD_free_dataset(ds);
}

TEST(HeadNeighbourhoods, CrudeBackgroundMaskOnCoarseVoxels) {
  // 2 mm voxels: the +-50 voxel box lies inside the 100 voxel ellipse, so
  // only code 2 (outside the box) survives.
  constexpr int kN = 80;
  std::vector<float> vals(kN * kN * 4, 7.0f);
  THD_3DIM_DATASET *ds = volume(kN, kN, 4, 2.0f, THD_ivec3{{0, 3, 4}}, THD_fvec3{{-79, -79, -3}}, vals);
  const float cm[3] = {-40, 0, 0};  // near one side: columns beyond 100 mm are outside the box
  unsigned char *mask = nullptr;
  float mean = -1, stdv = -1;
  ASSERT_EQ(PLIV_CrudeNonHeadMask(ds, cm, &mask, &mean, &stdv), 1);
  ASSERT_NE(mask, nullptr);
  int n2 = 0;
  for (int v = 0; v < kN * kN * 4; ++v) {
    EXPECT_TRUE(mask[v] == 0 || mask[v] == 2) << int(mask[v]);
    n2 += mask[v] == 2;
  }
  EXPECT_GT(n2, 0);
  EXPECT_FLOAT_EQ(mean, 7.0f);
  EXPECT_FLOAT_EQ(stdv, 0.0f);
  std::free(mask);
  EXPECT_EQ(PLIV_CrudeNonHeadMask(ds, cm, nullptr, &mean, nullptr), 0);
  THD_free_dataset(ds);
}

TEST(RadialAverages, WindowMeansUseRecordedSamplesOnly) {
  struct Case {
    std::vector<float> x;
    int n_rec, w;
    std::vector<float> want;
  };
  const Case cases[] = {
      {{1, 2, 3, 4, 5, 6}, 6, 3, {2, 3, 4, 5, 0, 0}},
      {{1, 2, 3}, 3, 3, {1, 2, 3}},                     // one window: left as sampled
      {{4, 6, -1, 9, 9, 9}, 2, 3, {5, 0, 0, 0, 0, 0}},  // stale slots after the stop are not used
      {{2, 4, 6, 8, -1, 7}, 4, 2, {3, 5, 7, 0, 0, 0}},
  };
  for (const Case &c : cases) {
    std::vector<float> x = c.x;
    PLIV_RadialWindowAverage(x.data(), c.n_rec, static_cast<int>(x.size()), c.w);
    for (size_t k = 0; k < x.size(); ++k) EXPECT_FLOAT_EQ(x[k], c.want[k]) << k;
  }
}

}  // namespace

namespace {

// Radial means of a ramp along x with the centre at the high end: the
// under mean of voxel i is i + 1 over 3 steps (i, i+1, i+2), the over mean
// i - 1; the profile is written once and never replaced.
TEST(RadialAverages, RadialStatisticsReportWritesItsProfileOnce) {
  ornu_test::TempDir dir("radial_stats");
  ASSERT_TRUE(dir.ok());
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  constexpr int nx = 12, ny = 5, nz = 5;
  std::vector<float> ramp(nx * ny * nz);
  for (int v = 0; v < nx * ny * nz; ++v) ramp[v] = static_cast<float>(v % nx);
  THD_3DIM_DATASET *ds = volume(nx, ny, nz, 1.0f, THD_ivec3{{0, 3, 4}}, THD_fvec3{{0, 0, 0}}, ramp);
  const float cen[3] = {11, 2, 2};
  THD_3DIM_DATASET *means = nullptr;
  EXPECT_EQ(PLIV_THD_Radial_Stats(ds, nullptr, cen, &means, 1, 1, 3.0f, 3.0f), 1);
  ASSERT_NE(means, nullptr);
  EXPECT_STREQ(DSET_BRICK_LAB(means, 0), "UnderMean");
  EXPECT_STREQ(DSET_BRICK_LAB(means, 2), "(U-O)/(U+O)");
  const auto *u = static_cast<const short *>(DSET_ARRAY(means, 0));
  const auto *o = static_cast<const short *>(DSET_ARRAY(means, 1));
  const float fu = DSET_BRICK_FACTOR(means, 0), fo = DSET_BRICK_FACTOR(means, 1);
  const int v5 = 5 + nx * (2 + ny * 2);
  EXPECT_NEAR(u[v5] * fu, 6.0f, 1e-3);
  EXPECT_NEAR(o[v5] * fo, 4.0f, 1e-3);
  EXPECT_EQ(PLIV_GetDebugVoxel(), 11 + nx * (2 + ny * 2));
  EXPECT_EQ(access("PLIV_THD_Radial_Stats+orig.HEAD", F_OK), 0);
  // A second report would replace the profile: refused.
  EXPECT_EQ(PLIV_THD_Radial_Stats(ds, nullptr, cen, &means, 1, 1, 3.0f, 3.0f), 0);
  // A window longer than the samples.
  EXPECT_EQ(PLIV_THD_Radial_Stats(ds, nullptr, cen, &means, 1, 5, 3.0f, 3.0f), 0);
  PLIV_SetDebugVoxel(0);
  THD_free_dataset(means);
  THD_free_dataset(ds);
  ASSERT_EQ(chdir(old), 0);
}

}  // namespace
