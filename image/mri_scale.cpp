// In-place scaling and image equality.
#include "image/mri_scale.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "image/mri_internal.h"
#include "runtime/trace.h"

namespace {

// Truncation toward zero of (float)v * fac, saturated to [lo, hi]; NaN -> 0.
template <typename T>
inline T scale_int(T v, float fac, double lo, double hi) {
  // The product is formed in float, so 32-bit integers beyond 2 to the 24th lose low bits:
  // 16777217 times 2 gives 33554432.
  const float w = static_cast<float>(v) * fac;
  if (std::isnan(w)) return T(0);
  // The bounds are applied before the cast, which is undefined for values outside T. A byte of 200
  // times 1.5 gives 255, and a short of 7 times -0.5 gives -3.
  if (w <= lo) return static_cast<T>(lo);
  if (w >= hi) return static_cast<T>(hi);
  return static_cast<T>(w);
}

}  // namespace

void mri_scale_inplace(float fac, MRI_IMAGE *im) {
  ENTRY("mri_scale_inplace");
  // A factor of 0 leaves the pixels alone; it does not clear them.
  if (im == nullptr || fac == 1.0f || fac == 0.0f) EXRETURN;
  void *par = mri_data_pointer(im);
  if (par == nullptr || im->nvox == 0) EXRETURN;
  const int64_t n = im->nvox;
  switch (im->kind) {
    case MRI_byte: {
      auto *p = static_cast<uint8_t *>(par);
      for (int64_t i = 0; i < n; ++i) p[i] = scale_int<uint8_t>(p[i], fac, 0.0, 255.0);
    } break;
    case MRI_short: {
      auto *p = static_cast<int16_t *>(par);
      for (int64_t i = 0; i < n; ++i) p[i] = scale_int<int16_t>(p[i], fac, -32768.0, 32767.0);
    } break;
    case MRI_int: {
      auto *p = static_cast<int32_t *>(par);
      // The upper bound is the largest float below 2 to the 31st, so positive overflow stops at
      // 2147483520.
      for (int64_t i = 0; i < n; ++i) p[i] = scale_int<int32_t>(p[i], fac, -2147483648.0, 2147483520.0);
    } break;
    case MRI_float: {
      auto *p = static_cast<float *>(par);
      for (int64_t i = 0; i < n; ++i) p[i] *= fac;
    } break;
    case MRI_double: {
      auto *p = static_cast<double *>(par);
      const double dfac = fac;
      for (int64_t i = 0; i < n; ++i) p[i] *= dfac;
    } break;
    case MRI_complex: {
      auto *p = static_cast<complex *>(par);
      for (int64_t i = 0; i < n; ++i) {
        p[i].r *= fac;
        p[i].i *= fac;
      }
    } break;
    case MRI_rgb: {
      auto *p = static_cast<uint8_t *>(par);
      for (int64_t i = 0; i < 3 * n; ++i) p[i] = scale_int<uint8_t>(p[i], fac, 0.0, 255.0);
    } break;
    default:
      break;
  }
  EXRETURN;
}

// Dimensions are not compared, so a 4 by 6 and a 6 by 4 image with the same bytes are equal.
int mri_equal(MRI_IMAGE *a, MRI_IMAGE *b) {
  ENTRY("mri_equal");
  if (a == b) RETURN(1);
  if (a == nullptr || b == nullptr) RETURN(0);
  if (a->nvox != b->nvox || a->kind != b->kind || a->pixel_size != b->pixel_size) RETURN(0);
  const void *pa = mri_data_pointer(a);
  const void *pb = mri_data_pointer(b);
  if (pa == nullptr || pb == nullptr) RETURN(0);
  const size_t nb = static_cast<size_t>(a->nvox) * static_cast<size_t>(a->pixel_size);
  // The comparison is bitwise: 0.0 and -0.0 differ, while NaNs with identical bits match.
  RETURN(std::memcmp(pa, pb, nb) == 0 ? 1 : 0);
}
