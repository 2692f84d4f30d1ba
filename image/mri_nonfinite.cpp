// Zeroing NaN and infinite values of float and complex arrays and images.
#include "image/mri_nonfinite.h"

#include <cmath>

int64_t THD_zero_nonfinite_floats(int64_t n, float *far) {
  if (far == nullptr || n <= 0) return 0;
  int64_t nf = 0;
  for (int64_t i = 0; i < n; i++) {
    // isfinite rejects NaN and both infinities in one test; the array is changed in place and
    // finite values are left untouched.
    if (!std::isfinite(far[i])) {
      far[i] = 0.0f;
      nf++;
    }
  }
  return nf;
}

// The two parts are checked separately, so a finite part survives beside a bad one. The count is
// of parts, not values: (NaN, infinity) adds 2.
int64_t THD_zero_nonfinite_complex(int64_t n, complex *car) {
  if (car == nullptr || n <= 0) return 0;
  int64_t nf = 0;
  for (int64_t i = 0; i < n; i++) {
    if (!std::isfinite(car[i].r)) {
      car[i].r = 0.0f;
      nf++;
    }
    if (!std::isfinite(car[i].i)) {
      car[i].i = 0.0f;
      nf++;
    }
  }
  return nf;
}

// Only float and complex images are handled; other kinds, double and fvect included, return 0
// unchanged.
int64_t mri_zero_nonfinite(MRI_IMAGE *im) {
  if (im == nullptr) return 0;
  if (im->kind == MRI_float) {
    float *f = mri_float_ptr(im);
    return (f == nullptr) ? 0 : THD_zero_nonfinite_floats(im->nvox, f);
  }
  if (im->kind == MRI_complex) {
    complex *c = mri_complex_ptr(im);
    return (c == nullptr) ? 0 : THD_zero_nonfinite_complex(im->nvox, c);
  }
  return 0;
}
