// The viewer's virtual trackball: pointer drags become rotation
// quaternions, rotations compose by quaternion product, and the current
// quaternion of a view becomes the 4x4 matrix handed to OpenGL.
//
// Quaternions are four floats (x, y, z, w), scalar last; a rotation by phi
// about the unit axis u is (u sin(phi/2), cos(phi/2)); (0, 0, 0, 1) is the
// identity.  Pointer positions are normalised window coordinates (centre 0,
// edges at -1 and 1, y up); angles are in radians.  Nothing here allocates
// or fails; outputs may share storage with inputs.
//
//   float q[4], m[4][4];
//   PLIV_trackball(q, x0, y0, x1, y1);           // one drag step
//   PLIV_add_quats(q, view->currentQuat, view->currentQuat);
//   PLIV_build_rotmatrix(m, view->currentQuat);  // glMultMatrixf(&m[0][0])
#pragma once

// PLIV_axis_to_quat, PLIV_normalize_quat and PLIV_build_rotmatrix, shared
// with the surface library below.
#include "surface/mesh/rotations.h"

// 3-vector helpers.
void PLIV_v3_zero(float *v);                                   // v = 0
void PLIV_v3_set(float *v, float x, float y, float z);         // v = (x, y, z)
void PLIV_v3_sub(const float *a, const float *b, float *out);  // out = a - b
void PLIV_v3_copy(const float *src, float *dst);               // dst = src
void PLIV_v3_cross(const float *a, const float *b, float *out);  // out = a x b
float PLIV_v3_length(const float *v);                          // |v|
void PLIV_v3_scale(float *v, float s);                         // v = s v
void PLIV_v3_normalize(float *v);                              // v = v / |v|
float PLIV_v3_dot(const float *a, const float *b);             // a . b
void PLIV_v3_add(const float *a, const float *b, float *out);  // out = a + b

// The rotation that drags the trackball from (p1x, p1y) to (p2x, p2y):
// both points go onto the unit sphere (a hyperbolic sheet z = 0.5/d beyond
// d = 1/sqrt(2) from the centre), the axis is P2 x P1 and the angle
// 2 asin(|P1 - P2| / 2), half chord clamped to 1.  Equal points, or points
// that give no axis, give the identity.
void PLIV_trackball(float q[4], float p1x, float p1y, float p2x, float p2y);
// The same axis as PLIV_trackball, turned by `angle` instead (by pi when
// the half chord exceeds 1).
void PLIV_trackball_angle(float q[4], float p1x, float p1y, float p2x, float p2y, float angle);
// dest = rotation q1 followed by rotation q2 (the product q2 q1); dest may
// be q1 or q2.  Every 98th call of the process renormalises the result so
// that drift from long drags does not accumulate.
void PLIV_add_quats(const float q1[4], const float q2[4], float dest[4]);
// Inverse of a quaternion stored scalar first (q[0] the scalar):
// (q0, -q1, -q2, -q3) / |q|^2.  Not the inverse of the scalar-last
// quaternions above; a zero quaternion is left as it is.
void PLIV_quat_inverse_scalar_first(float q[4]);
