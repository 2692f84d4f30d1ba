/*
 * Builds rotation matrices from a pair of directions or from a quaternion, and quaternions from a
 * matrix or from an axis and angle. The functions share no state, and results go into storage the
 * caller provides. PLIV_mattoquat reads the transposed convention: given the matrix
 * PLIV_build_rotmatrix makes from a unit (x, y, z, w) with w > 0, it yields (-x, -y, -z, w).
 */
#include "surface/mesh/rotations.h"

#include <cmath>
#include <cstdio>

#include "runtime/trace.h"

namespace {

bool normalise(float *v) {
  const float L = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (L == 0.0f) return false;
  for (int i = 0; i < 3; ++i) v[i] /= L;
  return true;
}

}  // namespace

int PLIV_FromToRotation(float *v0, float *v1, float **mat) {
  static const char FuncName[] = "PLIV_FromToRotation";
  if (v0 == nullptr || v1 == nullptr || mat == nullptr) {
    std::fprintf(stderr, "--     Error %s (%s:%d):\n", FuncName, "rotations.cpp", __LINE__);
    std::fprintf(stderr, "NULL input\n");
    return 0;
  }
  if (!normalise(v0)) {
    std::fprintf(stderr, "Error %s: v0 is null.\n", FuncName);
    return 0;
  }
  if (!normalise(v1)) {
    std::fprintf(stderr, "Error %s: v1 is null.\n", FuncName);
    return 0;
  }
  const float *a = v0, *b = v1;
  const float e = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  float R[3][3];
  // For nearly parallel or opposite vectors the cross product is close to zero and the general
  // formula would divide by it. R is instead the product of two reflections, the first taking a to
  // x and the second x to b.
  if (std::fabs(e) > 0.999999f) {
    float x[3] = {0.0f, 0.0f, 0.0f};
    const float ax = std::fabs(a[0]), ay = std::fabs(a[1]), az = std::fabs(a[2]);
    // x becomes the coordinate axis on which a has its smallest component. It is then far from
    // both a and b, so u and v cannot vanish and c1 and c2 stay finite.
    if (ay <= ax) {
      if (az > ay)
        x[1] = 1.0f;
      else
        x[2] = 1.0f;
    } else {
      if (az > ax)
        x[0] = 1.0f;
      else
        x[2] = 1.0f;
    }
    float u[3], v[3];
    for (int i = 0; i < 3; ++i) {
      u[i] = x[i] - a[i];
      v[i] = x[i] - b[i];
    }
    const float c1 = 2.0f / (u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    const float c2 = 2.0f / (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    const float c3 = c1 * c2 * (u[0] * v[0] + u[1] * v[1] + u[2] * v[2]);
    for (int i = 0; i < 3; ++i) {
      // For a = (0, 0, 1) and b = (0, 0, -1), x is (0, 1, 0), u = (0, 1, -1), v = (0, 1, 1), c1 =
      // c2 = 1 and c3 = 0. R is then diag(1, -1, -1), which turns a into b.
      for (int j = 0; j < 3; ++j) R[i][j] = -c1 * u[i] * u[j] - c2 * v[i] * v[j] + c3 * v[i] * u[j];
      R[i][i] += 1.0f;
    }
  } else {
    const float w[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    // w is the rotation axis scaled by the sine of the angle, and e is the cosine. For a = +x and
    // b = +y, e = 0, w = (0, 0, 1) and h = 1, so R[1][0] = 1 and R[0][1] = -1.
    const float h = (1.0f - e) / (w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    for (int i = 0; i < 3; ++i) R[i][i] = e + h * w[i] * w[i];
    R[0][1] = h * w[0] * w[1] - w[2];
    R[1][0] = h * w[0] * w[1] + w[2];
    R[0][2] = h * w[0] * w[2] + w[1];
    R[2][0] = h * w[0] * w[2] - w[1];
    R[1][2] = h * w[1] * w[2] - w[0];
    R[2][1] = h * w[1] * w[2] + w[0];
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) mat[i][j] = R[i][j];
    mat[i][3] = 0.0f;
  }
  mat[3][0] = mat[3][1] = mat[3][2] = 0.0f;
  mat[3][3] = 1.0f;
  return 1;
}

int PLIV_mattoquat(float **m, float *q) {
  const float tr = m[0][0] + m[1][1] + m[2][2];
  // A positive trace keeps s above 1, so the division is well conditioned. The identity has trace
  // 3, giving s = 2 and q = (0, 0, 0, 1).
  if (tr > 0.0f) {
    const double s = std::sqrt(static_cast<double>(tr) + 1.0);
    q[3] = static_cast<float>(s / 2.0);
    const double sp = 0.5 / s;
    q[0] = static_cast<float>((m[1][2] - m[2][1]) * sp);
    q[1] = static_cast<float>((m[2][0] - m[0][2]) * sp);
    q[2] = static_cast<float>((m[0][1] - m[1][0]) * sp);
  } else {
    // Otherwise the largest diagonal entry picks the component to solve first, which keeps s away
    // from zero. For diag(1, -1, -1), i = 0 and s = 2, giving q = (1, 0, 0, 0).
    int i = m[1][1] > m[0][0] ? 1 : 0;
    if (m[2][2] > m[i][i]) i = 2;
    const int j = (i + 1) % 3, k = (j + 1) % 3;
    const double s = std::sqrt(static_cast<double>(m[i][i]) - (static_cast<double>(m[j][j]) + m[k][k]) + 1.0);
    q[i] = static_cast<float>(s / 2.0);
    const double sp = 0.5 / s;
    q[3] = static_cast<float>((m[j][k] - m[k][j]) * sp);
    q[j] = static_cast<float>((m[i][j] + m[j][i]) * sp);
    q[k] = static_cast<float>((m[i][k] + m[k][i]) * sp);
  }
  return 1;
}

void PLIV_axis_to_quat(float a[3], float phi, float q[4]) {
  // The axis must have non-zero length, since it is divided by that length.
  const float inv = 1.0f / std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  for (int k = 0; k < 3; ++k) a[k] *= inv;
  const double h = static_cast<double>(phi) * 0.5;
  const double s = std::sin(h);
  for (int k = 0; k < 3; ++k) q[k] = static_cast<float>(a[k] * s);
  q[3] = static_cast<float>(std::cos(h));
}

void PLIV_normalize_quat(float q[4]) {
  const float mag2 = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
  // Dividing by zero would fill q with NaN.
  if (mag2 == 0.0f) return;
  // Divided by the squared norm: the callers keep their quaternions near
  // unit length, where the two agree.
  for (int i = 0; i < 4; ++i) q[i] /= mag2;
}

void PLIV_build_rotmatrix(float m[4][4], const float q[4]) {
  ENTRY("PLIV_build_rotmatrix");
  const float x = q[0], y = q[1], z = q[2], w = q[3];
  const float syz = y * y + z * z, szx = z * z + x * x, syx = y * y + x * x;
  m[0][0] = static_cast<float>(1.0 - 2.0 * syz);
  m[0][1] = 2.0f * (x * y - z * w);
  m[0][2] = 2.0f * (z * x + y * w);
  m[0][3] = 0.0f;

  m[1][0] = 2.0f * (x * y + z * w);
  m[1][1] = static_cast<float>(1.0 - 2.0 * szx);
  m[1][2] = 2.0f * (y * z - x * w);
  m[1][3] = 0.0f;

  m[2][0] = 2.0f * (z * x - y * w);
  m[2][1] = 2.0f * (y * z + x * w);
  m[2][2] = static_cast<float>(1.0 - 2.0 * syx);
  m[2][3] = 0.0f;

  m[3][0] = m[3][1] = m[3][2] = 0.0f;
  m[3][3] = 1.0f;
  EXRETURN;
}
