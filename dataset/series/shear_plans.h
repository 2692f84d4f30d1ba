// Four-pass shear plans: a 3x3 matrix with non-zero determinant and a shift
// carried out as four one-dimensional passes, each rewriting one coordinate
// as a linear combination of all three plus a constant.  The closed form
// for one axis order, the best of the six orders, and front ends from
// three axis rotations or from a matrix with the shift in millimetres (the
// plan then in voxel units).  Everything is passed by value.
#pragma once

#include "dataset/series/matrix33.h"

// Pass k replaces coordinate axis[k] by coef[k][0]*x + coef[k][1]*y +
// coef[k][2]*z + shift[k]; passes run in the order 0..3, after mirroring
// the axes flip_a and flip_b (-1: none).  axis[0] < 0 marks an invalid plan
// (every other field 0).
struct shear_plan4 {
  int axis[4];
  int flip_a;
  int flip_b;
  double coef[4][3];
  double shift[4];
};

// The largest absolute off-axis weight of the first three passes; 1e38 for
// an invalid plan.
double shear_plan_size(shear_plan4 plan);
// The identity with row axis replaced by the weights (the zero matrix for
// an axis outside 0..2).
dmat3x3 shear_pass_matrix(int axis, const double *weights);
// out[i][j] = Q[p_i][p_j]; out[i] = d[p_i].
dmat3x3 mat33_permute(int p0, int p1, int p2, dmat3x3 Q);
dvec3 dvec3_permute(int p0, int p1, int p2, dvec3 d);
// A plan found in permuted coordinates, in the unpermuted ones.
shear_plan4 shear_plan_unpermute(int p0, int p1, int p2, shear_plan4 plan);
// The plan with axes x, y, z, x for x -> Q x + d, or the invalid plan.
shear_plan4 shear_plan_xyzx(dmat3x3 Q, dvec3 d);
// The same in the coordinates permuted by (p0, p1, p2).
shear_plan4 shear_plan_in_order(dmat3x3 Q, dvec3 d, int p0, int p1, int p2);
// The plan of smallest size over the six orders (the shift-only plan for a
// matrix within 1e-6 of the identity), or the invalid plan.
shear_plan4 shear_plan_smallest(dmat3x3 Q, dvec3 d);
// The plan in voxel units of three axis rotations (radians) with a shift in
// mm (mode 2: before the rotation; 3: about the fixed point d; else after);
// rotations beyond 90 degrees mirror two axes first.  The last call's
// result is reused for identical arguments.
shear_plan4 rotation_to_shear_plan(int ax1, double th1, int ax2, double th2, int ax3, double th3, int dcode, double dx,
                                   double dy, double dz, double xdel, double ydel, double zdel);
// The same for the orthogonal part of Q with the shift t after it.
shear_plan4 matvec_to_shear_plan(dmat3x3 Q, dvec3 t, double xdel, double ydel, double zdel);
