/*
 * Out-of-range input is clamped or mapped to 0, not refused.
 */
#include "viewer/masks/mask_digits.h"

#include <algorithm>
#include <cmath>

int PLIV_UnitToDigit(float x) {
  if (!(x > 0.0f)) return 0;  // NaN counts as 0
  const double v = std::min(static_cast<double>(x), 1.0) * 9.0;
  return static_cast<int>(std::trunc(v));
}

float PLIV_DigitToUnit(int d) {
  if (d < 0) return 0.0f;
  return static_cast<float>(std::min(d, 9)) / 9.0f;
}

int PLIV_TransModeToDigit(int mode) {
  if (mode < 1 || mode > 17) return 0;
  // Modes 3 and 4 both give 2.
  return (mode + 1) / 2;
}

int PLIV_DigitToTransMode(int d) {
  if (d < 1 || d > 9) return 0;
  // The lower mode of each pair: 5 gives 9, which converts back to 5.
  return 2 * d - 1;
}
