// The one-grid test of the programs' input checks, at the edges of its
// tolerances: origins 0.01 mm, spacings 0.001 mm, and each voxel step of
// the real (possibly oblique) matrix 0.001 mm in every coordinate.
#include "dataset/grid_match.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "dataset/orientation.h"
#include "dsrec_test_util.h"

namespace {

using dsrec_test::DsetFree;
using Dset = std::unique_ptr<THD_3DIM_DATASET, DsetFree>;

// 6x5x4 voxels of 2 mm, LPI, first voxel at DICOM (5, 4, -3).
Dset lpi_grid() {
  Dset d(dsrec_test::make_dataset(6, 5, 4, 1, MRI_float, false));
  THD_fvec3 del{{-2.0f, -2.0f, 2.0f}}, org{{5.0f, 4.0f, -3.0f}};
  THD_ivec3 ori{{ORI_L2R_TYPE, ORI_P2A_TYPE, ORI_I2S_TYPE}};
  EXPECT_EQ(EDIT_dset_items(d.get(), EKV_xyzdel, del, EKV_xyzorg, org, EKV_xyzorient, ori, EKV_none), 0);
  return d;
}

// Gives d a real matrix: its own axes' matrix turned by deg degrees about
// the DICOM z axis through the first voxel (the codes stay those of d).
void turn(THD_3DIM_DATASET *d, double deg) {
  THD_DATAXES own = *d->daxes;
  THD_daxes_set_ijk_to_dicom(&own);
  mat44 M = own.ijk_to_dicom;
  const double c = std::cos(deg * M_PI / 180.0), s = std::sin(deg * M_PI / 180.0);
  for (int col = 0; col < 3; col++) {
    const double x = M.m[0][col], y = M.m[1][col];
    M.m[0][col] = float(c * x - s * y);
    M.m[1][col] = float(s * x + c * y);
  }
  d->daxes->ijk_to_dicom_real = M;
}

TEST(GridMatch, TolerancesOfOriginSpacingAndAxisDirection) {
  struct Case {
    const char *what;
    std::function<void(THD_3DIM_DATASET *)> change;
    bool same;
  };
  const Case cases[] = {
      {"the same grid", [](THD_3DIM_DATASET *) {}, true},
      {"origin 0.005 mm off", [](THD_3DIM_DATASET *d) { d->daxes->xxorg += 0.005f; }, true},
      {"origin 0.02 mm off", [](THD_3DIM_DATASET *d) { d->daxes->zzorg += 0.02f; }, false},
      {"origin 0.02 mm off along y", [](THD_3DIM_DATASET *d) { d->daxes->yyorg -= 0.02f; }, false},
      {"moved one voxel along i", [](THD_3DIM_DATASET *d) { d->daxes->xxorg += d->daxes->xxdel; }, false},
      {"moved one voxel along j", [](THD_3DIM_DATASET *d) { d->daxes->yyorg += d->daxes->yydel; }, false},
      {"moved one voxel along k", [](THD_3DIM_DATASET *d) { d->daxes->zzorg += d->daxes->zzdel; }, false},
      {"spacing 0.0005 mm off", [](THD_3DIM_DATASET *d) { d->daxes->yydel -= 0.0005f; }, true},
      {"spacing 0.002 mm off", [](THD_3DIM_DATASET *d) { d->daxes->yydel -= 0.002f; }, false},
      {"real matrix equal to the axes' own", [](THD_3DIM_DATASET *d) { turn(d, 0.0); }, true},
      {"turned 0.01 degrees (steps 0.0003 mm apart)", [](THD_3DIM_DATASET *d) { turn(d, 0.01); }, true},
      {"turned 0.1 degrees (steps 0.003 mm apart)", [](THD_3DIM_DATASET *d) { turn(d, 0.1); }, false},
      {"turned 10 degrees, codes unchanged", [](THD_3DIM_DATASET *d) { turn(d, 10.0); }, false},
      {"one more voxel along k", [](THD_3DIM_DATASET *d) { d->daxes->nzz += 1; }, false},
  };
  for (const Case &c : cases) {
    Dset a = lpi_grid(), b = lpi_grid();
    c.change(b.get());
    EXPECT_EQ(THD_same_grid(a.get(), b.get()), c.same) << c.what;
    EXPECT_EQ(THD_same_grid(b.get(), a.get()), c.same) << c.what << " (other order)";
    EXPECT_EQ(THD_grid_difference(a.get(), b.get()).empty(), c.same) << c.what;
  }
}

TEST(GridMatch, TurnedAxesAreNamedWithBothGridsSteps) {
  Dset a = lpi_grid(), b = lpi_grid();
  turn(b.get(), 90.0 / 9.0);
  // i steps 2 mm to the right (RAS+ x) in a, turned 10 degrees towards
  // anterior in b; k is untouched, so it is not named.
  EXPECT_EQ(THD_grid_difference(a.get(), b.get()),
            "axes turned 10 degrees: i (2,0,0) vs (1.96962,0.347296,0), j (0,2,0) vs (-0.347296,1.96962,0) mm per "
            "voxel, NIfTI RAS+");
}

TEST(GridMatch, MissingOrInvalidGridsNeverMatch) {
  Dset a = lpi_grid();
  EXPECT_FALSE(THD_same_grid(a.get(), nullptr));
  EXPECT_FALSE(THD_same_grid(nullptr, a.get()));
  EXPECT_EQ(THD_grid_difference(a.get(), nullptr), "no grid");
  Dset b = lpi_grid();
  b->daxes->kind = 0;
  EXPECT_FALSE(THD_same_grid(a.get(), b.get()));
  EXPECT_EQ(THD_grid_difference(a.get(), b.get()), "no grid");
}

}  // namespace

namespace {

// A series dataset of 4 time points at step in the given units (0: no time axis).
Dset series_at(double step, int units) {
  Dset d(dsrec_test::make_dataset(2, 2, 1, 4, MRI_float, false));
  if (step > 0.0) {
    EXPECT_EQ(EDIT_dset_items(d.get(), EKV_ntt, 4, EKV_ttdel, step, EKV_tunits, units, EKV_none), 0);
  }
  return d;
}

TEST(GridMatch, TimeStepsInSecondsAndMilliseconds) {
  Dset s2 = series_at(2.0, UNITS_SEC_TYPE), ms2000 = series_at(2000.0, UNITS_MSEC_TYPE),
       ms500 = series_at(500.0, UNITS_MSEC_TYPE), none = series_at(0.0, UNITS_SEC_TYPE);
  EXPECT_EQ(THD_time_step_difference(s2.get(), ms2000.get()), "");
  EXPECT_EQ(THD_time_step_difference(s2.get(), ms500.get()), "2 s vs 0.5 s");
  EXPECT_EQ(THD_time_step_difference(ms500.get(), ms2000.get()), "0.5 s vs 2 s");
  EXPECT_EQ(THD_time_step_difference(s2.get(), none.get()), "");
}

}  // namespace
