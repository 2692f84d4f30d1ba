// Pearson correlation of float series with double sums.
#include "analysis/pearson_dsum.h"

#include <algorithm>
#include <cmath>
#include <limits>

float THD_pearson_corr_dsum(int n, const float *x, const float *y) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  if (x == nullptr || y == nullptr || n < 1) return nan;
  double sx = 0.0, sy = 0.0;
  for (int i = 0; i < n; i++) {
    // Every value is checked in this first pass, so the second pass works only with finite
    // numbers.
    if (!std::isfinite(x[i]) || !std::isfinite(y[i])) return nan;
    sx += x[i];
    sy += y[i];
  }
  const double mx = sx / n, my = sy / n;
  double xx = 0.0, yy = 0.0, xy = 0.0;
  for (int i = 0; i < n; i++) {
    const double dx = x[i] - mx, dy = y[i] - my;
    xx += dx * dx;
    yy += dy * dy;
    xy += dx * dy;
  }
  if (xx <= 0.0 || yy <= 0.0) return nan;
  double r = xy / std::sqrt(xx * yy);
  // For series that are exact multiples of each other, rounding in the sums can leave r slightly
  // outside the range, such as 1.0000000000000002.
  r = std::min(1.0, std::max(-1.0, r));
  return float(r);
}
