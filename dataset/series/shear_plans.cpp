/*
 * Solves in closed form for the weights of four one-axis passes that together apply a matrix and a
 * shift, and keeps the axis order with the smallest weights. Both front ends hand a matrix in
 * millimetres to plan_from_matrix, which mirrors two axes for large angles, converts to voxel
 * units and calls shear_plan_smallest. Each order is solved by permuting the problem, treating it
 * as x, y, z, x and permuting the answer back. Failure travels as axis[0] = -1 and has to be
 * tested before axis is used as an index.
 */
#include "dataset/series/shear_plans.h"

#include <cmath>

#include "dataset/series/rotation_angles.h"
#include "numeric/svd_check.h"

namespace {

shear_plan4 invalid_plan() {
  shear_plan4 p{};
  p.axis[0] = -1;
  return p;
}

shear_plan4 shift_only_plan(dvec3 d) {
  shear_plan4 p{};
  p.axis[0] = 0, p.axis[1] = 1, p.axis[2] = 2, p.axis[3] = 0;
  p.flip_a = p.flip_b = -1;
  p.coef[0][0] = 1, p.coef[1][1] = 1, p.coef[2][2] = 1, p.coef[3][0] = 1;
  p.shift[0] = 0, p.shift[1] = d.xyz[1], p.shift[2] = d.xyz[2], p.shift[3] = d.xyz[0];
  return p;
}

const int kOrders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};

// Steps 3 on of the rotation front end, shared with the matrix front end.
shear_plan4 plan_from_matrix(dmat3x3 Q, dvec3 d, int dcode, const double del[3]) {
  int fa = -1, fb = -1;
  // A rotation by t has trace 1 + 2 cos t, so a trace below 1 means more than 90 degrees. Negating
  // the two columns other than c, the largest diagonal entry, moves a half turn about c into the
  // flips: for 120 degrees about z the diagonal -0.5, -0.5, 1 becomes 0.5, 0.5, 1, a 60 degree
  // turn.
  if (Q.m[0][0] + Q.m[1][1] + Q.m[2][2] < 1.0) {
    int c = 0;
    if (Q.m[1][1] > Q.m[0][0]) c = 1;
    if (Q.m[2][2] > Q.m[0][0] && Q.m[2][2] > Q.m[1][1]) c = 2;
    const int a = (c == 0) ? 1 : 0, b = (c == 2) ? 1 : 2;
    if (Q.m[a][a] + Q.m[b][b] < -0.02) {
      for (int i = 0; i < 3; i++) Q.m[i][a] = -Q.m[i][a], Q.m[i][b] = -Q.m[i][b];
      fa = a, fb = b;
    }
  }
  dvec3 v = d;
  if (dcode == 2) {
    v = mat33_vec(Q, d);
  } else if (dcode == 3) {
    const dvec3 qd = mat33_vec(Q, d);
    for (int i = 0; i < 3; i++) v.xyz[i] = d.xyz[i] - qd.xyz[i];
  }
  // Converts to voxel units, so the del must be non-zero. With del 1, 1, 3 an entry Q[2][0] of 0.3
  // becomes 0.1 and Q[0][2] of 0.3 becomes 0.9; the diagonal and the determinant do not change.
  for (int i = 0; i < 3; i++) {
    v.xyz[i] /= del[i];
    for (int j = 0; j < 3; j++) Q.m[i][j] = Q.m[i][j] * del[j] / del[i];
  }
  shear_plan4 plan = shear_plan_smallest(Q, v);
  // A turn about one coordinate axis has so many zero entries that all six orders are refused.
  // Conjugating with rotations of about 1e-6 radian makes them non-zero and keeps trace and
  // determinant. A second refusal returns before the flips are set, so its other fields stay 0.
  if (plan.axis[0] < 0) {
    const dmat3x3 P = mat33_from_rotations(0, 1.09e-6, 1, 1.22e-6, 2, 1.37e-6);
    Q = mat33_mult(mat33_transpose(P), mat33_mult(Q, P));
    plan = shear_plan_smallest(Q, v);
    if (plan.axis[0] < 0) return plan;
  }
  plan.flip_a = fa;
  plan.flip_b = fb;
  return plan;
}

}  // namespace

double shear_plan_size(shear_plan4 plan) {
  if (plan.axis[0] < 0) return 1e38;
  double s = 0.0;
  for (int k = 0; k < 3; k++) {
    const int a = plan.axis[k];
    s = std::fmax(s, std::fabs(plan.coef[k][(a + 1) % 3]));
    s = std::fmax(s, std::fabs(plan.coef[k][(a + 2) % 3]));
  }
  return s;
}

dmat3x3 shear_pass_matrix(int axis, const double *w) {
  dmat3x3 m{};
  if (axis < 0 || axis > 2 || w == nullptr) return m;
  m = mat33_identity();
  for (int j = 0; j < 3; j++) m.m[axis][j] = w[j];
  return m;
}

dmat3x3 mat33_permute(int p0, int p1, int p2, dmat3x3 Q) {
  const int p[3] = {p0, p1, p2};
  dmat3x3 out;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) out.m[i][j] = Q.m[p[i]][p[j]];
  return out;
}

dvec3 dvec3_permute(int p0, int p1, int p2, dvec3 d) {
  const int p[3] = {p0, p1, p2};
  dvec3 out;
  for (int i = 0; i < 3; i++) out.xyz[i] = d.xyz[p[i]];
  return out;
}

shear_plan4 shear_plan_unpermute(int p0, int p1, int p2, shear_plan4 in) {
  if (in.axis[0] < 0) return invalid_plan();
  const int p[3] = {p0, p1, p2};
  shear_plan4 out = in;
  for (int k = 0; k < 4; k++) {
    // shift[k] belongs to a pass, not to an axis, so the copy above is enough for it. With p = (2,
    // 0, 1) the axes 0, 1, 2, 0 become 2, 0, 1, 2.
    out.axis[k] = p[in.axis[k]];
    for (int j = 0; j < 3; j++) out.coef[k][p[j]] = in.coef[k][j];
  }
  return out;
}

shear_plan4 shear_plan_xyzx(dmat3x3 q, dvec3 d) {
  const double(*Q)[3] = q.m;
  const double det = mat33_det(q);
  const double m = Q[1][1] * Q[2][0] - Q[1][0] * Q[2][1];
  // The solution divides by Q[1][0], by s and by c0 = m / s, so a zero in det, Q[1][0] or m rules
  // this order out.
  if (det == 0.0 || Q[1][0] == 0.0 || m == 0.0) return invalid_plan();
  // The passes have own-axis weights 1, s, s, s, so their product has determinant s^3. The root is
  // taken of the magnitude because pow gives NaN for a negative base and a fractional exponent.
  const double s = std::copysign(std::pow(std::fabs(det), 0.333333333333333), det);
  const double b0 = Q[1][0];
  const double c0 = m / s;
  const double c1 = (Q[2][0] - c0) / Q[1][0];
  const double a1 = (Q[1][1] - s) / Q[1][0];
  const double a2 = (Q[2][2] - s - c1 * Q[1][2]) / c0;
  const double b2 = Q[1][2] - Q[1][0] * a2;
  // e1*Q10 + e2*Q20 = Q00 - s;  e1*Q11 + e2*Q21 = Q01 - s*a1  (determinant -m).
  const double r1 = Q[0][0] - s, r2 = Q[0][1] - s * a1;
  // Two equations suffice: the x, z entry then follows, because the determinant already matches
  // and the cofactor of that entry, -m, is non-zero.
  const double D = Q[1][0] * Q[2][1] - Q[2][0] * Q[1][1];
  const double e1 = (r1 * Q[2][1] - Q[2][0] * r2) / D;
  const double e2 = (Q[1][0] * r2 - r1 * Q[1][1]) / D;
  const double dx = d.xyz[0], dy = d.xyz[1], dz = d.xyz[2];
  shear_plan4 p{};
  p.axis[0] = 0, p.axis[1] = 1, p.axis[2] = 2, p.axis[3] = 0;
  p.flip_a = p.flip_b = -1;
  const double rows[4][3] = {{1, a1, a2}, {b0, s, b2}, {c0, c1, s}, {s, e1, e2}};
  for (int k = 0; k < 4; k++)
    for (int j = 0; j < 3; j++) p.coef[k][j] = rows[k][j];
  p.shift[0] = 0;
  p.shift[1] = dy;
  // Passes 2 and 3 read coordinates that already carry earlier shifts, so those contributions are
  // taken off to leave exactly d.
  p.shift[2] = dz - c1 * dy;
  p.shift[3] = dx - e1 * dy - e2 * dz;
  return p;
}

shear_plan4 shear_plan_in_order(dmat3x3 Q, dvec3 d, int p0, int p1, int p2) {
  const shear_plan4 pp = shear_plan_xyzx(mat33_permute(p0, p1, p2, Q), dvec3_permute(p0, p1, p2, d));
  if (pp.axis[0] < 0) return pp;
  return shear_plan_unpermute(p0, p1, p2, pp);
}

shear_plan4 shear_plan_smallest(dmat3x3 Q, dvec3 d) {
  const double tr = Q.m[0][0] + Q.m[1][1] + Q.m[2][2];
  const double off = std::fabs(Q.m[0][1]) + std::fabs(Q.m[0][2]) + std::fabs(Q.m[1][0]) + std::fabs(Q.m[1][2]) +
                     std::fabs(Q.m[2][0]) + std::fabs(Q.m[2][1]);
  // The identity needs this exit, since its zero off-diagonal entries make all six orders fail.
  // The test presumes a rotation, whose trace cannot exceed 3.
  if (tr >= 2.99999 && off / tr < 1e-6) return shift_only_plan(d);
  shear_plan4 best = shear_plan_in_order(Q, d, kOrders[0][0], kOrders[0][1], kOrders[0][2]);
  double best_size = shear_plan_size(best);
  for (int o = 1; o < 6; o++) {
    const shear_plan4 p = shear_plan_in_order(Q, d, kOrders[o][0], kOrders[o][1], kOrders[o][2]);
    const double sz = shear_plan_size(p);
    if (sz < best_size) best = p, best_size = sz;
  }
  return best;
}

shear_plan4 rotation_to_shear_plan(int ax1, double th1, int ax2, double th2, int ax3, double th3, int dcode, double dx,
                                   double dy, double dz, double xdel, double ydel, double zdel) {
  struct cached_call {
    bool valid = false;
    int ax[3] = {0, 0, 0};
    int dcode = 0;
    double v[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    shear_plan4 plan{};
  };
  // One entry shared by all callers without a lock, so calls must not overlap. valid keeps a first
  // call with all-zero arguments from matching the empty entry; a NaN argument is unequal to
  // itself and is computed afresh.
  static cached_call cache;
  const int ax[3] = {ax1, ax2, ax3};
  const double v[9] = {th1, th2, th3, dx, dy, dz, xdel, ydel, zdel};
  bool same = cache.valid && cache.dcode == dcode;
  for (int i = 0; same && i < 3; i++) same = cache.ax[i] == ax[i];
  for (int i = 0; same && i < 9; i++) same = cache.v[i] == v[i];
  if (same) return cache.plan;
  cache.valid = true;
  cache.dcode = dcode;
  for (int i = 0; i < 3; i++) cache.ax[i] = ax[i];
  for (int i = 0; i < 9; i++) cache.v[i] = v[i];
  const double del[3] = {xdel, ydel, zdel};
  cache.plan = plan_from_matrix(mat33_from_rotations(ax1, th1, ax2, th2, ax3, th3), dvec3{{dx, dy, dz}}, dcode, del);
  return cache.plan;
}

shear_plan4 matvec_to_shear_plan(dmat3x3 Q, dvec3 t, double xdel, double ydel, double zdel) {
  double a[9], s[3], u[9], vv[9];
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) a[i + 3 * j] = Q.m[i][j];
  if (svd_double(3, 3, a, s, u, vv) < 0) return invalid_plan();
  // R = U V^T leaves out the singular values, so twice a rotation gives that rotation back. The
  // arrays are stored column by column.
  dmat3x3 R{};
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      double sum = 0.0;
      for (int k = 0; k < 3; k++) sum += u[i + 3 * k] * vv[j + 3 * k];
      R.m[i][j] = sum;
    }
  const double del[3] = {xdel, ydel, zdel};
  return plan_from_matrix(R, t, 1, del);
}
