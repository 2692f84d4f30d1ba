// Scans that zero NaN and infinite values of float and complex pixels.
#pragma once

#include <cstdint>

#include "image/mri_image.h"

// Each returns the number of float values replaced by 0 (a complex value
// counts its parts).  Null arrays, n <= 0 and other image kinds give 0.
int64_t THD_zero_nonfinite_floats(int64_t n, float *far);
int64_t THD_zero_nonfinite_complex(int64_t n, complex *car);
int64_t mri_zero_nonfinite(MRI_IMAGE *im);
