/*
 * Small geometry routines on raw coordinate arrays: a rotation matrix, the plane through three
 * points, the angles of a triangle, and affine transforms applied to node lists in place. They do
 * not call one another, and a failed check is reported by a return of 0, null or false. The two
 * transforms use the centre with opposite signs: PLIV_ApplyAffine subtracts it before the matrix
 * and adds it after, PLIV_Apply_Coord_xform does the reverse.
 */
#include "surface/geometry/geometric_primitives.h"

#include <nifti2_io.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "surface/log/printed_reports.h"
#include "surface/log/report.h"

// Fills M by Rodrigues' formula, with the angle in radians. The axis is used as given, so it must
// have unit length. A quarter turn about (0, 0, 1) sets M[0][1] to -1 and M[1][0] to 1, taking (1,
// 0, 0) to (0, 1, 0).
int PLIV_BuildRotationMatrix(const double *centre, const double *axis, double angle, double M[4][4]) {
  if (axis == nullptr || M == nullptr) return 0;
  const double k = std::cos(angle), s = std::sin(angle), t = 1.0 - k;
  const double x = axis[0], y = axis[1], z = axis[2];
  M[0][0] = k + x * x * t;
  M[0][1] = x * y * t - z * s;
  M[0][2] = x * z * t + y * s;
  M[1][0] = x * y * t + z * s;
  M[1][1] = k + y * y * t;
  M[1][2] = y * z * t - x * s;
  M[2][0] = x * z * t - y * s;
  M[2][1] = y * z * t + x * s;
  M[2][2] = k + z * z * t;
  if (centre != nullptr) {
    const double *Q = centre;
    const double dot = x * Q[0] + y * Q[1] + z * Q[2];
    const double cross[3] = {y * Q[2] - z * Q[1], z * Q[0] - x * Q[2], x * Q[1] - y * Q[0]};
    // The translation is Q minus the rotated Q, which leaves the centre where it was. For a
    // quarter turn about z with centre (1, 0, 0) the column is (1, -1, 0).
    for (int r = 0; r < 3; ++r) M[r][3] = Q[r] - (k * Q[r] + t * dot * axis[r] + s * cross[r]);
  } else {
    M[0][3] = M[1][3] = M[2][3] = 0.0;
  }
  M[3][0] = M[3][1] = M[3][2] = 0.0;
  M[3][3] = 1.0;
  return 1;
}

// The first three coefficients are the cross product of P2 - P1 and P3 - P1, not normalised, and
// the fourth makes the equation zero on the plane. Points (0,0,2), (1,0,2), (0,1,2) give 0, 0, 1,
// -2. Collinear points give a zero normal. With a null equation the caller must free the result.
float *PLIV_Plane_Equation(const float *P1, const float *P2, const float *P3, float *equation) {
  static const char FuncName[] = "PLIV_Plane_Equation";
  float *eq = equation;
  if (eq == nullptr) {
    eq = static_cast<float *>(std::malloc(4 * sizeof(float)));
    if (eq == nullptr) {
      std::fprintf(stderr, "Error %s: Failed to allocate.\n", FuncName);
      return nullptr;
    }
  }
  const float x1 = P1[0], y1 = P1[1], z1 = P1[2];
  const float x2 = P2[0], y2 = P2[1], z2 = P2[2];
  const float x3 = P3[0], y3 = P3[1], z3 = P3[2];
  eq[0] = y1 * (z2 - z3) + y2 * (z3 - z1) + y3 * (z1 - z2);
  eq[1] = z1 * (x2 - x3) + z2 * (x3 - x1) + z3 * (x1 - x2);
  eq[2] = x1 * (y2 - y3) + x2 * (y3 - y1) + x3 * (y1 - y2);
  eq[3] = -x1 * (y2 * z3 - y3 * z2) - x2 * (y3 * z1 - y1 * z3) - x3 * (y1 * z2 - y2 * z1);
  return eq;
}

int PLIV_TriTrig(const float *p1, const float *p2, const float *p3, double *s, double *c, double *a) {
  if (p1 == nullptr || p2 == nullptr || p3 == nullptr || s == nullptr || c == nullptr) return 0;
  const float *corner[3] = {p1, p2, p3};
  // For each corner these pick the other two, so u and w below both start at the corner being
  // measured.
  const float *first[3] = {p2, p1, p1};
  const float *second[3] = {p3, p3, p2};
  for (int n = 0; n < 3; ++n) {
    double u[3], w[3];
    for (int d = 0; d < 3; ++d) {
      u[d] = static_cast<double>(first[n][d]) - corner[n][d];
      w[d] = static_cast<double>(second[n][d]) - corner[n][d];
    }
    const double uu = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
    const double ww = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
    const double q = uu * ww;
    if (q > 0.0) {
      const double cx = u[1] * w[2] - u[2] * w[1], cy = u[2] * w[0] - u[0] * w[2], cz = u[0] * w[1] - u[1] * w[0];
      // For u = (3, 0, 0) and w = (0, 4, 0), q is 144 and so is the squared cross product, giving
      // sine 1 and cosine 0.
      s[n] = std::sqrt(static_cast<float>((cx * cx + cy * cy + cz * cz) / q));
      c[n] = (u[0] * w[0] + u[1] * w[1] + u[2] * w[2]) / std::sqrt(static_cast<float>(q));
    } else {
      // An edge of zero length leaves the angle undefined. The value -2 lies outside the range of
      // sine and cosine, and the test on s[n] below passes it on to the angle.
      s[n] = c[n] = -2.0;
    }
    if (a != nullptr) {
      if (s[n] >= 0.0) {
        // Rounding can take the cosine a hair outside [-1, 1].
        const double cc = c[n] > 1.0 ? 1.0 : (c[n] < -1.0 ? -1.0 : c[n]);
        a[n] = std::acos(cc);
      } else {
        a[n] = -2.0;
      }
    }
  }
  return 1;
}

int PLIV_ApplyAffine(float *NodeList, int N_Node, float M[3][4], const float *center) {
  static const char FuncName[] = "PLIV_ApplyAffine";
  PLIV_S_Note("Use PLIV_Apply_Coord_xform instead");
  if (NodeList == nullptr || N_Node <= 0 || M == nullptr) {
    PLIV_SL_Err("Bad Entries.\n");
    return 0;
  }
  for (int n = 0; n < N_Node; ++n) {
    float *p = NodeList + 3 * static_cast<long>(n);
    // The node is copied first because p is overwritten one coordinate at a time while later rows
    // still need the old values.
    float r[3];
    for (int d = 0; d < 3; ++d) r[d] = center != nullptr ? p[d] - center[d] : p[d];
    for (int d = 0; d < 3; ++d) {
      float v = M[d][0] * r[0] + M[d][1] * r[1] + M[d][2] * r[2] + M[d][3];
      if (center != nullptr) v += center[d];
      p[d] = v;
    }
  }
  return 1;
}

namespace {

bool is_identity(const double *X) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      if (X[4 * r + c] != ((r == c) ? 1.0 : 0.0)) return false;
  return true;
}

}  // namespace

bool PLIV_Apply_Coord_xform(float *NodeList, int N_Node, int NodeDim, const double *Xform, int inverse,
                            const double *centre) {
  if (!NodeList || !Xform) return false;
  // An exact identity returns early and leaves the coordinates bit for bit unchanged, as the
  // centre would cancel out anyway.
  if (is_identity(Xform)) return true;
  double M[3][4];
  // Entries are rounded to float in both directions, matching the float matrix that the inverse
  // has to go through.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) M[r][c] = static_cast<double>(static_cast<float>(Xform[4 * r + c]));
  if (inverse) {
    mat44 A;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) A.m[r][c] = static_cast<float>(M[r][c]);
    A.m[3][0] = A.m[3][1] = A.m[3][2] = 0.0f;
    A.m[3][3] = 1.0f;
    const mat44 B = nifti_mat44_inverse(A);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) M[r][c] = static_cast<double>(B.m[r][c]);
  }
  // A NodeDim of 0 or less is taken as 3. With larger values, only the first three floats of a
  // node change.
  const int st = NodeDim > 0 ? NodeDim : 3;
  for (int n = 0; n < N_Node; ++n) {
    float *p = NodeList + static_cast<size_t>(n) * st;
    double v[3] = {p[0], p[1], p[2]};
    if (centre)
      for (int a = 0; a < 3; ++a) v[a] += centre[a];
    for (int r = 0; r < 3; ++r) p[r] = static_cast<float>(M[r][0] * v[0] + M[r][1] * v[1] + M[r][2] * v[2] + M[r][3]);
    // With a scaling by 2 and centre (10, 0, 0), a node at x = 1 becomes 11, then 22, and ends at
    // 12.
    if (centre)
      for (int a = 0; a < 3; ++a) p[a] = static_cast<float>(static_cast<double>(p[a]) - centre[a]);
  }
  return true;
}
