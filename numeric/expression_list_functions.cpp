/*
 * Computes order statistics, modes, spreads and selections over a caller's argument array. The
 * order-based functions sort that array in place through one shared NaN-aware comparison, and the
 * median deviation also overwrites it, so a caller must not rely on its contents afterwards. The
 * selection functions scan in argument order instead, because their answers depend on position.
 */
#include "numeric/expression_list_functions.h"

#include <algorithm>
#include <cmath>

namespace {

// Ascending, NaNs last: a strict weak order even with NaN present.
bool less_nan_last(double a, double b) {
  // Plain < would make NaN equivalent to every number, which breaks the ordering that std::sort
  // requires and makes its behaviour undefined.
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a < b;
}

void sort_values(int c, double* x) { std::sort(x, x + c, less_nan_last); }

double mode_of(int c, double* x, bool highest) {
  if (c == 1) return x[0];
  sort_values(c, x);
  double best = x[0];
  int best_len = 0;
  for (int i = 0; i < c;) {
    int j = i + 1;
    while (j < c && x[j] == x[i]) ++j;
    int len = j - i;
    // Runs arrive in ascending order, so accepting ties moves the answer to the higher value. For
    // 1, 1, 2, 2 the highest mode is 2 and the lowest is 1. NaN never equals itself, so each NaN
    // is a run of one.
    if (len > best_len || (highest && len == best_len)) {
      best_len = len;
      best = x[i];
    }
    i = j;
  }
  return best;
}

double pair_pick(int c, double* x, bool largest) {
  // With an odd count the last value has no partner and is ignored. For 1, 5, 10, 20, h is 2:
  // pairmax finds 5 and returns 20, pairmin finds 1 and returns 10.
  int h = c / 2;
  if (h < 1) return x[0];
  int best = 0;
  for (int i = 1; i < h; ++i)
    if (largest ? (x[i] > x[best]) : (x[i] < x[best])) best = i;
  return x[h + best];
}

}  // namespace

double parser_mean(int c, double* x) {
  if (c == 1) return x[0];
  if (c == 2) return 0.5 * (x[0] + x[1]);
  double s = 0.0;
  for (int i = 0; i < c; ++i) s += x[i];
  return s / c;
}

double parser_stdev(int c, double* x) {
  if (c == 1) return 0.0;
  double m = parser_mean(c, x), s = 0.0;
  for (int i = 0; i < c; ++i) s += (x[i] - m) * (x[i] - m);
  return std::sqrt(s / (c - 1));
}

double parser_sem(int c, double* x) {
  if (c == 1) return 0.0;
  return parser_stdev(c, x) / std::sqrt(c + 0.000001);
}

double parser_median(int c, double* x) {
  if (c == 1) return x[0];
  if (c == 2) return 0.5 * (x[0] + x[1]);
  sort_values(c, x);
  if (c % 2) return x[c / 2];
  return 0.5 * (x[c / 2 - 1] + x[c / 2]);
}

double parser_mad(int c, double* x) {
  if (c == 1) return 0.0;
  if (c == 2) return std::fabs(x[0] - x[1]) / 2.0;
  double m = parser_median(c, x);
  // The median call may have reordered x, which is harmless because deviations need no order. For
  // 1, 2, 3, 4, 100 the median is 3, the deviations are 2, 1, 0, 1, 97, and the result is 1.
  for (int i = 0; i < c; ++i) x[i] = std::fabs(x[i] - m);
  return parser_median(c, x);
}

double parser_orstat(int k, int m, double* x) {
  if (m < 1) return 0.0;
  if (m == 1) return x[0];
  if (k < 1) k = 1;
  if (k > m) k = m;
  sort_values(m, x);
  return x[k - 1];
}

double parser_hmode(int c, double* x) { return mode_of(c, x, true); }
double parser_lmode(int c, double* x) { return mode_of(c, x, false); }

double parser_mofn(int k, int m, double* x) {
  int n = 0;
  for (int i = 0; i < m; ++i)
    if (x[i] != 0.0) ++n;
  return n >= k ? 1.0 : 0.0;
}

double parser_argmax(int c, double* x) {
  int best = 0, nonzero = 0;
  for (int i = 0; i < c; ++i) {
    if (x[i] != 0.0) ++nonzero;
    if (x[i] > x[best]) best = i;
  }
  // The nonzero count separates an all-zero list from one whose largest value is zero: -3, 0, -1
  // gives 2.
  return nonzero == 0 ? 0.0 : static_cast<double>(best + 1);
}

double parser_pairmax(int c, double* x) { return pair_pick(c, x, true); }
double parser_pairmin(int c, double* x) { return pair_pick(c, x, false); }

double parser_minabove(int c, double* x) {
  double best = 1e38;
  bool found = false;
  for (int i = 1; i < c; ++i)
    if (x[i] > x[0] && x[i] < best) {
      best = x[i];
      found = true;
    }
  return found ? best : x[0];
}

double parser_maxbelow(int c, double* x) {
  double best = -1e38;
  bool found = false;
  for (int i = 1; i < c; ++i)
    if (x[i] < x[0] && x[i] > best) {
      best = x[i];
      found = true;
    }
  return found ? best : x[0];
}

double parser_extreme(int c, double* x) {
  if (c == 1) return x[0];
  int best = 0;
  // The strict comparison keeps the first of equal magnitudes, so -4, 4 gives -4.
  for (int i = 1; i < c; ++i)
    if (std::fabs(x[i]) > std::fabs(x[best])) best = i;
  return x[best] == 0.0 ? x[0] : x[best];
}

double parser_absextreme(int c, double* x) {
  if (c == 1) return x[0];
  double best = 0.0;
  for (int i = 0; i < c; ++i)
    if (std::fabs(x[i]) > best) best = std::fabs(x[i]);
  return best == 0.0 ? x[0] : best;
}
