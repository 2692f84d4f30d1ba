// Monte-Carlo tail share over ascending null values.
#include "analysis/monte_carlo_tail.h"

#include <algorithm>

#include "analysis/null_ties.h"

float THD_monte_carlo_tail_fraction(const float *sorted, int N, float x) {
  if (sorted == nullptr || N < 1) return 1.0f;
  // The search needs ascending values. With N = 99 and 95 of them below the floor, the share is
  // 5/100.
  const int below = (int)(std::lower_bound(sorted, sorted + N, THD_null_reach_floor(x)) - sorted);
  return (float)(N + 1 - below) / (float)(N + 1);
}
