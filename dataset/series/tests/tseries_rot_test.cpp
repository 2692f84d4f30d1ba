// Axis codes, rotation commands and 3x3 matrix fits.
#include <gtest/gtest.h>

#include <cmath>

#include "dataset/series/matrix33.h"
#include "dataset/series/rotation_angles.h"
#include "dataset/tests/tseries_util.h"

using namespace tseries_test;

namespace {
// The codes are stored unchecked, which lets the tests plant values outside 0 to 5, such as 6, 7
// and -1.
void set_orient(THD_3DIM_DATASET *ds, int x, int y, int z) {
  ds->daxes->xxorient = x;
  ds->daxes->yyorient = y;
  ds->daxes->zzorient = z;
}
}  // namespace

TEST(TseriesRot, AxisCodesHandednessAndCommands) {
  DsetPtr ds(make_dataset(2, 2, 2, 1, MRI_float));
  // These codes make x run from R, y from A and z from I, so those letters give 1, 2 and 3 and
  // their opposites the negatives. Lower case counts too, a letter that names no direction gives
  // -99, and a null dataset uses this same order.
  set_orient(ds.get(), 0, 3, 4);
  const char letters[] = "RrLAPISQ";
  const int want[] = {1, 1, -1, 2, -2, 3, -3, -99};
  for (int k = 0; k < 8; k++) {
    EXPECT_EQ(THD_axcode(ds.get(), letters[k]), want[k]) << letters[k];
    EXPECT_EQ(THD_axcode(nullptr, letters[k]), want[k]) << letters[k];
  }
  EXPECT_EQ(THD_handedness(ds.get()), 1);
  // Reversing two axes, x and y, keeps the handedness. Reversing only x, as in the next case,
  // flips it.
  set_orient(ds.get(), 1, 2, 4);
  EXPECT_EQ(THD_handedness(ds.get()), 1);
  set_orient(ds.get(), 0, 2, 4);
  EXPECT_EQ(THD_handedness(ds.get()), -1);
  // Code 6 is out of range and is expected to give -1 here without stopping the program.
  set_orient(ds.get(), 0, 3, 6);
  EXPECT_EQ(THD_handedness(ds.get()), -1);
  EXPECT_EQ(THD_handedness(nullptr), 1);

  set_orient(ds.get(), 0, 3, 4);
  daffine3 r = THD_rotcom_to_matvec(ds.get(), "-rotate 30z");
  // A positive angle turns x towards y, so the upper left block is (c, -s; s, c).
  const double c = std::cos(30 * M_PI / 180), s = std::sin(30 * M_PI / 180);
  EXPECT_NEAR(r.mm.m[0][0], c, 1e-12);
  EXPECT_NEAR(r.mm.m[0][1], -s, 1e-12);
  EXPECT_NEAR(r.mm.m[1][0], s, 1e-12);
  // A shift made before the rotation is itself rotated: 10R is (-10, 0, 0), and a quarter turn
  // about z takes it to (0, -10, 0).
  daffine3 b = THD_rotcom_to_matvec(ds.get(), "-rotate 90I 0A 0S -bshift 10R 0A 0I");
  EXPECT_NEAR(b.vv.xyz[0], 0.0, 1e-9);
  EXPECT_NEAR(b.vv.xyz[1], -10.0, 1e-9);
  // A shift made after the rotation is added as it stands, so -10 stays on x.
  daffine3 a = THD_rotcom_to_matvec(ds.get(), "-rotate 90I 0A 0S -ashift 10R 0A 0I");
  EXPECT_NEAR(a.vv.xyz[0], -10.0, 1e-9);
  daffine3 none = THD_rotcom_to_matvec(ds.get(), "-rotate");
  EXPECT_EQ(none.mm.m[0][0], 1.0);

  // A direction the axes do not span is an error, not a zero matrix.
  set_orient(ds.get(), 0, 1, 4);
  daffine3 bad = THD_rotcom_to_matvec(ds.get(), "-rotate 20A 0x 0y");
  EXPECT_EQ(bad.mm.m[0][0], 1.0);
  EXPECT_EQ(bad.mm.m[1][1], 1.0);
  EXPECT_EQ(bad.mm.m[2][2], 1.0);
  float th;
  // The 7 shows whether ax was written. The refused call leaves it alone, while an angle of 0
  // succeeds even for the letter q and sets ax to 0.
  int ax = 7;
  EXPECT_EQ(mangle_angle(ds.get(), 10.0f, 'r', &th, &ax), -1);
  EXPECT_EQ(ax, 7);
  EXPECT_EQ(mangle_angle(ds.get(), 0.0f, 'q', &th, &ax), 0);
  EXPECT_EQ(ax, 0);
}

// Points are moved by a known rotation and the shift (1.5, 3, 4.5), and the fits must give both
// back from the point pairs alone. The six points do not lie in one plane, which the affine fit
// needs to fix all nine matrix entries.
TEST(TseriesRot, Mat33FitsRecoverKnownMaps) {
  const double t = 30 * M_PI / 180;
  dmat3x3 R = mat33_from_rotations(2, t, 0, 0.0, 1, 0.0);
  std::vector<dvec3> x, y;
  const double pts[6][3] = {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}, {1, 1, 1}, {-2, 1, 0.5}, {0.3, -1, 2}};
  for (auto &p : pts) {
    dvec3 v{{p[0], p[1], p[2]}};
    dvec3 w = mat33_vec(R, v);
    for (int k = 0; k < 3; k++) w.xyz[k] += (k + 1) * 1.5;
    x.push_back(v);
    y.push_back(w);
  }
  daffine3 f = lsq_rigid_fit(6, x.data(), y.data(), nullptr);
  for (int i = 0; i < 3; i++) {
    EXPECT_NEAR(f.vv.xyz[i], (i + 1) * 1.5, 1e-6);
    for (int j = 0; j < 3; j++) EXPECT_NEAR(f.mm.m[i][j], R.m[i][j], 1e-6);
  }
  daffine3 af = lsq_affine_fit(6, x.data(), y.data());
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) EXPECT_NEAR(af.mm.m[i][j], R.m[i][j], 1e-6);
  // Two pairs do not fix a rotation. The failure shows as a zero matrix, which no rotation can be,
  // so callers can test for it.
  EXPECT_EQ(lsq_rigid_fit(2, x.data(), y.data(), nullptr).mm.m[0][0], 0.0);
  // A half turn about z is found as it is; mirrored points still give a
  // proper rotation.
  std::vector<dvec3> half, mirror;
  for (const dvec3 &v : x) {
    half.push_back(dvec3{{-v.xyz[0], -v.xyz[1], v.xyz[2]}});
    mirror.push_back(dvec3{{v.xyz[0], v.xyz[1], -v.xyz[2]}});
  }
  daffine3 h = lsq_rigid_fit(6, x.data(), half.data(), nullptr);
  const double want[3] = {-1, -1, 1};
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) EXPECT_NEAR(h.mm.m[i][j], i == j ? want[i] : 0.0, 1e-6) << i << j;
  // The mirror map has determinant -1. The fit must still return determinant +1, the best rotation
  // and not the reflection that would match exactly.
  EXPECT_NEAR(mat33_det(lsq_rigid_fit(6, x.data(), mirror.data(), nullptr).mm), 1.0, 1e-9);
  dmat3x3 d{};
  d.m[0][0] = 2, d.m[1][1] = 3, d.m[2][2] = 4;
  // A positive diagonal matrix only stretches, so the orthogonal matrix nearest to diag(2, 3, 4)
  // is the identity.
  dmat3x3 no = mat33_nearest_orthogonal(d);
  for (int i = 0; i < 3; i++) EXPECT_NEAR(no.m[i][i], 1.0, 1e-9);
  // The power applies to the product of the matrix with its transpose: the last entry is 4 * 4 =
  // 16, and 16^0.5 = 4.
  dmat3x3 g = mat33_gram_power(d, 0.5);
  EXPECT_NEAR(g.m[2][2], 4.0, 1e-9);
  // The result is compared with R transposed (j, i), so this function returns the inverse rotation
  // and not R itself.
  dmat3x3 rt = mat33_orthogonal_by_power(R);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) EXPECT_NEAR(rt.m[i][j], R.m[j][i], 1e-9);
}

// An orientation code outside 0-5 stops the program as an internal error,
// naming the axis and no routine.
TEST(TseriesRotDeathTest, IllegalOrientationCodeStops) {
  DsetPtr ds(make_dataset(2, 2, 2, 1, MRI_float));
  // One code is above the range and the other below it, and the two calls cover the double and the
  // float version.
  set_orient(ds.get(), 0, 3, 7);
  EXPECT_EXIT(THD_axes_to_dicom_dmat(ds.get()), ::testing::ExitedWithCode(1), "FATAL ERROR: illegal zxorient code");
  set_orient(ds.get(), 0, -1, 4);
  EXPECT_EXIT(THD_axes_to_dicom_fmat(ds.get()), ::testing::ExitedWithCode(1), "FATAL ERROR: illegal yyorient code");
}
