/*
 * Searches an interval with successively finer grids, carrying only the bracket from one pass to
 * the next.
 */
#include "numeric/minimize_1d.h"

double minimize_in_1D(powell_objective ufunc, double a, double b) {
  if (ufunc == nullptr || a >= b) return -666.0;
  for (int pass = 0; pass < 5; ++pass) {
    double step = (b - a) / 25.0;
    int best = 0;
    double fbest = 0.0;
    double j = 0.0;
    for (int i = 0; i <= 25; ++i, j += 1.0) {
      double x = a + j * step;
      double f = ufunc(1, &x);
      // Ties keep the earlier point; a NaN never compares lower.
      if (i == 0 || f < fbest) {
        fbest = f;
        best = i;
      }
    }
    if (pass == 4) return a + best * step;
    // A best point at an end leaves a bracket of 1.5 steps from that end; an interior one leaves
    // 1.98 steps around it.
    if (best == 25) {
      a = b - 1.5 * step;
    } else if (best == 0) {
      b = a + 1.5 * step;
    } else {
      a = a + (best - 1) * step * 0.99;
      b = a + 1.98 * step;
    }
  }
  return a;
}
