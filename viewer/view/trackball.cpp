/*
 * Turns pointer drags into rotation quaternions and composes them, on top of a few 3-vector
 * helpers. A drag passes through drag_axis, which lifts both points onto the trackball with
 * project_to_sphere and yields an axis and a half chord. PLIV_trackball derives the angle from
 * that half chord, while PLIV_trackball_angle takes the angle from its caller, and both build the
 * result with PLIV_axis_to_quat. PLIV_add_quats then accumulates such steps, and its call counter
 * is the one piece of state kept between calls.
 */
#include "viewer/view/trackball.h"

#include <cmath>

void PLIV_v3_zero(float *v) { v[0] = v[1] = v[2] = 0.0f; }

void PLIV_v3_set(float *v, float x, float y, float z) {
  v[0] = x;
  v[1] = y;
  v[2] = z;
}

// The differences are held in locals before out is written, so out may be a or b.
void PLIV_v3_sub(const float *a, const float *b, float *out) {
  const float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  PLIV_v3_set(out, x, y, z);
}

void PLIV_v3_copy(const float *src, float *dst) {
  const float x = src[0], y = src[1], z = src[2];
  PLIV_v3_set(dst, x, y, z);
}

// Each component needs inputs that an earlier one would overwrite if out were a or b, hence the
// three locals.
void PLIV_v3_cross(const float *a, const float *b, float *out) {
  const float x = a[1] * b[2] - a[2] * b[1];
  const float y = a[2] * b[0] - a[0] * b[2];
  const float z = a[0] * b[1] - a[1] * b[0];
  PLIV_v3_set(out, x, y, z);
}

float PLIV_v3_length(const float *v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

void PLIV_v3_scale(float *v, float s) {
  v[0] *= s;
  v[1] *= s;
  v[2] *= s;
}

void PLIV_v3_normalize(float *v) { PLIV_v3_scale(v, 1.0f / PLIV_v3_length(v)); }

float PLIV_v3_dot(const float *a, const float *b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void PLIV_v3_add(const float *a, const float *b, float *out) {
  const float x = a[0] + b[0], y = a[1] + b[1], z = a[2] + b[2];
  PLIV_v3_set(out, x, y, z);
}

namespace {

// Radius 1 trackball; the sheet constant is the float just below 0.5.
constexpr double kSheetStart = 0.7071067811865476;
// With this value the sheet meets the sphere at the switch: at d = 0.7071 the sphere gives sqrt(1
// - 0.5) = 0.7071 and the sheet 0.5 / 0.7071 = 0.7071, so a drag across the border does not jump.
constexpr float kSheetConstant = 0.49999997f;

// Height of (x, y) on the trackball.
float project_to_sphere(float x, float y) {
  // A point at d = 0.6 gets height 0.8 from the sphere; one at d = 1 gets about 0.5 from the
  // sheet, where the sphere formula would already have dropped to 0.
  const float d = std::sqrt(x * x + y * y);
  if (static_cast<double>(d) < kSheetStart) return std::sqrt(1.0f - d * d);
  return kSheetConstant / d;
}

// The drag axis P2 x P1 (not normalised) and the half chord |P1 - P2| / 2.
void drag_axis(float p1x, float p1y, float p2x, float p2y, float axis[3], float *t) {
  float p1[3], p2[3], d[3];
  PLIV_v3_set(p1, p1x, p1y, project_to_sphere(p1x, p1y));
  PLIV_v3_set(p2, p2x, p2y, project_to_sphere(p2x, p2y));
  // A drag from (0, 0) to (0.6, 0) lifts to (0, 0, 1) and (0.6, 0, 0.8). The axis is then (0,
  // -0.6, 0) and the half chord sqrt(0.4) / 2 = 0.316, which PLIV_trackball turns into 0.6435
  // radians.
  PLIV_v3_cross(p2, p1, axis);
  PLIV_v3_sub(p1, p2, d);
  *t = PLIV_v3_length(d) / 2.0f;
}

void set_identity(float q[4]) {
  q[0] = q[1] = q[2] = 0.0f;
  q[3] = 1.0f;
}

// Process-wide count of compositions since the last renormalisation.
int add_quats_count = 0;

}  // namespace

void PLIV_trackball(float q[4], float p1x, float p1y, float p2x, float p2y) {
  if (p1x == p2x && p1y == p2y) {
    set_identity(q);
    return;
  }
  float a[3], t;
  drag_axis(p1x, p1y, p2x, p2y, a, &t);
  if (PLIV_v3_length(a) == 0.0f) {  // no axis: no rotation rather than NaNs
    set_identity(q);
    return;
  }
  // Points on the sheet lie off the unit sphere, so the chord can exceed 2: (-1.5, 0) to (1.5, 0)
  // gives t = 1.5. Without the clamp asin would return NaN; with it the turn is pi.
  if (t > 1.0f) t = 1.0f;
  if (t < -1.0f) t = -1.0f;
  const float phi = static_cast<float>(2.0 * std::asin(static_cast<double>(t)));
  PLIV_axis_to_quat(a, phi, q);
}

void PLIV_trackball_angle(float q[4], float p1x, float p1y, float p2x, float p2y, float angle) {
  if (p1x == p2x && p1y == p2y) {
    set_identity(q);
    return;
  }
  float a[3], t;
  drag_axis(p1x, p1y, p2x, p2y, a, &t);
  if (PLIV_v3_length(a) == 0.0f) {
    set_identity(q);
    return;
  }
  // Here t only decides whether the caller's angle is overridden; up to 1 the angle passes through
  // unchanged, sign included.
  if (t > 1.0f) angle = static_cast<float>(2.0 * std::asin(1.0));
  if (t < -1.0f) angle = static_cast<float>(2.0 * std::asin(-1.0));
  PLIV_axis_to_quat(a, angle, q);
}

void PLIV_add_quats(const float q1[4], const float q2[4], float dest[4]) {
  const float x1 = q1[0], y1 = q1[1], z1 = q1[2], w1 = q1[3];
  const float x2 = q2[0], y2 = q2[1], z2 = q2[2], w2 = q2[3];
  // w2 v1 + w1 v2 + v2 x v1
  dest[0] = w2 * x1 + w1 * x2 + (y2 * z1 - z2 * y1);
  dest[1] = w2 * y1 + w1 * y2 + (z2 * x1 - x2 * z1);
  dest[2] = w2 * z1 + w1 * z2 + (x2 * y1 - y2 * x1);
  dest[3] = w1 * w2 - (x1 * x2 + y1 * y2 + z1 * z2);
  // The count is tested before it is incremented: 97 calls see 0 to 96, the next sees 97,
  // normalises and starts over. The counter is shared by all quaternions, so the one normalised is
  // whichever is being composed at that moment.
  if (add_quats_count++ >= 97) {
    add_quats_count = 0;
    PLIV_normalize_quat(dest);
  }
}

void PLIV_quat_inverse_scalar_first(float q[4]) {
  const float mag2 = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
  // Dividing by the squared length makes this a true inverse for non-unit input too: (2, 0, 0, 0)
  // becomes (0.5, 0, 0, 0).
  if (mag2 == 0.0f) return;
  q[0] = q[0] / mag2;
  q[1] = -q[1] / mag2;
  q[2] = -q[2] / mag2;
  q[3] = -q[3] / mag2;
}

