/*
 * Evaluates a uniformly spaced table by cubic interpolation and inverts it by a bracket search
 * with secant refinement. The inverse measures its candidates with the same interpolation, so the
 * result fits what interp_floatvec returns.
 */
#include "numeric/floatvec.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "numeric/sort.h"

float interp_floatvec(const floatvec* fv, float x) {
  if (fv == nullptr || fv->values == nullptr) return 0.0f;
  const int n = fv->n;
  const float* v = fv->values;
  if (n < 3 || fv->dx == 0.0f) return v[0];
  float t = (x - fv->x0) / fv->dx;
  if (t <= 0.0f) return v[0];
  if (t >= n - 1) return v[n - 1];
  // t now lies strictly between 0 and n-1, so i is at most n-2; only the outer neighbours can need
  // clamping, which repeats the end sample.
  int i = static_cast<int>(t);
  double f = t - i;
  int im1 = i - 1 < 0 ? 0 : i - 1;
  int ip1 = i + 1 > n - 1 ? n - 1 : i + 1;
  int ip2 = i + 2 > n - 1 ? n - 1 : i + 2;
  // Lagrange cubic weights for nodes -1, 0, 1, 2; at f = 0.5 they are -0.0625, 0.5625, 0.5625,
  // -0.0625.
  double wm1 = f * (1.0 - f) * (f - 2.0) * 0.1666667;
  double w00 = (f + 1.0) * (f - 1.0) * (f - 2.0) * 0.5;
  double wp1 = (f + 1.0) * f * (2.0 - f) * 0.5;
  double wp2 = (f + 1.0) * f * (f - 1.0) * 0.1666667;
  double sum = wm1 * v[im1];
  sum += w00 * v[i];
  sum += wp1 * v[ip1];
  sum += wp2 * v[ip2];
  float r = static_cast<float>(sum);
  // Samples 0, 1, 1, 0 give 1.125 at the middle; the limit brings it back to 1.
  float lo = std::fmin(v[i], v[ip1]), hi = std::fmax(v[i], v[ip1]);
  if (r < lo) r = lo;
  if (r > hi) r = hi;
  return r;
}

float secant_floatvec(const floatvec* fv, float y, float xa, float xb) {
  float ya = interp_floatvec(fv, xa);
  float yb = interp_floatvec(fv, xb);
  float d = yb - ya;
  if (d == 0.0f) return xa;
  // Too flat a chord would throw the estimate far away; this holds the step to about 150 times xb
  // - xa.
  if (0.00666f * (std::fabs(y - ya) + std::fabs(y - yb)) > std::fabs(d)) return xa;
  return xa + ((xb - xa) / d) * (y - ya);
}

float invert_floatvec(const floatvec* fv, float y) {
  if (fv == nullptr) return 0.0f;
  if (fv->values == nullptr || fv->n < 3 || fv->dx == 0.0f) return fv->x0;
  const int n = fv->n;
  const float* v = fv->values;
  const float x0 = fv->x0, dx = fv->dx;
  float y0 = v[0], yl = v[n - 1];
  if ((y <= y0 && y0 < yl) || (y >= y0 && y0 > yl)) return x0;
  if ((yl <= y && y0 < yl) || (y <= yl && yl < y0)) return x0 + (n - 1) * dx;
  int i;
  for (i = 0; i < n - 1; ++i)
    if ((y - v[i]) * (y - v[i + 1]) <= 0.0f) break;
  // No interval brackets y, which needs equal end values; the middle of the table is returned.
  if (i == n - 1) return x0 + (n - 1) * (0.5f * dx);
  float den = v[i + 1] - v[i];
  // Two equal samples that both equal y: the bracket's left abscissa.
  float frac = den != 0.0f ? (y - v[i]) / den : 0.0f;
  float xs = static_cast<float>(static_cast<double>(x0) + static_cast<double>(dx) * (i + static_cast<double>(frac)));
  float x1 = secant_floatvec(fv, y, xs, xs + 0.05f * dx);
  float x2 = secant_floatvec(fv, y, xs, xs - 0.05f * dx);
  float score[3] = {std::fabs(interp_floatvec(fv, xs) - y), std::fabs(interp_floatvec(fv, x2) - y),
                    std::fabs(interp_floatvec(fv, x1) - y)};
  float cand[3] = {xs, x2, x1};
  // Sorting by error carries the abscissas along, leaving the best candidate first.
  qsort_floatfloat(3, score, cand);
  return cand[0];
}
