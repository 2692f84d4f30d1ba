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
// the 4 x 4 rotation matrix of a unit quaternion, as the trackball of the
// viewer forms them (that code sits above this layer).
void axis_to_quat(const float a[3], float phi, float q[4]) {
  float l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  if (!(l > 0.0f)) l = 1.0f;
  const float s = std::sin(phi / 2.0f);
  for (int k = 0; k < 3; ++k) q[k] = a[k] / l * s;
  q[3] = std::cos(phi / 2.0f);
}

void normalize_quat(float q[4]) {
  const float m = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  if (m > 0.0f)
    for (int k = 0; k < 4; ++k) q[k] /= m;
}

void build_rotmatrix(float m[4][4], const float q[4]) {
  m[0][0] = 1.0f - 2.0f * (q[1] * q[1] + q[2] * q[2]);
  m[0][1] = 2.0f * (q[0] * q[1] - q[2] * q[3]);
  m[0][2] = 2.0f * (q[2] * q[0] + q[1] * q[3]);
  m[0][3] = 0.0f;
  m[1][0] = 2.0f * (q[0] * q[1] + q[2] * q[3]);
  m[1][1] = 1.0f - 2.0f * (q[2] * q[2] + q[0] * q[0]);
  m[1][2] = 2.0f * (q[1] * q[2] - q[0] * q[3]);
  m[1][3] = 0.0f;
  m[2][0] = 2.0f * (q[2] * q[0] - q[1] * q[3]);
  m[2][1] = 2.0f * (q[1] * q[2] + q[0] * q[3]);
  m[2][2] = 1.0f - 2.0f * (q[1] * q[1] + q[0] * q[0]);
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
