// Four-pass shear plans reproduce the matrix and shift they were made for.
#include "dataset/series/shear_plans.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dataset/series/rotation_angles.h"

namespace {

// The plan applied to x: mirrors first, then the four passes.
dvec3 apply(const shear_plan4 &p, dvec3 x) {
  if (p.flip_a >= 0) x.xyz[p.flip_a] = -x.xyz[p.flip_a];
  if (p.flip_b >= 0) x.xyz[p.flip_b] = -x.xyz[p.flip_b];
  for (int k = 0; k < 4; k++) {
    const double v = p.coef[k][0] * x.xyz[0] + p.coef[k][1] * x.xyz[1] + p.coef[k][2] * x.xyz[2] + p.shift[k];
    x.xyz[p.axis[k]] = v;
  }
  return x;
}

void expect_carries_out(const shear_plan4 &p, const dmat3x3 &Q, const dvec3 &d, double tol) {
  ASSERT_GE(p.axis[0], 0);
  const std::vector<dvec3> pts = {{{1, 0, 0}}, {{0, 1, 0}}, {{0, 0, 1}}, {{0.3, -2, 5}}, {{-4, 1.5, 0.25}}};
  for (const dvec3 &x : pts) {
    const dvec3 got = apply(p, x), qx = mat33_vec(Q, x);
    for (int i = 0; i < 3; i++) EXPECT_NEAR(got.xyz[i], qx.xyz[i] + d.xyz[i], tol) << i;
  }
}

}  // namespace

TEST(ShearPlans, DecompositionsReproduceTheMap) {
  const dvec3 d{{1.5, -2, 0.75}};
  struct Case {
    double a, b, c;
  };
  for (const Case &c : std::vector<Case>{{0.1, 0.2, 0.3}, {0.5, -0.4, 1.2}, {1.4, 0.2, -0.3}}) {
    const dmat3x3 Q = mat33_from_rotations(0, c.a, 1, c.b, 2, c.c);
    expect_carries_out(shear_plan_smallest(Q, d), Q, d, 1e-9);
    const shear_plan4 p = shear_plan_in_order(Q, d, 2, 0, 1);
    if (p.axis[0] >= 0) expect_carries_out(p, Q, d, 1e-9);
    // Voxel units with unit voxels and the shift after: the same map.
    const shear_plan4 r = rotation_to_shear_plan(0, c.a, 1, c.b, 2, c.c, 1, d.xyz[0], d.xyz[1], d.xyz[2], 1, 1, 1);
    expect_carries_out(r, Q, d, 1e-9);
    const shear_plan4 again = rotation_to_shear_plan(0, c.a, 1, c.b, 2, c.c, 1, d.xyz[0], d.xyz[1], d.xyz[2], 1, 1, 1);
    EXPECT_EQ(shear_plan_size(again), shear_plan_size(r));
    const shear_plan4 m = matvec_to_shear_plan(Q, d, 1, 1, 1);
    expect_carries_out(m, Q, d, 1e-8);
  }
  // A quarter turn about z has no plan in any order; the front ends nudge it
  // by about a microradian and plan that.
  const dmat3x3 Z = mat33_from_rotations(0, 0.0, 1, 0.0, 2, std::acos(-1.0) / 2);
  EXPECT_LT(shear_plan_smallest(Z, d).axis[0], 0);
  expect_carries_out(
      rotation_to_shear_plan(0, 0.0, 1, 0.0, 2, std::acos(-1.0) / 2, 1, d.xyz[0], d.xyz[1], d.xyz[2], 1, 1, 1), Z, d,
      2e-5);
  // Voxel units and a rotation about the fixed point d: voxel index x goes to
  // D^-1 (Q (D x - d) + d) with D the voxel sizes.
  {
    const double del[3] = {2, 1, 3};
    const dmat3x3 Q = mat33_from_rotations(0, 0.3, 1, -0.2, 2, 0.4);
    const shear_plan4 r = rotation_to_shear_plan(0, 0.3, 1, -0.2, 2, 0.4, 3, d.xyz[0], d.xyz[1], d.xyz[2], 2, 1, 3);
    dmat3x3 Qv;
    dvec3 v;
    const dvec3 qd = mat33_vec(Q, d);
    for (int i = 0; i < 3; i++) {
      v.xyz[i] = (d.xyz[i] - qd.xyz[i]) / del[i];
      for (int j = 0; j < 3; j++) Qv.m[i][j] = Q.m[i][j] * del[j] / del[i];
    }
    expect_carries_out(r, Qv, v, 1e-9);
  }
  // A general non-singular matrix that is not a rotation.
  dmat3x3 G{{{2, 0.5, -0.3}, {0.4, 1.5, 0.2}, {-0.1, 0.7, 0.9}}};
  expect_carries_out(shear_plan_smallest(G, d), G, d, 1e-9);
}

TEST(ShearPlans, ShortcutsFlipsAndInvalidPlans) {
  const dvec3 d{{1, 2, 3}};
  shear_plan4 p = shear_plan_smallest(mat33_identity(), d);
  EXPECT_EQ(p.shift[0], 0);
  EXPECT_EQ(p.shift[1], 2);
  EXPECT_EQ(p.shift[2], 3);
  EXPECT_EQ(p.shift[3], 1);
  EXPECT_EQ(p.flip_a, -1);
  EXPECT_EQ(shear_plan_size(p), 0.0);

  // 180 degrees about z: mirrored on axes 0 and 1, then the shift alone.
  const double pi = std::acos(-1.0);
  p = rotation_to_shear_plan(2, pi, 0, 0, 1, 0, 1, 1, 2, 3, 1, 1, 1);
  EXPECT_EQ(p.flip_a, 0);
  EXPECT_EQ(p.flip_b, 1);
  EXPECT_EQ(shear_plan_size(p), 0.0);
  expect_carries_out(p, mat33_from_rotations(2, pi, 0, 0, 1, 0), d, 1e-9);

  // 90 degrees about z has trace 1: no flip.
  p = rotation_to_shear_plan(2, pi / 2, 0, 0, 1, 0, 1, 0, 0, 0, 1, 1, 1);
  EXPECT_EQ(p.flip_a, -1);
  EXPECT_GE(p.axis[0], 0);

  // Q10 = 0 rules out the first order but not every order.
  dmat3x3 Q{{{1, 0.3, 0}, {0, 1, 0.2}, {0.4, 0, 1}}};
  EXPECT_LT(shear_plan_in_order(Q, d, 0, 1, 2).axis[0], 0);
  expect_carries_out(shear_plan_smallest(Q, d), Q, d, 1e-9);

  dmat3x3 S{{{1, 2, 3}, {2, 4, 6}, {1, 0, 1}}};
  EXPECT_LT(shear_plan_smallest(S, d).axis[0], 0);
  EXPECT_EQ(shear_plan_size(shear_plan_smallest(S, d)), 1e38);

  // The size ignores the fourth pass.
  shear_plan4 a = shear_plan_smallest(mat33_from_rotations(0, 0.2, 1, 0.1, 2, 0.3), d), b = a;
  b.coef[3][(b.axis[3] + 1) % 3] += 100.0;
  EXPECT_EQ(shear_plan_size(a), shear_plan_size(b));

  const double w[3] = {4, 5, 6};
  const dmat3x3 pm = shear_pass_matrix(1, w);
  EXPECT_EQ(pm.m[1][0], 4);
  EXPECT_EQ(pm.m[0][0], 1);
  EXPECT_EQ(shear_pass_matrix(3, w).m[0][0], 0);
}
