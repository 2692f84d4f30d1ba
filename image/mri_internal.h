// Helpers shared by the image-layer sources (not part of the public API).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "image/mri_image.h"
#include "runtime/messages.h"

namespace mri_internal {

// printf-style formatting into a std::string.
std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// Brightness of a colour value: (0.299 r + 0.587 g) + 0.114 b in double.
inline double brightness(uint8_t r, uint8_t g, uint8_t b) {
  return (0.299 * r + 0.587 * g) + 0.114 * b;
}

// A float-to-integer conversion that saturates at the target range and maps
// NaN to 0 (a plain cast of an out-of-range float is undefined behaviour).
template <typename T>
inline T saturate(double v, double lo, double hi) {
  if (!(v == v)) return T(0);
  if (v <= lo) return static_cast<T>(lo);
  if (v >= hi) return static_cast<T>(hi);
  return static_cast<T>(v);
}

// Nearest integer (halves away from zero) with saturation.
template <typename T>
inline T round_saturate(double v, double lo, double hi) {
  if (!(v == v)) return T(0);
  return saturate<T>(std::round(v), lo, hi);
}

// The full trace level (only then are STATUS texts with numbers formatted).
bool trace_full();

}  // namespace mri_internal

// The fatal stop of the image routines (memory exhausted, an image kind no
// routine knows): the message, the source file and line of the check, the
// routine trace, exit status 1.
#define MRI_FATAL(...) \
  ORNU_fatal_stop_at(__FILE__, __LINE__, "%s", mri_internal::format(__VA_ARGS__).c_str())
#define MRI_FATAL_ERR(...) MRI_FATAL(__VA_ARGS__)

namespace mri_internal {

// A new zero-filled image of the given lengths and kind; for a float-vector
// kind the result gets vector length vdim (so pixel_size matches a source
// of that vector length).
MRI_IMAGE *new_like_kind(int nx, int ny, int nz, int nt, int nu, int nv, int nw, int kind,
                         int vdim);

}  // namespace mri_internal
