// Skull stripping of a synthetic head (a bright ellipsoidal brain in a dark
// shell in a bright skull shell, with noise, stored in LPI order) scored by
// its Dice overlap with the true brain; the refusals of the volume
// preparation; radial statistics, the extremes along a normal and the
// coordinate clamping on small known volumes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "dataset/editing/edit_items.h"
#include "runtime/prefilter.h"
#include "surface/geometry/voxels_in_surface.h"
#include "surface/link/link_streams.h"
#include "surface/objects/icosahedron.h"
#include "surface/objects/volume_parent.h"
#include "surface/skullstrip/brain_surface_expansion.h"
#include "surface/skullstrip/normal_intensity_extremes.h"
#include "surface/skullstrip/radial_voxel_statistics.h"
#include "surface/skullstrip/skull_strip_edges.h"
#include "surface/skullstrip/skull_strip_options.h"
#include "surface/skullstrip/skull_strip_volume_prep.h"
#include "surface/tests/skull_strip_fixtures.h"
#include "tests/support/oracle.h"

namespace {

using skull_fixture::dicom_of;
using skull_fixture::volume;

struct Options {
  PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt = PLIV_Alloc_SkullStrip_Options();
  ~Options() { PLIV_Free_SkullStrip_Options(Opt); }
};

// Ellipsoid level of a point relative to the centre with semi-axes a.
float level(const THD_fvec3 &p, const float *c, const float *a) {
  float s = 0;
  for (int d = 0; d < 3; ++d) s += ((p.xyz[d] - c[d]) / a[d]) * ((p.xyz[d] - c[d]) / a[d]);
  return std::sqrt(s);
}

TEST(SkullStrip, SyntheticHeadBrainMaskOverlapsTheTrueBrain) {
  constexpr int kN = 64;
  constexpr float kD = 3.0f;
  // LPI storage: x runs left to right and y posterior to anterior, both
  // reversed with respect to DICOM order.
  THD_3DIM_DATASET *ds = volume(kN, kN, kN, kD, THD_ivec3{{1, 2, 4}}, THD_fvec3{{94.5f, 94.5f, -94.5f}});
  auto *vals = static_cast<float *>(DSET_ARRAY(ds, 0));
  const float c[3] = {3.0f, -6.0f, 4.5f};
  const float brain[3] = {58.0f, 70.0f, 52.0f};
  std::mt19937 gen(7);
  std::normal_distribution<float> noise(0.0f, 5.0f);
  std::vector<unsigned char> truth(static_cast<size_t>(kN) * kN * kN);
  for (int k = 0, v = 0; k < kN; ++k)
    for (int j = 0; j < kN; ++j)
      for (int i = 0; i < kN; ++i, ++v) {
        const THD_fvec3 p = dicom_of(ds, i, j, k);
        const float r = level(p, c, brain);  // 1 on the brain boundary
        float val = 2.0f;
        if (r <= 1.0f)
          val = 100.0f;
        else if (r <= 1.12f)
          val = 25.0f;  // dark shell, about 7 mm
        else if (r <= 1.28f)
          val = 75.0f;  // bright skull and scalp
        truth[v] = r <= 1.0f;
        vals[v] = std::fmax(0.0f, val + noise(gen));
      }
  Options o;
  PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt = o.Opt;
  Opt->anat_vol = ds;
  PLIV_SurfaceObject *hull = nullptr;
  const float V = PLIV_LoadPrepInVol(Opt, &hull);
  ASSERT_GT(V, 0.0f);
  EXPECT_EQ(hull, nullptr);
  EXPECT_GT(Opt->t98, Opt->t2);
  for (int d = 0; d < 3; ++d) EXPECT_NEAR(Opt->cog[d], c[d], 4.0f) << d;

  PLIV_SurfaceObject *SO = PLIV_Bexalite(0.5f * Opt->radius, 10, Opt->cog, "n", 1);
  ASSERT_NE(SO, nullptr);
  Opt->depth_in = 20.0f;
  Opt->depth_out = 15.0f;
  Opt->trav_step = 1.0f;
  Opt->exp_frac = 0.1f;
  Opt->su1 = 1.0f;
  Opt->n_iter = 100;
  Opt->shrink_fac_bot_lim = 0.65f;
  Opt->var_shrink_fac = 1.0f;
  Opt->shrink_fac = static_cast<float *>(std::malloc(sizeof(float) * SO->N_Node));
  Opt->Stop = static_cast<float *>(std::calloc(SO->N_Node, sizeof(float)));
  for (int n = 0; n < SO->N_Node; ++n) Opt->shrink_fac[n] = 0.6f;
  // With the link's send flag set and no viewer, every iteration tries to
  // send the nodes, warns, and the fit goes on.
  PLIV_COMM_STRUCT *cs = PLIV_Create_CommSrtuct();
  ASSERT_NE(cs, nullptr);
  cs->Send = 1;
  testing::internal::CaptureStderr();
  ASSERT_EQ(PLIV_StretchToFitLeCerveau(SO, Opt, cs), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Failed in PLIV_SendToPliv\nCommunication halted."), std::string::npos) << err;
  PLIV_Free_CommSrtuct(cs);
  EXPECT_FALSE(PLIV_StretchStopRequested());

  PLIV_VOLPAR *vp = PLIV_VolParFromDset(ds);
  ASSERT_NE(vp, nullptr);
  int nin = 0;
  short *m = PLIV_FindVoxelsInSurface(SO, vp, &nin, 0, nullptr);
  ASSERT_NE(m, nullptr);
  long both = 0, nm = 0, nt = 0;
  for (size_t v = 0; v < truth.size(); ++v) {
    const bool in = m[v] >= 2;
    nm += in;
    nt += truth[v];
    both += in && truth[v];
  }
  const double dice = 2.0 * both / static_cast<double>(nm + nt);
  EXPECT_GE(dice, 0.9) << "mask " << nm << " truth " << nt;
  std::free(m);
  PLIV_Free_VolPar(vp);
  PLIV_Free_Surface_Object(SO);
  THD_free_dataset(ds);
}

// The fit's per-node debug file: a name taken in any form, a dangling link
// included, is kept without the overwrite switch; with it the file replaces
// the name and never writes through the link.  At debug 3 the node report
// prints every quantity of the node's move.
TEST(SkullStrip, NodeDebugFileFollowsTheOverwriteRule) {
  THD_3DIM_DATASET *ds = nullptr;
  PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt = skull_fixture::radial_options(
      24, 11.5f, [](float r) { return r < 8.0f ? 100.0f : 5.0f; }, &ds);
  PLIV_SurfaceObject *SO = PLIV_Bexalite(5.0f, 2, nullptr, "y", 1);
  ASSERT_NE(SO, nullptr);
  Opt->t2 = 10, Opt->t = 20, Opt->tm = 100, Opt->t98 = 120;
  Opt->depth_in = 3.0f;
  Opt->depth_out = 3.0f;
  Opt->trav_step = 1.0f;
  Opt->exp_frac = 0.1f;
  Opt->su1 = 1.0f;
  Opt->n_iter = 5;
  Opt->node_debug = 0;
  Opt->debug = 3;
  Opt->shrink_fac = static_cast<float *>(std::malloc(sizeof(float) * SO->N_Node));
  Opt->Stop = static_cast<float *>(std::calloc(SO->N_Node, sizeof(float)));
  for (int n = 0; n < SO->N_Node; ++n) Opt->shrink_fac[n] = 0.6f;
  ornu_test::TempDir dir("stretch");
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  ASSERT_EQ(symlink("through.1D", "dbg_0.1D"), 0);
  const int old = THD_get_overwrite();
  auto fit = [&](int overwrite, std::string *err) {
    THD_set_overwrite(overwrite);
    testing::internal::CaptureStderr();
    const int r = PLIV_StretchToFitLeCerveau(SO, Opt, nullptr);
    *err = testing::internal::GetCapturedStderr();
    return r;
  };
  std::string err;
  EXPECT_EQ(fit(0, &err), 0);
  EXPECT_NE(err.find("Failed to open debug file"), std::string::npos) << err;
  EXPECT_NE(err.find("   dbg_0.1D exists and is not overwritten.\n"), std::string::npos) << err;
  EXPECT_NE(access("through.1D", F_OK), 0);
  EXPECT_EQ(fit(1, &err), 1);
  EXPECT_NE(access("through.1D", F_OK), 0);
  struct stat st;
  ASSERT_EQ(lstat("dbg_0.1D", &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  const std::string text = ornu_test::read_file("dbg_0.1D");
  EXPECT_EQ(text.rfind("#0 Node id (in)\n#1 Iteration (it)\n", 0), 0u) << text.substr(0, 200);
  EXPECT_NE(text.find("\n 0 0  "), std::string::npos);
  for (const char *line : {" MinMax ", " MinMax_dist ", " MinMax_over ", " MinMax_over_dist ", " Means ", " n ",
                           " mnc ", " N ", " s ", " st ", " sn ", " su1 ", " u "})
    EXPECT_NE(err.find(std::string("\n") + line), std::string::npos) << line;
  // The file is now a regular one: kept without the switch.
  EXPECT_EQ(fit(0, &err), 0);
  EXPECT_EQ(ornu_test::read_file("dbg_0.1D"), text);
  THD_set_overwrite(old);
  ASSERT_EQ(chdir(here), 0);
  PLIV_Free_Surface_Object(SO);
  PLIV_Free_SkullStrip_Options(Opt);
  THD_free_dataset(ds);
}

TEST(SkullStrip, VolumePreparationRefusesBadVolumes) {
  struct Case {
    const char *what;
    int nx, ny, nz, nvals;
    float fill;  // value of every voxel
    float want;
  };
  const Case cases[] = {
      {"two sub-bricks", 8, 8, 8, 2, 10.0f, -1.0f},
      {"too few slices", 8, 8, 2, 1, 10.0f, -1.0f},
      {"all zero", 8, 8, 8, 1, 0.0f, 0.0f},
      {"constant", 8, 8, 8, 1, 50.0f, 0.0f},
  };
  for (const Case &cs : cases) {
    const std::vector<float> vals(static_cast<size_t>(cs.nx) * cs.ny * cs.nz, cs.fill);
    THD_3DIM_DATASET *ds =
        volume(cs.nx, cs.ny, cs.nz, 1.0f, THD_ivec3{{0, 3, 4}}, THD_fvec3{{0, 0, 0}}, vals, cs.nvals);
    Options o;
    o.Opt->anat_vol = ds;
    PLIV_SurfaceObject *hull = nullptr;
    EXPECT_EQ(PLIV_LoadPrepInVol(o.Opt, &hull), cs.want) << cs.what;
    EXPECT_EQ(hull, nullptr);
    EXPECT_EQ(o.Opt->n_vox, cs.nx * cs.ny * cs.nz) << cs.what;
    THD_free_dataset(ds);
  }
}

TEST(SkullStrip, VolumePreparationLevelsRadiusAndClipping) {
  // A 20^3 cube of 1 mm: a bright 10^3 core (value 100) on a background of 10;
  // one voxel in eight of the core is 200.
  constexpr int kN = 20;
  std::vector<float> vals(kN * kN * kN, 10.0f);
  int n200 = 0;
  for (int k = 5; k < 15; ++k)
    for (int j = 5; j < 15; ++j)
      for (int i = 5; i < 15; ++i) {
        const bool hot = i % 2 == 0 && j % 2 == 0 && k % 2 == 0;
        vals[i + kN * (j + kN * k)] = hot ? 200.0f : 100.0f;
        n200 += hot;
      }
  THD_3DIM_DATASET *ds = volume(kN, kN, kN, 1.0f, THD_ivec3{{0, 3, 4}}, THD_fvec3{{0, 0, 0}}, vals);
  Options o;
  PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt = o.Opt;
  Opt->anat_vol = ds;
  Opt->kill_high = 1;
  PLIV_SurfaceObject *hull = nullptr;
  const float V = PLIV_LoadPrepInVol(Opt, &hull);
  EXPECT_FLOAT_EQ(V, 1000.0f);  // the core is brighter than t
  EXPECT_FLOAT_EQ(Opt->t2, 10.0f);
  EXPECT_FLOAT_EQ(Opt->t98, 100.0f);
  EXPECT_FLOAT_EQ(Opt->t, 19.0f);
  EXPECT_FLOAT_EQ(Opt->tm, 100.0f);  // median within the radius
  EXPECT_NEAR(Opt->radius, std::cbrt(3.0 * 1000.0 / 12.56636), 1e-3);
  // Every voxel at or above t98 is zeroed and listed in index order.
  EXPECT_EQ(Opt->n_killed_voxels, 1000);
  for (int q = 1; q < Opt->n_killed_voxels; ++q) EXPECT_LT(Opt->killed_voxels[q - 1], Opt->killed_voxels[q]);
  for (int q = 0; q < Opt->n_killed_voxels; ++q) EXPECT_EQ(Opt->fvec[Opt->killed_voxels[q]], 0.0f);
  EXPECT_GT(n200, 0);
  THD_free_dataset(ds);
}

TEST(SkullStrip, RadialStatisticsOnARamp) {
  constexpr int nx = 10, ny = 5, nz = 5;
  std::vector<float> ramp(nx * ny * nz);
  for (int v = 0; v < nx * ny * nz; ++v) ramp[v] = static_cast<float>(v % nx);
  const int D = 0;
  const int steps[2] = {3, 3};
  const float centre[3] = {9, 2, 2};
  struct Case {
    float vox[3];
    int zeropad;
    float under, over;
    float over2;  // third over sample
    int iover2;
  };
  const Case cases[] = {
      {{5, 2, 2}, 0, 6.0f, 4.0f, 3.0f, 3 + nx * (2 + ny * 2)},
      {{1, 2, 2}, 0, 2.0f, 0.5f, -1.0f, -1},  // the walk leaves the grid
      {{1, 2, 2}, 1, 2.0f, 1.0f / 3.0f, 0.0f, -1},
      {{9, 2, 2}, 0, 9.0f, 9.0f, 9.0f, 9 + nx * (2 + ny * 2)},  // at the centre
  };
  for (const Case &cs : cases) {
    float st[3], fu[3], fo[3] = {7, 7, 7};
    int iu[3], io[3];
    EXPECT_EQ(PLIV_Vox_Radial_Stats(ramp.data(), nx, ny, nz, cs.vox, centre, steps, &D, st, fu, fo, iu, io, cs.zeropad),
              1);
    EXPECT_FLOAT_EQ(st[0], cs.vox[0]);
    EXPECT_FLOAT_EQ(st[1], cs.under) << cs.vox[0] << " " << cs.zeropad;
    EXPECT_FLOAT_EQ(st[2], cs.over) << cs.vox[0] << " " << cs.zeropad;
    EXPECT_FLOAT_EQ(fo[2], cs.over2);
    EXPECT_EQ(io[2], cs.iover2);
  }
  // A whole ray to the edge: repeats dropped, sentinels after the last.
  float f[32];
  int iv[32];
  const float start[3] = {0, 2, 2}, through[3] = {4, 2, 2};
  EXPECT_EQ(PLIV_Vox_Radial_Samples(ramp.data(), nx, ny, nz, through, start, f, iv), nx);
  EXPECT_FLOAT_EQ(f[nx - 1], 9.0f);
  EXPECT_FLOAT_EQ(f[nx], -1.0f);
  EXPECT_EQ(iv[nx], -1);
  const float outside[3] = {12, 2, 2};
  EXPECT_EQ(PLIV_Vox_Radial_Samples(ramp.data(), nx, ny, nz, outside, start, f, iv), 0);
}

TEST(SkullStrip, ExtremesAlongANormal) {
  // Inward samples 50, 80, 20, 90 from the node at voxel 2 of a 1 mm row.
  constexpr int nx = 10, ny = 3, nz = 3;
  std::vector<float> vals(nx * ny * nz, 30.0f);
  const float row[4] = {50, 80, 20, 90};
  for (int q = 0; q < 4; ++q) vals[2 + q + nx * (1 + ny * 1)] = row[q];
  THD_3DIM_DATASET *ds = volume(nx, ny, nz, 1.0f, THD_ivec3{{0, 3, 4}}, THD_fvec3{{0, 0, 0}}, vals);
  Options o;
  PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt = o.Opt;
  Opt->anat_vol = ds;
  Opt->fvec = static_cast<float *>(std::malloc(sizeof(float) * vals.size()));
  for (size_t v = 0; v < vals.size(); ++v) Opt->fvec[v] = vals[v];
  Opt->t2 = 10, Opt->t = 40, Opt->tm = 100, Opt->t98 = 120;
  Opt->trav_step = 1.0f;
  Opt->depth_out = 2.0f;
  const float P[3] = {2, 1, 1}, N[3] = {-1, 0, 0};  // inward runs toward +x
  float MinMax[2], MinMax_dist[2], MinMax_over[2], MinMax_over_dist[2], Means[3], us[8], os[8];
  int uv[8], ov[8];
  ASSERT_EQ(
      PLIV_Find_IminImax(P, N, Opt, MinMax, MinMax_dist, MinMax_over, MinMax_over_dist, Means, us, os, uv, ov, 8, 3.0f),
      1);
  EXPECT_FLOAT_EQ(Means[1], 65.0f);  // the run stops at 20
  EXPECT_FLOAT_EQ(MinMax[0], 20.0f);
  EXPECT_FLOAT_EQ(MinMax_dist[0], 2.0f);
  EXPECT_FLOAT_EQ(MinMax[1], 80.0f);  // 90 lies beyond the half depth
  EXPECT_FLOAT_EQ(MinMax_dist[1], 1.0f);
  EXPECT_FLOAT_EQ(us[3], 90.0f);
  EXPECT_FLOAT_EQ(us[4], -1.0f);
  EXPECT_EQ(uv[4], -1);
  // Outward: 50 at the node, then 30, 30 (x = 1, 0).
  EXPECT_FLOAT_EQ(Means[0], 50.0f);
  EXPECT_FLOAT_EQ(Means[2], 50.0f);
  EXPECT_FLOAT_EQ(MinMax_over[0], 30.0f);
  EXPECT_FLOAT_EQ(MinMax_over[1], 50.0f);

  // The variant on a dataset: values extracted into the empty slot, every
  // sample may set the maximum; outward sample 4 (x = -2, nearest voxel -1)
  // lies off the grid and ends the pass unused.
  float *slot = nullptr;
  ASSERT_EQ(PLIV_Find_IminImax_2(P, N, ds, &slot, 1.0f, 3.0f, 4.0f, 40.0f, MinMax, MinMax_dist, MinMax_over,
                                 MinMax_over_dist, Means, us, os, uv, ov),
            1);
  ASSERT_NE(slot, nullptr);
  EXPECT_FLOAT_EQ(MinMax[1], 90.0f);
  EXPECT_FLOAT_EQ(MinMax[0], 20.0f);
  EXPECT_FLOAT_EQ(Means[1], 65.0f);
  EXPECT_FLOAT_EQ(os[3], 30.0f);
  EXPECT_FLOAT_EQ(os[4], -1.0f);
  EXPECT_EQ(ov[4], -1);
  std::free(slot);
  EXPECT_EQ(PLIV_Find_IminImax_2(P, N, ds, nullptr, 1.0f, 3.0f, 3.0f, 40.0f, MinMax, MinMax_dist, MinMax_over,
                                 MinMax_over_dist, Means, us, os, uv, ov),
            0);
  // The averaging variant looks up the node's incident triangles before its
  // first inward sample: a failed look-up leaves what was written before it.
  PLIV_SurfaceObject *SO = PLIV_Bexalite(1.0f, 1, P, "n", 1);
  ASSERT_NE(SO, nullptr);
  PLIV_NODE_FIRST_NEIGHB *FN = SO->FN;
  SO->FN = nullptr;
  for (float &v : Means) v = 7.0f;
  for (float &v : us) v = 7.0f;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Find_IminImax_Avg(SO, Opt, 0, MinMax, MinMax_dist, MinMax_over, MinMax_over_dist, Means, us, os, uv,
                                   ov, 8),
            0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Failed to find incident triangles.\nDecidement, ca va tres mal."), std::string::npos) << err;
  EXPECT_EQ(Means[0], 0.0f);
  EXPECT_EQ(Means[1], 0.0f);
  EXPECT_EQ(Means[2], 0.0f);
  EXPECT_EQ(us[0], -1.0f);
  EXPECT_EQ(us[1], 7.0f);
  SO->FN = FN;
  PLIV_Free_Surface_Object(SO);
  THD_free_dataset(ds);
}

TEST(SkullStrip, ClampingHoldsForReversedAxes) {
  // RAI and LPI grids of 64 x 64 x 40 voxels of 2 mm.
  for (const THD_ivec3 orient : {THD_ivec3{{0, 3, 4}}, THD_ivec3{{1, 2, 5}}}) {
    const float ox = orient.ijk[0] == 1 ? 63.0f : -63.0f, oy = orient.ijk[1] == 2 ? 63.0f : -63.0f,
                oz = orient.ijk[2] == 5 ? 39.0f : -39.0f;
    THD_3DIM_DATASET *ds = volume(64, 64, 40, 2.0f, orient, THD_fvec3{{ox, oy, oz}});
    const THD_fvec3 a = dicom_of(ds, 0, 0, 0), b = dicom_of(ds, 63, 63, 39);
    float lo[3], hi[3];
    for (int d = 0; d < 3; ++d) lo[d] = std::fmin(a.xyz[d], b.xyz[d]), hi[d] = std::fmax(a.xyz[d], b.xyz[d]);
    int cl = -1;
    float in[3] = {1.0f, -2.0f, 3.0f};
    ASSERT_EQ(PLIV_LimitCoordToVolume(in, ds, 3, &cl), 1);
    EXPECT_EQ(cl, 0);  // a point inside stays
    EXPECT_FLOAT_EQ(in[0], 1.0f);
    EXPECT_FLOAT_EQ(in[1], -2.0f);
    float out[3] = {-500.0f, 500.0f, 0.0f};
    ASSERT_EQ(PLIV_LimitCoordToVolume(out, ds, 3, &cl), 1);
    EXPECT_EQ(cl, 1);
    EXPECT_FLOAT_EQ(out[0], lo[0]);
    EXPECT_FLOAT_EQ(out[1], hi[1]);
    EXPECT_FLOAT_EQ(out[2], 0.0f);
    float ijk[3] = {-3.0f, 5.5f, 999.0f};
    ASSERT_EQ(PLIV_LimitCoordToVolume(ijk, ds, 1, &cl), 1);
    EXPECT_FLOAT_EQ(ijk[0], 0.0f);
    EXPECT_FLOAT_EQ(ijk[1], 5.5f);
    EXPECT_FLOAT_EQ(ijk[2], 39.0f);
    EXPECT_EQ(PLIV_LimitCoordToVolume(ijk, ds, 4, &cl), 0);
    THD_free_dataset(ds);
  }
}

}  // namespace

namespace {

// Edges of a bright cube: non-zero only near its faces, the same for a
// float brick of factor 2 on half the values (the input left unchanged),
// and a written "DoRezUva" output in the working directory.
TEST(SkullStrip, EdgeVolumeOfACube) {
  constexpr int kN = 24;
  std::vector<float> vals(kN * kN * kN, 0.0f);
  for (int k = 8; k < 16; ++k)
    for (int j = 8; j < 16; ++j)
      for (int i = 8; i < 16; ++i) vals[i + kN * (j + kN * k)] = 100.0f;
  THD_3DIM_DATASET *ds = volume(kN, kN, kN, 1.0f, THD_ivec3{{0, 3, 4}}, THD_fvec3{{0, 0, 0}}, vals);
  std::vector<float> e1(vals.size()), e2(vals.size());
  ASSERT_EQ(PLIV_3dedge3(ds, e1.data(), nullptr), 1);
  long n_edge = 0;
  for (int k = 0, v = 0; k < kN; ++k)
    for (int j = 0; j < kN; ++j)
      for (int i = 0; i < kN; ++i, ++v) {
        if (e1[v] == 0.0f) continue;
        ++n_edge;
        const int dmin = std::min(
            {std::abs(i - 7), std::abs(i - 16), std::abs(j - 7), std::abs(j - 16), std::abs(k - 7), std::abs(k - 16)});
        EXPECT_LE(dmin, 2) << i << " " << j << " " << k;
      }
  EXPECT_GT(n_edge, 6 * 8 * 8 / 2);
  // Half the values with factor 2: the same edges; the brick is untouched.
  auto *raw = static_cast<float *>(DSET_ARRAY(ds, 0));
  for (float &x : vals) x *= 0.5f;
  std::copy(vals.begin(), vals.end(), raw);
  EDIT_dset_items(ds, EKV_brick_fac_one + 0, 2.0, EKV_none);
  ASSERT_EQ(PLIV_3dedge3(ds, e2.data(), nullptr), 1);
  for (size_t v = 0; v < vals.size(); ++v) {
    EXPECT_NEAR(e2[v], e1[v], 1e-3f * (1 + e1[v]));
    EXPECT_EQ(raw[v], vals[v]);
  }
  ornu_test::TempDir dir("edges");
  ASSERT_TRUE(dir.ok());
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  THD_3DIM_DATASET *out = nullptr;
  EXPECT_EQ(PLIV_3dedge3(ds, e2.data(), &out), 1);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(access("DoRezUva+orig.HEAD", F_OK), 0);
  EXPECT_EQ(DSET_BRICK_TYPE(out, 0), MRI_float);
  THD_free_dataset(out);
  ASSERT_EQ(chdir(old), 0);
  THD_free_dataset(ds);
}

}  // namespace
