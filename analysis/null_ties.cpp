// The tie floor of null counts.
#include "analysis/null_ties.h"

#include <cmath>

float THD_null_reach_floor(float g) {
  if (!std::isfinite(g)) return g;
  return g - (std::fabs(g) + 1.0f) * 0x1p-17f;
}
