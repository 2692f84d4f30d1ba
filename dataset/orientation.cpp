// Orientation codes, grid bounds and index-to-DICOM matrices.
#include "dataset/orientation.h"

#include <cmath>

#include "dataset/series/matrix33.h"

// Codes come in pairs, 0/1, 2/3 and 4/5, one pair per anatomical axis. Code ^ 1 therefore gives
// the opposite side and code / 2 the axis, and several routines below rely on that order.
const char ORIENT_first[7] = "RLPAIS";

bool THD_orient_codes_distinct(THD_ivec3 codes) {
  // The range test has to come before the division: -1 / 2 truncates to 0 and would pass as the
  // R-L axis.
  for (int a = 0; a < 3; a++)
    if (codes.ijk[a] < 0 || codes.ijk[a] > 5) return false;
  // {0, 3, 4} gives axes 0, 1, 2 and passes; {0, 1, 4} gives 0, 0, 2 and fails because R-L occurs
  // twice.
  const int d0 = codes.ijk[0] / 2, d1 = codes.ijk[1] / 2, d2 = codes.ijk[2] / 2;
  return d0 != d1 && d0 != d2 && d1 != d2;
}

static bool axes_ok(const THD_DATAXES *ax) { return ax != nullptr && ax->kind == DATAXES_TYPE; }

void THD_daxes_fill_bounds(THD_DATAXES *ax) {
  if (!axes_ok(ax)) return;
  // The bounds are voxel centres, so n points span n - 1 steps. A negative spacing puts the last
  // centre below the origin, hence the swap: n = 64, org = 94.5, del = -3 ends at -94.5 and yields
  // the range -94.5 to 94.5.
  auto fill = [](int n, float org, float del, float &mn, float &mx) {
    mn = org;
    mx = org + (float)(n - 1) * del;
    if (mn > mx) {
      float t = mn;
      mn = mx;
      mx = t;
    }
  };
  fill(ax->nxx, ax->xxorg, ax->xxdel, ax->xxmin, ax->xxmax);
  fill(ax->nyy, ax->yyorg, ax->yydel, ax->yymin, ax->yymax);
  fill(ax->nzz, ax->zzorg, ax->zzdel, ax->zzmin, ax->zzmax);
}

// Gives the row of a DICOM-order vector that a code belongs to. Codes outside 0-5, such as
// ORI_GEN_TYPE, give -1.
static int dicom_axis_of(int code) {
  switch (code) {
    case 0: case 1: return 0;
    case 2: case 3: return 1;
    case 4: case 5: return 2;
    default: return -1;
  }
}

void THD_daxes_fill_to_dicomm(THD_DATAXES *ax) {
  if (!axes_ok(ax)) return;
  // Old entries are cleared first, as the record may hold a matrix built from other codes.
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) ax->to_dicomm.m[r][c] = 0.0f;
  const int codes[3] = {ax->xxorient, ax->yyorient, ax->zzorient};
  for (int a = 0; a < 3; a++) {
    int d = dicom_axis_of(codes[a]);
    // Codes {4, 0, 2} set [2][0], [0][1] and [1][2]. An axis with an unknown code keeps a zero
    // column.
    if (d >= 0) ax->to_dicomm.m[d][a] = 1.0f;
  }
}

int THD_get_axis_direction(const THD_DATAXES *ax, int oc) {
  if (ax == nullptr) return 0;
  // Flipping the lowest bit names the other end of the same axis. With xxorient = 1, asking for
  // code 0 gives opp = 1 and the result -1. Results count from 1 so that the sign can carry the
  // sense.
  int opp = oc ^ 1;
  if (ax->xxorient == oc) return 1;
  if (ax->xxorient == opp) return -1;
  if (ax->yyorient == oc) return 2;
  if (ax->yyorient == opp) return -2;
  if (ax->zzorient == oc) return 3;
  if (ax->zzorient == opp) return -3;
  return 0;
}

static char orient_letter(int c) { return (c >= 0 && c <= 5) ? ORIENT_first[c] : '?'; }

// str needs room for 4 characters. An axis whose code is outside 0-5 shows as '?'.
int THD_fill_orient_str_3(const THD_DATAXES *ax, char *str) {
  if (ax == nullptr || str == nullptr) return 1;
  str[0] = orient_letter(ax->xxorient);
  str[1] = orient_letter(ax->yyorient);
  str[2] = orient_letter(ax->zzorient);
  str[3] = '\0';
  return 0;
}

// str needs room for 7 characters; an unknown code fills both of its places with '?'.
int THD_fill_orient_str_6(const THD_DATAXES *ax, char *str) {
  if (ax == nullptr || str == nullptr) return 1;
  const int codes[3] = {ax->xxorient, ax->yyorient, ax->zzorient};
  for (int a = 0; a < 3; a++) {
    str[2 * a] = orient_letter(codes[a]);
    str[2 * a + 1] = (codes[a] >= 0 && codes[a] <= 5) ? orient_letter(codes[a] ^ 1) : '?';
  }
  str[6] = '\0';
  return 0;
}

int THD_fill_orient_int_3_rlpais(const THD_DATAXES *ax, int *ori) {
  if (ax == nullptr || ori == nullptr) return 1;
  // The codes are copied as stored, without a range check, so a caller that indexes a table with
  // them must check them first.
  ori[0] = ax->xxorient;
  ori[1] = ax->yyorient;
  ori[2] = ax->zzorient;
  return 0;
}

// ---------------------------------------------------------------- matrices
static double det3(const double q[3][3]) {
  // Cofactor expansion along the first row.
  return q[0][0] * (q[1][1] * q[2][2] - q[1][2] * q[2][1]) -
         q[0][1] * (q[1][0] * q[2][2] - q[1][2] * q[2][0]) +
         q[0][2] * (q[1][0] * q[2][1] - q[1][1] * q[2][0]);
}

// Turns the columns into unit vectors, removes their mutual overlap, then searches the signed axis
// permutations for the one that fits best. Column lengths (voxel sizes) thus have no influence on
// the codes.
THD_ivec3 THD_mat44_to_orient_codes(mat33 R) {
  THD_ivec3 out{{0, 3, 4}};
  double xi = R.m[0][0], yi = R.m[1][0], zi = R.m[2][0];
  double xj = R.m[0][1], yj = R.m[1][1], zj = R.m[2][1];
  double xk = R.m[0][2], yk = R.m[1][2], zk = R.m[2][2];

  double val = std::sqrt(xi * xi + yi * yi + zi * zi);
  if (val == 0.0) {
    // A zero column has no direction, so a default axis replaces it: x here, y for the second
    // column.
    xi = 1; yi = 0; zi = 0;
  } else {
    xi /= val; yi /= val; zi /= val;
  }
  val = std::sqrt(xj * xj + yj * yj + zj * zj);
  if (val == 0.0) {
    xj = 0; yj = 1; zj = 0;
  } else {
    xj /= val; yj /= val; zj /= val;
  }
  val = xi * xj + yi * yj + zi * zj;
  // Gram-Schmidt step: the part of j along i is subtracted and j is rescaled. It is skipped when
  // the overlap is within 1e-5. If j was parallel to i nothing remains, and the zero length must
  // not be divided by.
  if (std::fabs(val) > 1.e-5) {
    xj -= val * xi; yj -= val * yi; zj -= val * zi;
    val = std::sqrt(xj * xj + yj * yj + zj * zj);
    if (val != 0.0) {
      xj /= val; yj /= val; zj /= val;
    }
  }
  val = std::sqrt(xk * xk + yk * yk + zk * zk);
  if (val == 0.0) {
    // A missing third column becomes the cross product i x j, which makes the frame right-handed:
    // (1,0,0) and (0,1,0) give (0,0,1).
    xk = yi * zj - zi * yj;
    yk = zi * xj - zj * xi;
    zk = xi * yj - yi * xj;
  } else {
    xk /= val; yk /= val; zk /= val;
  }
  val = xi * xk + yi * yk + zi * zk;
  if (std::fabs(val) > 1.e-5) {
    xk -= val * xi; yk -= val * yi; zk -= val * zi;
    val = std::sqrt(xk * xk + yk * yk + zk * zk);
    if (val != 0.0) {
      xk /= val; yk /= val; zk /= val;
    }
  }
  // k is cleared of its i part above and of its j part here, each time rescaled to unit length.
  val = xj * xk + yj * yk + zj * zk;
  if (std::fabs(val) > 1.e-5) {
    xk -= val * xj; yk -= val * yj; zk -= val * zj;
    val = std::sqrt(xk * xk + yk * yk + zk * zk);
    if (val != 0.0) {
      xk /= val; yk /= val; zk /= val;
    }
  }
  const double Q[3][3] = {{xi, xj, xk}, {yi, yj, yk}, {zi, zj, zk}};
  double detQ = det3(Q);
  // Dependent columns can leave a zero vector behind; no orientation can then be chosen and the
  // RAI default is returned.
  if (detQ == 0.0) return out;

  // The trace of P*Q cannot drop below -3 with unit columns, so the first candidate of the right
  // handedness replaces this start value.
  double vbest = -666.0;
  int ibest = 1, jbest = 2, kbest = 3, pbest = 1, qbest = 1, rbest = 1;
  for (int a = 1; a <= 3; a++) {
    for (int b = 1; b <= 3; b++) {
      if (b == a) continue;
      for (int c = 1; c <= 3; c++) {
        if (c == a || c == b) continue;
        // One nonzero entry per row makes P a signed permutation. The sign loops rewrite the same
        // three cells, so P needs no clearing between them.
        double P[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
        for (int p = -1; p <= 1; p += 2) {
          for (int q = -1; q <= 1; q += 2) {
            for (int r = -1; r <= 1; r += 2) {
              P[0][a - 1] = p;
              P[1][b - 1] = q;
              P[2][c - 1] = r;
              double detP = det3(P);
              // Candidates of the other handedness are dropped. This leaves 24 of the 48 signed
              // permutations.
              if (detP * detQ <= 0.0) continue;
              // trace(P*Q)
              double tr = 0.0;
              for (int d = 0; d < 3; d++)
                for (int e = 0; e < 3; e++) tr += P[d][e] * Q[e][d];
              // The trace equals p*Q[a-1][0] + q*Q[b-1][1] + r*Q[c-1][2], the summed agreement of
              // each index axis with its candidate DICOM axis. On a tie the earlier candidate
              // stays.
              if (tr > vbest) {
                vbest = tr;
                ibest = a; jbest = b; kbest = c;
                pbest = p; qbest = q; rbest = r;
              }
            }
          }
        }
      }
    }
  }
  // Maps a signed DICOM axis number to a code. A code names the side where the axis starts, and
  // DICOM x grows towards the left, so +1 is R (0). The identity matrix gives 1, 2, 3 and hence
  // {0, 3, 4}; a first column (0, -1, 0) gives -2 and code 2 (P).
  auto code_of = [](int s) {
    switch (s) {
      case 1: return 0;
      case -1: return 1;
      case 2: return 3;
      case -2: return 2;
      case 3: return 4;
      default: return 5;  // -3
    }
  };
  out.ijk[0] = code_of(pbest * ibest);
  out.ijk[1] = code_of(qbest * jbest);
  out.ijk[2] = code_of(rbest * kbest);
  return out;
}

static mat44 mat44_identity() {
  mat44 I{};
  for (int i = 0; i < 4; i++) I.m[i][i] = 1.0f;
  return I;
}

static float det33_of44(const mat44 &A) {
  mat33 s;
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) s.m[r][c] = A.m[r][c];
  return nifti_mat33_determ(s);
}

mat44 mat44_nearest_orthogonal(mat44 A) {
  mat44 out = mat44_identity();
  // The fourth column of A is not carried over: the result has zero translation in either case.
  if (det33_of44(A) == 0.0f) return out;
  // The orthogonal matrix nearest to A is U*V' of its SVD A = U*S*V'. mat33_nearest_orthogonal
  // gives V*U' of its argument, so it is handed A', whose SVD is V*S*U'.
  dmat3x3 d;
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) d.m[r][c] = A.m[c][r];
  const dmat3x3 q = mat33_nearest_orthogonal(d);
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) out.m[r][c] = (float)q.m[r][c];
  return out;
}

mat44 mat44_multiply(mat44 A, mat44 B) {
  mat44 P{};
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 4; c++) {
      float s = 0.0f;
      // The sum reads B's bottom row, so B must end in (0,0,0,1) for its translation to combine
      // with A's as A*tB + tA. A's bottom row is not read.
      for (int k = 0; k < 4; k++) s += A.m[r][k] * B.m[k][c];
      P.m[r][c] = s;
    }
  P.m[3][0] = P.m[3][1] = P.m[3][2] = 0.0f;
  P.m[3][3] = 1.0f;
  return P;
}

float mat44_angle_between(mat44 A, mat44 B) {
  const float pi = 3.1415927f;
  float dA = det33_of44(A), dB = det33_of44(B);
  // A singular matrix has no rotation, and no rotation leads from one handedness to the other;
  // both cases report pi.
  if (dA == 0.0f || dB == 0.0f || dA * dB < 0.0f) return pi;
  mat44 RA = mat44_nearest_orthogonal(A), RB = mat44_nearest_orthogonal(B);
  mat44 IA = nifti_mat44_inverse(RA), IB = nifti_mat44_inverse(RB);
  auto angle_of = [pi](const mat44 &P) {
    float t = P.m[0][0] + P.m[1][1] + P.m[2][2];
    if (t > -1.0f && t <= 3.0f) {
      // The trace of a rotation by w is 1 + 2 cos w. A trace of 3 gives arg 1 and angle 0, and a
      // trace of 1 gives arg 0 and a quarter turn.
      float arg = (t - 1.0f) * 0.5f;
      if (arg > 1.0f) arg = 1.0f;
      return acosf(arg);
    }
    return pi;
  };
  // For orthogonal matrices both products have the same trace in exact arithmetic, so the two
  // angles differ by rounding alone and the smaller is taken.
  float a1 = angle_of(mat44_multiply(RA, IB));
  float a2 = angle_of(mat44_multiply(IA, RB));
  return (a1 < a2) ? a1 : a2;
}

mat33 mat33_rotation_from_axis(float angle, float ax, float ay, float az) {
  mat33 R{};
  R.m[0][0] = R.m[1][1] = R.m[2][2] = 1.0f;
  float len = sqrtf(ax * ax + ay * ay + az * az);
  // A zero-length axis gives the identity, which also avoids the division by len.
  if (angle == 0.0f || len == 0.0f) return R;
  float x = ax / len, y = ay / len, z = az / len;
  float c = cosf(angle), s = sinf(angle);
  // v is 1 - cos(angle), computed as 2 sin^2(angle/2). For an angle of 1e-4 cosf rounds to 1 and
  // the plain difference would be 0, whereas this form keeps about 5e-9.
  double h = std::sin((double)angle / 2.0);
  float v = (float)(2.0 * h * h);
  R.m[0][0] = c + v * x * x;
  R.m[0][1] = v * x * y - s * z;
  R.m[0][2] = v * x * z + s * y;
  R.m[1][0] = v * x * y + s * z;
  R.m[1][1] = c + v * y * y;
  R.m[1][2] = v * y * z - s * x;
  R.m[2][0] = v * x * z - s * y;
  R.m[2][1] = v * y * z + s * x;
  R.m[2][2] = c + v * z * z;
  return R;
}

// ---------------------------------------------------------------- grid matrices
void THD_daxes_dicom_bbox(THD_DATAXES *ax) {
  if (ax == nullptr || ax->ijk_to_dicom.m[3][3] == 0.0f) return;
  const mat44 &M = ax->ijk_to_dicom;
  float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  bool first = true;
  // An affine map takes its extremes over a box at the corners, so the eight corner voxels are
  // enough, even for an oblique grid.
  const float is[2] = {0.0f, (float)(ax->nxx - 1)};
  const float js[2] = {0.0f, (float)(ax->nyy - 1)};
  const float ks[2] = {0.0f, (float)(ax->nzz - 1)};
  for (float i : is)
    for (float j : js)
      for (float k : ks) {
        for (int r = 0; r < 3; r++) {
          float v = M.m[r][0] * i + M.m[r][1] * j + M.m[r][2] * k + M.m[r][3];
          if (first || v < lo[r]) lo[r] = v;
          if (first || v > hi[r]) hi[r] = v;
        }
        first = false;
      }
  ax->dicom_xxmin = lo[0];
  ax->dicom_yymin = lo[1];
  ax->dicom_zzmin = lo[2];
  ax->dicom_xxmax = hi[0];
  ax->dicom_yymax = hi[1];
  ax->dicom_zzmax = hi[2];
}

int THD_daxes_set_ijk_to_dicom(THD_DATAXES *ax) {
  if (ax == nullptr) return -1;
  // This must run first, since both the axis columns and the offset below are built from the
  // refreshed to_dicomm.
  THD_daxes_fill_to_dicomm(ax);
  const mat33 &T = ax->to_dicomm;
  for (int r = 0; r < 3; r++) {
    // Each column is an axis direction times its signed spacing. With xxorient = 4, xxdel = 2 and
    // xxorg = -30, m[2][0] becomes 2 and m[2][3] receives -30.
    ax->ijk_to_dicom.m[r][0] = T.m[r][0] * ax->xxdel;
    ax->ijk_to_dicom.m[r][1] = T.m[r][1] * ax->yydel;
    ax->ijk_to_dicom.m[r][2] = T.m[r][2] * ax->zzdel;
    ax->ijk_to_dicom.m[r][3] = T.m[r][0] * ax->xxorg + T.m[r][1] * ax->yyorg + T.m[r][2] * ax->zzorg;
  }
  ax->ijk_to_dicom.m[3][0] = ax->ijk_to_dicom.m[3][1] = ax->ijk_to_dicom.m[3][2] = 0.0f;
  // A nonzero [3][3] marks the matrix as set; without it THD_daxes_dicom_bbox would return at
  // once.
  ax->ijk_to_dicom.m[3][3] = 1.0f;
  ax->dicom_to_ijk = nifti_mat44_inverse(ax->ijk_to_dicom);
  THD_daxes_dicom_bbox(ax);
  return 0;
}

int THD_daxes_from_ijk_mat44(THD_DATAXES *ax) {
  if (ax == nullptr || ax->nxx <= 0 || ax->nyy <= 0 || ax->nzz <= 0) return -1;
  mat44 M = ax->ijk_to_dicom;
  mat44 N = M;
  for (int c = 0; c < 4; c++) {
    // DICOM x and y grow towards left and posterior, while the NIfTI routine expects right and
    // anterior, so the first two rows change sign in a copy.
    N.m[0][c] = -N.m[0][c];
    N.m[1][c] = -N.m[1][c];
  }
  int icod = 0, jcod = 0, kcod = 0;
  nifti_mat44_to_orientation(N, &icod, &jcod, &kcod);
  // This test precedes the first write to ax, so a failure leaves the record as it was.
  if (icod == 0 || jcod == 0 || kcod == 0) return -1;
  // NIfTI numbers its codes 1-6 as L-R, R-L, P-A, A-P, I-S, S-I. The first pair is in the opposite
  // order here, so 1 and 2 swap and the others drop by one.
  auto map_code = [](int n) {
    switch (n) {
      case 1: return 1;
      case 2: return 0;
      case 3: return 2;
      case 4: return 3;
      case 5: return 4;
      default: return 5;
    }
  };
  const int codes[3] = {map_code(icod), map_code(jcod), map_code(kcod)};
  ax->xxorient = codes[0];
  ax->yyorient = codes[1];
  ax->zzorient = codes[2];

  const double t[3] = {M.m[0][3], M.m[1][3], M.m[2][3]};
  float *org[3] = {&ax->xxorg, &ax->yyorg, &ax->zzorg};
  float *del[3] = {&ax->xxdel, &ax->yydel, &ax->zzdel};
  for (int a = 0; a < 3; a++) {
    double c0 = M.m[0][a], c1 = M.m[1][a], c2 = M.m[2][a];
    double n = std::sqrt(c0 * c0 + c1 * c1 + c2 * c2);
    double L = (n == 0.0) ? 1.0 : n;
    // Codes 1, 2 and 5 run against the DICOM directions and get negative spacings. Column (-3, 0,
    // 0) with x offset 90 has code 1: del = -3 and org = -(-3 * 90) / 3 = 90.
    double s = (codes[a] == 1 || codes[a] == 2 || codes[a] == 5) ? -1.0 : 1.0;
    *org[a] = (float)(s * (c0 * t[0] + c1 * t[1] + c2 * t[2]) / L);
    *del[a] = (float)(s * n);
  }
  // The columns of M are passed as rows, so the result is transposed when read back. to_dicomm
  // then holds signed direction cosines, until THD_daxes_set_ijk_to_dicom replaces them with the
  // 0/1 permutation.
  mat44 O = nifti_make_orthog_mat44(M.m[0][0], M.m[1][0], M.m[2][0], M.m[0][1], M.m[1][1],
                                    M.m[2][1], M.m[0][2], M.m[1][2], M.m[2][2]);
  for (int r = 0; r < 3; r++)
    for (int a = 0; a < 3; a++) ax->to_dicomm.m[r][a] = O.m[a][r];

  auto fill = [](int n, float org, float d, float &mn, float &mx) {
    mn = org;
    mx = org + (float)(n - 1) * d;
    if (mn > mx) {
      float tt = mn;
      mn = mx;
      mx = tt;
    }
  };
  // dicom_to_ijk and the DICOM box are not updated by this routine.
  fill(ax->nxx, ax->xxorg, ax->xxdel, ax->xxmin, ax->xxmax);
  fill(ax->nyy, ax->yyorg, ax->yydel, ax->yymin, ax->yymax);
  fill(ax->nzz, ax->zzorg, ax->zzdel, ax->zzmin, ax->zzmax);
  return 0;
}

mat44 THD_mat44_regrid(mat44 M, int nx, int ny, int nz, float dx, float dy, float dz, int *nxnew,
                       int *nynew, int *nznew) {
  mat44 out{};
  // Bad input returns an all-zero matrix, recognisable by [3][3] == 0, and the new sizes are not
  // written.
  if (nx <= 0 || ny <= 0 || nz <= 0 || nxnew == nullptr || nynew == nullptr || nznew == nullptr ||
      M.m[3][3] == 0.0f)
    return out;
  float n[3];
  for (int a = 0; a < 3; a++)
    n[a] = sqrtf(M.m[0][a] * M.m[0][a] + M.m[1][a] * M.m[1][a] + M.m[2][a] * M.m[2][a]);
  // Column lengths are the old spacings. A zero length is replaced so that the ratios below can be
  // formed.
  if (n[0] == 0.0f) n[0] = 1.0f;
  if (n[1] == 0.0f) n[1] = n[0];
  if (n[2] == 0.0f) n[2] = n[0];
  float ddx = (dx > 0.0f) ? dx : 1.0f;
  float ddy = (dy > 0.0f) ? dy : ddx;
  float ddz = (dz > 0.0f) ? dz : ddx;
  const float F[3] = {ddx / n[0], ddy / n[1], ddz / n[2]};
  out = M;
  for (int a = 0; a < 3; a++)
    for (int r = 0; r < 3; r++) out.m[r][a] = M.m[r][a] * F[a];
  // 64 voxels of 3 mm resampled at 2 mm have F = 2/3 and become 96, which keeps the 192 mm extent.
  // Sizes that do not divide evenly are rounded to a whole count.
  int nn[3] = {(int)std::nearbyint((float)nx / F[0]), (int)std::nearbyint((float)ny / F[1]),
               (int)std::nearbyint((float)nz / F[2])};
  const float h[3] = {(float)((nx - 1) / 2.0), (float)((ny - 1) / 2.0), (float)((nz - 1) / 2.0)};
  const float hp[3] = {(float)((nn[0] - 1) / 2.0), (float)((nn[1] - 1) / 2.0),
                       (float)((nn[2] - 1) / 2.0)};
  for (int r = 0; r < 3; r++) {
    float a = M.m[r][0] * h[0] + M.m[r][1] * h[1] + M.m[r][2] * h[2];
    float b = out.m[r][0] * hp[0] + out.m[r][1] * hp[1] + out.m[r][2] * hp[2];
    // Keeps the grid centre fixed: old index h and new index hp must map to the same point. In the
    // 64 to 96 case a = 3 * 31.5 = 94.5 and b = 2 * 47.5 = 95, so the offset moves by -0.5.
    out.m[r][3] = M.m[r][3] + a - b;
  }
  *nxnew = nn[0];
  *nynew = nn[1];
  *nznew = nn[2];
  return out;
}
