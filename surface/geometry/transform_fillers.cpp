#include "surface/geometry/transform_fillers.h"

#include <cmath>
#include <cstdlib>

#include "surface/log/plain_report.h"

namespace {

double draw() { return rand() / 2147483647.0; }

void zero(double x[4][4]) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) x[r][c] = 0.0;
}

// The unit quaternion (x, y, z, w) of a rotation by phi about axis a, and
// the 4 x 4 rotation matrix of a unit quaternion, with the same arithmetic
// as the viewer's trackball routines: that code sits above this layer, so
// this library keeps its own copy of the three small formulas.
void axis_to_quat(const float a[3], float phi, float q[4]) {
  const float l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  const float inv = 1.0f / l;
  const double h = static_cast<double>(phi) * 0.5;
  const double s = std::sin(h);
  for (int k = 0; k < 3; ++k) q[k] = static_cast<float>((a[k] * inv) * s);
  q[3] = static_cast<float>(std::cos(h));
}

void normalize_quat(float q[4]) {
  const float mag2 = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
  if (mag2 == 0.0f) return;
  const float mag = std::sqrt(mag2);
  for (int k = 0; k < 4; ++k) q[k] /= mag;
}

void build_rotmatrix(float m[4][4], const float q[4]) {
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
}

}  // namespace

bool PLIV_FillScaleXform(double xform[4][4], const double Scale[3]) {
  zero(xform);
  for (int k = 0; k < 3; ++k) xform[k][k] = Scale[k];
  xform[3][3] = 1.0;
  return true;
}

bool PLIV_FillXYnegXform(double xform[4][4]) {
  zero(xform);
  xform[0][0] = -1.0;
  xform[1][1] = -1.0;
  xform[2][2] = 1.0;
  xform[3][3] = 1.0;
  return true;
}

int PLIV_FillRandXform(double xform[4][4], int seed, int type) {
  static const char FuncName[] = {"PLIV_FillRandXform"};
  srand(static_cast<unsigned>(seed));
  zero(xform);
  switch (type) {
    case 1:
      for (int k = 0; k < 3; ++k) xform[k][k] = 1.0;
      for (int k = 0; k < 3; ++k) xform[k][3] = draw();
      break;
    case 2: {
      float axis[3];
      for (float &a : axis) a = static_cast<float>(draw());
      const float angle = static_cast<float>(draw()) * 3.1415f;
      float q[4], m[4][4];
      axis_to_quat(axis, angle, q);
      normalize_quat(q);
      build_rotmatrix(m, q);
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) xform[r][c] = m[r][c];
      for (int k = 0; k < 3; ++k) xform[k][3] = draw();
      break;
    }
    case 3:
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) xform[r][c] = draw();
      break;
    default: PLR_Err("Bad random matrix type %d\n", type); return 0;
  }
  xform[3][3] = 1.0;
  return 1;
}
