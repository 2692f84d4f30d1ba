/*
 * Fills 4 x 4 affine matrices by clearing all elements first and then setting those that the kind
 * of transform needs.
 */
#include "surface/geometry/transform_fillers.h"

#include <cmath>
#include <cstdlib>

#include "surface/log/plain_report.h"
#include "surface/mesh/rotations.h"

namespace {

double draw() { return rand() / 2147483647.0; }

void zero(double x[4][4]) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) x[r][c] = 0.0;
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
  // This reseeds the generator of the whole process, so later rand calls elsewhere continue from
  // this sequence.
  srand(static_cast<unsigned>(seed));
  zero(xform);
  switch (type) {
    case 1:
      for (int k = 0; k < 3; ++k) xform[k][k] = 1.0;
      for (int k = 0; k < 3; ++k) xform[k][3] = draw();
      break;
    case 2: {
      float axis[3];
      // The draws run axis, angle, translation; another order would give a different matrix for
      // the same seed.
      for (float &a : axis) a = static_cast<float>(draw());
      const float angle = static_cast<float>(static_cast<float>(draw()) * 3.1415);
      float q[4], m[4][4];
      PLIV_axis_to_quat(axis, angle, q);
      PLIV_normalize_quat(q);
      PLIV_build_rotmatrix(m, q);
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) xform[r][c] = m[r][c];
      // The translation goes in after the rotation copy, which writes the last column as well.
      for (int k = 0; k < 3; ++k) xform[k][3] = draw();
      break;
    }
    case 3:
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) xform[r][c] = draw();
      break;
    // Returning here skips the setting of the last diagonal element, which is why the matrix stays
    // all zero.
    default: PLR_Err("Bad random matrix type %d\n", type); return 0;
  }
  xform[3][3] = 1.0;
  return 1;
}
