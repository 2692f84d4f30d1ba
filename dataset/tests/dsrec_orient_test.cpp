// Grid axes, orientation codes and index-to-DICOM matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "dataset/dataset.h"

namespace {

// Builds a record with everything else zeroed. The kind must be set, because THD_daxes_fill_bounds
// ignores a record of another kind.
THD_DATAXES make_axes(int nx, int ny, int nz, int ox, int oy, int oz, float dx, float dy, float dz,
                      float x0, float y0, float z0) {
  THD_DATAXES ax{};
  ax.kind = DATAXES_TYPE;
  ax.nxx = nx; ax.nyy = ny; ax.nzz = nz;
  ax.xxorient = ox; ax.yyorient = oy; ax.zzorient = oz;
  ax.xxdel = dx; ax.yydel = dy; ax.zzdel = dz;
  ax.xxorg = x0; ax.yyorg = y0; ax.zzorg = z0;
  return ax;
}

mat33 diag33(float a, float b, float c) {
  mat33 m{};
  m.m[0][0] = a; m.m[1][1] = b; m.m[2][2] = c;
  return m;
}

// Turns three orientation codes into letters for readable failures. Each code indexes ORIENT_first
// directly, so it must be a valid code.
std::string codes_str(THD_ivec3 c) {
  std::string s;
  for (int a = 0; a < 3; a++) s += ORIENT_first[c.ijk[a]];
  return s;
}

}  // namespace

TEST(DsrecOrient, ToDicommPermutation) {
  THD_DATAXES ax = make_axes(2, 2, 2, 1, 2, 5, 1, 1, 1, 0, 0, 0);
  THD_daxes_fill_to_dicomm(&ax);
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) EXPECT_EQ(ax.to_dicomm.m[r][c], r == c ? 1.0f : 0.0f);
  // Columns are grid axes and rows are DICOM directions, with the row given by code / 2: codes 4,
  // 0, 2 put ones in rows 2, 0, 1. The sign is not recorded here, since codes 0 and 1 both give
  // +1.
  ax = make_axes(2, 2, 2, 4, 0, 2, 1, 1, 1, 0, 0, 0);
  THD_daxes_fill_to_dicomm(&ax);
  EXPECT_EQ(ax.to_dicomm.m[2][0], 1.0f);
  EXPECT_EQ(ax.to_dicomm.m[0][1], 1.0f);
  EXPECT_EQ(ax.to_dicomm.m[1][2], 1.0f);
  EXPECT_EQ(ax.to_dicomm.m[0][0], 0.0f);
}

TEST(DsrecOrient, BoundsSwapForNegativeSpacing) {
  THD_DATAXES ax = make_axes(5, 1, 1, 0, 3, 4, -2, 1, 1, 10, 0, 0);
  THD_daxes_fill_bounds(&ax);
  // Five voxels from 10 in steps of -2 end at 10 + 4*(-2) = 2. The far end is the lower one, so
  // the ends are swapped to keep min below max.
  EXPECT_FLOAT_EQ(ax.xxmin, 2.0f);
  EXPECT_FLOAT_EQ(ax.xxmax, 10.0f);
  ax.kind = 0;  // wrong kind: untouched
  ax.xxmin = -99;
  THD_daxes_fill_bounds(&ax);
  EXPECT_EQ(ax.xxmin, -99);
}

TEST(DsrecOrient, AxisDirectionAndLetters) {
  THD_DATAXES lpi = make_axes(2, 2, 2, 1, 2, 4, 1, 1, 1, 0, 0, 0);
  // The answer is the axis number counted from 1, negative when the axis runs the opposite way:
  // code 0 opposes axis code 1, giving -1, and code 5 opposes code 4, giving -3. Counting from 1
  // leaves 0 free to mean failure.
  EXPECT_EQ(THD_get_axis_direction(&lpi, 0), -1);
  EXPECT_EQ(THD_get_axis_direction(&lpi, 1), 1);
  EXPECT_EQ(THD_get_axis_direction(&lpi, 2), 2);
  EXPECT_EQ(THD_get_axis_direction(&lpi, 5), -3);
  EXPECT_EQ(THD_get_axis_direction(nullptr, 0), 0);
  // Six letters plus the terminator. Each axis adds the letter it starts from and then its
  // opposite.
  char s6[7];
  THD_DATAXES rai = make_axes(2, 2, 2, 0, 3, 4, 1, 1, 1, 0, 0, 0);
  EXPECT_EQ(THD_fill_orient_str_6(&rai, s6), 0);
  EXPECT_STREQ(s6, "RLAPIS");
  THD_fill_orient_str_6(&lpi, s6);
  EXPECT_STREQ(s6, "LRPAIS");
  char s3[4];
  THD_fill_orient_str_3(&lpi, s3);
  EXPECT_STREQ(s3, "LPI");
  EXPECT_EQ(THD_fill_orient_str_3(nullptr, s3), 1);
  int ori[3];
  EXPECT_EQ(THD_fill_orient_int_3_rlpais(&lpi, ori), 0);
  EXPECT_EQ(ori[0], 1);
  EXPECT_EQ(ori[2], 4);
}

TEST(DsrecOrient, MatrixToOrientCodes) {
  EXPECT_EQ(codes_str(THD_mat44_to_orient_codes(diag33(2, 2, 3))), "RAI");
  EXPECT_EQ(codes_str(THD_mat44_to_orient_codes(diag33(-2, -2, 3))), "LPI");
  // A zero matrix points nowhere, so the codes fall back to RAI.
  EXPECT_EQ(codes_str(THD_mat44_to_orient_codes(mat33{})), "RAI");
  mat33 p{};
  p.m[2][0] = 1; p.m[0][1] = 1; p.m[1][2] = 1;  // columns (0,0,1), (1,0,0), (0,1,0)
  EXPECT_EQ(codes_str(THD_mat44_to_orient_codes(p)), "IRA");
  // A tilt of 10 degrees leaves each column closest to its own axis (cos 0.98 against sin 0.17),
  // so the codes do not change.
  mat33 r = mat33_rotation_from_axis(10.0f * 3.14159265f / 180.0f, 0, 0, 1);
  EXPECT_EQ(codes_str(THD_mat44_to_orient_codes(r)), "RAI");
}

TEST(DsrecOrient, IjkToDicomRoundTrip) {
  THD_DATAXES ax = make_axes(2, 2, 2, 1, 2, 4, -1, -1, 1, 10, 20, -30);
  ASSERT_EQ(THD_daxes_set_ijk_to_dicom(&ax), 0);
  // The diagonal holds the signed spacings and the last column the origin, so direction comes from
  // the sign of the spacing.
  EXPECT_FLOAT_EQ(ax.ijk_to_dicom.m[0][0], -1);
  EXPECT_FLOAT_EQ(ax.ijk_to_dicom.m[1][1], -1);
  EXPECT_FLOAT_EQ(ax.ijk_to_dicom.m[2][2], 1);
  EXPECT_FLOAT_EQ(ax.ijk_to_dicom.m[0][3], 10);
  EXPECT_FLOAT_EQ(ax.ijk_to_dicom.m[1][3], 20);
  EXPECT_FLOAT_EQ(ax.ijk_to_dicom.m[2][3], -30);
  // Two voxels from 10 in steps of -1 cover 10 and 9. The DICOM bounds are stored low to high
  // whatever the direction of travel.
  EXPECT_FLOAT_EQ(ax.dicom_xxmin, 9); EXPECT_FLOAT_EQ(ax.dicom_xxmax, 10);
  EXPECT_FLOAT_EQ(ax.dicom_yymin, 19); EXPECT_FLOAT_EQ(ax.dicom_yymax, 20);
  EXPECT_FLOAT_EQ(ax.dicom_zzmin, -30); EXPECT_FLOAT_EQ(ax.dicom_zzmax, -29);

  THD_DATAXES bx = ax;
  // Orientation, origin and spacing are wiped so that the values checked below can only have come
  // from the matrix.
  bx.xxorient = bx.yyorient = bx.zzorient = 0;
  bx.xxorg = bx.yyorg = bx.zzorg = 0;
  bx.xxdel = bx.yydel = bx.zzdel = 0;
  ASSERT_EQ(THD_daxes_from_ijk_mat44(&bx), 0);
  EXPECT_EQ(bx.xxorient, 1); EXPECT_EQ(bx.yyorient, 2); EXPECT_EQ(bx.zzorient, 4);
  EXPECT_FLOAT_EQ(bx.xxdel, -1); EXPECT_FLOAT_EQ(bx.yydel, -1); EXPECT_FLOAT_EQ(bx.zzdel, 1);
  EXPECT_FLOAT_EQ(bx.xxorg, 10); EXPECT_FLOAT_EQ(bx.yyorg, 20); EXPECT_FLOAT_EQ(bx.zzorg, -30);
  // On this path to_dicomm carries signs, unlike the plain permutation made by
  // THD_daxes_fill_to_dicomm.
  EXPECT_NEAR(bx.to_dicomm.m[0][0], -1, 1e-6);
  EXPECT_NEAR(bx.to_dicomm.m[1][1], -1, 1e-6);
  EXPECT_NEAR(bx.to_dicomm.m[2][2], 1, 1e-6);

  THD_DATAXES cx = ax;
  // A grid with an empty dimension is refused with -1 before any field changes, so the orientation
  // set here must survive.
  cx.nzz = 0;
  cx.xxorient = 3;
  EXPECT_EQ(THD_daxes_from_ijk_mat44(&cx), -1);
  EXPECT_EQ(cx.xxorient, 3);
}

TEST(DsrecOrient, RegridKeepsCentre) {
  THD_DATAXES ax = make_axes(10, 10, 10, 0, 3, 4, 1, 1, 1, 0, 0, 0);
  THD_daxes_set_ijk_to_dicom(&ax);
  int nx, ny, nz;
  mat44 m = THD_mat44_regrid(ax.ijk_to_dicom, 10, 10, 10, 2, 2, 2, &nx, &ny, &nz);
  EXPECT_EQ(nx, 5); EXPECT_EQ(ny, 5); EXPECT_EQ(nz, 5);
  EXPECT_FLOAT_EQ(m.m[0][0], 2);
  // centre 4.5 old voxels = 2 new voxels from voxel 0
  EXPECT_FLOAT_EQ(m.m[0][3] + 2 * m.m[0][0], 4.5f);
  // 5 voxels at 2 mm -> 2.5: ties to even -> 2
  m = THD_mat44_regrid(ax.ijk_to_dicom, 5, 5, 5, 2, 2, 2, &nx, &ny, &nz);
  EXPECT_EQ(nx, 2);
  int untouched = -7;
  m = THD_mat44_regrid(mat44{}, 5, 5, 5, 2, 2, 2, &untouched, &ny, &nz);
  // When the input matrix is unusable, the voxel count is not written and the result is zero. A
  // zero in m[3][3] is how a caller can tell, as a valid affine matrix has 1 there.
  EXPECT_EQ(untouched, -7);
  EXPECT_EQ(m.m[3][3], 0.0f);
}

TEST(DsrecOrient, SmallMatrixHelpers) {
  THD_DATAXES ax = make_axes(3, 3, 3, 0, 3, 4, 1, 2, 3, 0, 0, 0);
  THD_daxes_set_ijk_to_dicom(&ax);
  EXPECT_NEAR(mat44_angle_between(ax.ijk_to_dicom, ax.ijk_to_dicom), 0.0f, 1e-3);
  mat44 left = ax.ijk_to_dicom;
  // Flipping one axis changes handedness, which no rotation can undo, so the result is pi, the
  // largest possible angle.
  left.m[0][0] = -left.m[0][0];
  EXPECT_FLOAT_EQ(mat44_angle_between(ax.ijk_to_dicom, left), 3.1415927f);
  mat33 r = mat33_rotation_from_axis(3.14159265f / 2, 0, 0, 1);
  EXPECT_NEAR(r.m[0][0], 0, 1e-6);
  EXPECT_NEAR(r.m[1][0], 1, 1e-6);  // (1,0,0) -> (0,1,0)
  mat44 b = ax.ijk_to_dicom;
  // The bottom row is spoiled on purpose. A full 4x4 product would carry 5 and 7 through, but
  // mat44_multiply treats both inputs as affine and writes 0, 0, 0, 1.
  b.m[3][0] = 5;
  b.m[3][3] = 7;
  mat44 p = mat44_multiply(ax.ijk_to_dicom, b);
  EXPECT_EQ(p.m[3][0], 0);
  EXPECT_EQ(p.m[3][3], 1);
  mat44 z{};
  // A zero matrix has no polar factor, so the identity is returned instead.
  mat44 o = mat44_nearest_orthogonal(z);
  EXPECT_EQ(o.m[0][0], 1);
  EXPECT_EQ(o.m[1][1], 1);
  // The polar factor R of A = R P: orthogonal, with R' A symmetric (P).
  mat44 a{};
  const float av[3][3] = {{2, 1, 0}, {0, 1, 0.5f}, {0.2f, 0, 3}};
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) a.m[r][c] = av[r][c];
  a.m[0][3] = 7;
  a.m[3][3] = 1;
  const mat44 q = mat44_nearest_orthogonal(a);
  EXPECT_EQ(q.m[0][3], 0.0f);
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) {
      // For one entry, qq sums Q'Q, which must be the identity, while qa and qa_t are the mirrored
      // entries of Q'A, which must agree. Doubles keep the sums' own rounding well below the 1e-5
      // tolerance.
      double qq = 0, qa = 0, qa_t = 0;
      for (int k = 0; k < 3; k++) {
        qq += double(q.m[k][r]) * q.m[k][c];
        qa += double(q.m[k][r]) * a.m[k][c];
        qa_t += double(q.m[k][c]) * a.m[k][r];
      }
      EXPECT_NEAR(qq, r == c ? 1.0 : 0.0, 1e-5) << r << c;
      EXPECT_NEAR(qa, qa_t, 1e-5) << r << c;
    }
}
