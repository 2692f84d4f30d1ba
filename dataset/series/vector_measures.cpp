/*
 * Computes similarity and difference measures between two vectors: weighted and partial
 * correlation, covariance, L1 line fit, distance, eta-squared and Dice overlap. The public
 * functions check for null and too short input and return 0 for it, then do the sums themselves or
 * hand them to a shared template that works in float or double. The file keeps no state, so calls
 * do not affect each other. Precision is part of the behaviour: where a sum is kept in float and
 * where it is widened decides the last digits.
 */
#include "dataset/series/vector_measures.h"

#include <cmath>
#include <vector>

#include "dataset/series/correlation.h"
#include "numeric/cl1.h"

namespace {

// A first pass finds the weighted means and a second the weighted products about them. T sets the
// precision of all sums, and the float weights are converted to it. The weights need a non-zero
// sum because the means divide by it; their overall size cancels.
template <typename T>
T weighted_pearson(int n, const T *x, const T *y, const float *w) {
  T W = 0, sx = 0, sy = 0;
  for (int i = 0; i < n; i++) {
    const T wi = T(w[i]);
    W += wi;
    sx += wi * x[i];
    sy += wi * y[i];
  }
  const T mx = sx / W, my = sy / W;
  T xy = 0, xx = 0, yy = 0;
  for (int i = 0; i < n; i++) {
    const T wi = T(w[i]), dx = x[i] - mx, dy = y[i] - my;
    xy += wi * dx * dy;
    xx += wi * dx * dx;
    yy += wi * dy * dy;
  }
  // A vector without variation has no correlation, so 0 is returned instead of 0 / 0.
  if (xx <= 0 || yy <= 0) return 0;
  return xy / std::sqrt(xx * yy);
}

// The three correlations r_xy, r_xz, r_yz with means sum/n.
template <typename T>
void three_correlations(int n, const T *x, const T *y, const T *z, T *rxy, T *rxz, T *ryz) {
  // The means must be complete before the second loop, which collects all six sums of products in
  // one pass.
  T sx = 0, sy = 0, sz = 0;
  for (int i = 0; i < n; i++) sx += x[i], sy += y[i], sz += z[i];
  const T mx = sx / T(n), my = sy / T(n), mz = sz / T(n);
  T xx = 0, yy = 0, zz = 0, xy = 0, xz = 0, yz = 0;
  for (int i = 0; i < n; i++) {
    const T dx = x[i] - mx, dy = y[i] - my, dz = z[i] - mz;
    xx += dx * dx, yy += dy * dy, zz += dz * dz;
    xy += dx * dy, xz += dx * dz, yz += dy * dz;
  }
  // A constant vector gives correlation 0 instead of 0 / 0. With a constant z this makes the
  // partial correlation equal to the plain one.
  auto r = [](T s, T a, T b) { return (a <= 0 || b <= 0) ? T(0) : T(s / std::sqrt(a * b)); };
  *rxy = r(xy, xx, yy);
  *rxz = r(xz, xx, zz);
  *ryz = r(yz, yy, zz);
}

// A null mask lets every index take part, and so does any non-zero mask value.
bool takes_part(const uint8_t *mask, int i) { return mask == nullptr || mask[i] != 0; }

}  // namespace

float THD_pearson_corr_weighted_float(int n, const float *x, const float *y, const float *w) {
  // Null weights mean equal weights. This test comes first, so the checks of n, x and y are then
  // left to the unweighted function.
  if (w == nullptr) return THD_pearson_corr_float(n, x, y);
  if (n < 1 || x == nullptr || y == nullptr) return 0.0f;
  return weighted_pearson<float>(n, x, y, w);
}

double THD_pearson_corr_weighted_double(int n, const double *x, const double *y, const float *w) {
  if (w == nullptr) return THD_pearson_corr_double(n, x, y);
  if (n < 1 || x == nullptr || y == nullptr) return 0.0;
  return weighted_pearson<double>(n, x, y, w);
}

// Correlation of x and y with the linear effect of z taken out of both: (rxy - rxz * ryz) /
// sqrt((1 - rxz^2) * (1 - ryz^2)). The terms are formed in float, and only the root and the
// division are done in double.
float THD_partial_corr_float(int n, const float *x, const float *y, const float *z) {
  if (n < 2 || x == nullptr || y == nullptr || z == nullptr) return 0.0f;
  float rxy, rxz, ryz;
  three_correlations<float>(n, x, y, z, &rxy, &rxz, &ryz);
  const float num = rxy - rxz * ryz;
  const float under = (1.0f - rxz * rxz) * (1.0f - ryz * ryz);
  return float(double(num) / std::sqrt(double(under)));
}

double THD_partial_corr_double(int n, const double *x, const double *y, const double *z) {
  if (n < 2 || x == nullptr || y == nullptr || z == nullptr) return 0.0;
  double rxy, rxz, ryz;
  three_correlations<double>(n, x, y, z, &rxy, &rxz, &ryz);
  return (rxy - rxz * ryz) / std::sqrt((1.0 - rxz * rxz) * (1.0 - ryz * ryz));
}

float THD_covariance_float(int n, const float *x, const float *y) {
  if (n < 2 || x == nullptr || y == nullptr) return 0.0f;
  float sx = 0.0f, sy = 0.0f;
  for (int i = 0; i < n; i++) sx += x[i], sy += y[i];
  const float mx = sx / float(n), my = sy / float(n);
  float s = 0.0f;
  for (int i = 0; i < n; i++) s += (y[i] - my) * (x[i] - mx);
  // Dividing by n - 1 is why n < 2 is refused. For 1, 2, 3 against itself this is 2 / 2 = 1.
  return s / float(n - 1);
}

// Fits y = a * x + b with the smallest sum of absolute errors. Fewer than 3 points, or a failed
// solve, give (0, 0), which cannot be told from a true fit of zeros.
float_pair THD_l1_line_fit(int n, const float *x, const float *y) {
  float_pair out = {0.0f, 0.0f};
  if (x == nullptr || y == nullptr || n < 3) return out;
  // The solver takes non-const column pointers, so x is copied. The column of ones carries the
  // intercept, which makes coef[0] the slope and coef[1] the intercept.
  std::vector<float> xs(x, x + n), ones(size_t(n), 1.0f);
  float *refs[2] = {xs.data(), ones.data()};
  float coef[2] = {0.0f, 0.0f};
  // A negative return value means the solver found no fit.
  if (cl1_solve(n, 2, y, refs, coef, 0) < 0.0f) return out;
  out.a = coef[0];
  out.b = coef[1];
  return out;
}

// A non-zero kind gives the sum of absolute differences, and 0 the Euclidean distance.
float THD_vector_distance(int n, const float *x, const float *y, int kind) {
  if (n <= 0 || x == nullptr || y == nullptr) return 0.0f;
  float s = 0.0f;
  if (kind != 0) {
    for (int i = 0; i < n; i++) s += std::fabs(x[i] - y[i]);
    return s;
  }
  for (int i = 0; i < n; i++) s += (x[i] - y[i]) * (x[i] - y[i]);
  return std::sqrt(s);
}

// One minus the squares within pairs over the squares about the grand mean. For x = 1, 3 and y =
// 3, 5 the grand mean is 3 and the total 4 + 0 + 0 + 4 = 8. The pair means 2 and 4 leave 1 + 1 + 1
// + 1 = 4, so the result is 0.5.
double THD_eta2_masked(int n, const float *x, const float *y, const uint8_t *mask) {
  if (n <= 0 || x == nullptr || y == nullptr) return 0.0;
  float sum = 0.0f;
  int used = 0;
  for (int i = 0; i < n; i++)
    if (takes_part(mask, i)) sum += x[i] + y[i], used++;
  if (used == 0) return 0.0;
  // Every index used adds two values, one from x and one from y, hence the factor 2.
  const float M = sum / (2.0f * float(used));
  double St = 0.0, Sw = 0.0;
  for (int i = 0; i < n; i++) {
    if (!takes_part(mask, i)) continue;
    const float p = (x[i] + y[i]) * 0.5f;
    const float a = x[i] - M, b = y[i] - M, c = x[i] - p, d = y[i] - p;
    // Each square is rounded to float and then added to the double sum on its own. Adding a * a +
    // b * b first would round once more in float and change the result.
    St += double(a * a);
    St += double(b * b);
    Sw += double(c * c);
    Sw += double(d * d);
  }
  // If all values are equal, St is 0 and the answer is 0, not 0 / 0. A NaN among the values makes
  // the comparisons false and also ends in 0.
  return (St > 0.0 && Sw < St) ? 1.0 - Sw / St : 0.0;
}

float THD_eta2_float(int n, const float *x, const float *y) { return float(THD_eta2_masked(n, x, y, nullptr)); }

float THD_dice_nonzero(int n, const float *x, const float *y, const uint8_t *mask) {
  if (n <= 0 || x == nullptr || y == nullptr) return 0.0f;
  // The counts are 64-bit because a + b can reach 2n, which may not fit in an int.
  long long a = 0, b = 0, c = 0;
  for (int i = 0; i < n; i++) {
    if (!takes_part(mask, i)) continue;
    const bool xa = x[i] != 0.0f, yb = y[i] != 0.0f;  // NaN != 0 holds
    a += xa, b += yb, c += (xa && yb);
  }
  // Two vectors without non-zero entries are given overlap 0, which also avoids dividing by 0.
  if (a + b == 0) return 0.0f;
  return float(2.0 * double(c) / double(a + b));
}
