/*
 * Picks the step size from the value before the step: 51 goes down to 46, 50 to 49.
 */
#include "viewer/colour_bar/cluster_wheel.h"

#include <cmath>

float PLIV_ClustWheelValue(float v, int direction) {
  if (!std::isfinite(v) || direction == 0) return v;
  const float size = v > 1000 ? 100 : v > 100 ? 10 : v > 50 ? 5 : 1;
  const float next = v + (direction < 0 ? -size : size);
  if ((v >= 0 && next < 0) || (v < 0 && next > 0)) return 0;
  return next;
}
