// Conversion to float.
#include "image/mri_to_float.h"

#include <cmath>
#include <cstdint>

#include "image/mri_fvect.h"
#include "image/mri_internal.h"
#include "image/mri_nonfinite.h"
#include "runtime/trace.h"

namespace {

// Converts images to float in three ways: plainly, times one factor, or times a separate factor
// for each pixel. The three routines follow the same path: refuse missing input, allocate the
// result with this helper, convert by kind, copy the auxiliary data, and replace non-finite values
// with 0. Because of that last pass, the loops may leave infinities and NaN in the result for a
// while. The single-factor routine hands factors 0 and 1 to the plain one.
MRI_IMAGE *new_float_like(const MRI_IMAGE *im) {
  return mri_new_7D_generic(im->nx, im->ny, im->nz, im->nt, im->nu, im->nv, im->nw, MRI_float, 1);
}

}  // namespace

MRI_IMAGE *mri_to_float(MRI_IMAGE *im) {
  ENTRY("mri_to_float");
  if (im == nullptr) RETURN(nullptr);
  const void *par = mri_data_pointer(im);
  if (par == nullptr) RETURN(nullptr);
  // This has to come before the kind test below, which ends the program for kinds outside byte to
  // rgba. The component image is returned directly and does not go through the non-finite pass at
  // the end.
  if (im->kind == MRI_fvect) RETURN(mri_fvect_to_subimage(im, 0));

  MRI_IMAGE *out = new_float_like(im);
  if (im->kind < 0 || im->kind > MRI_rgba)
    MRI_FATAL("mri_to_float: unrecognized image kind %d\n", im->kind);
  float *far = static_cast<float *>(out->data);
  const int64_t n = im->nvox;

  switch (im->kind) {
    case MRI_byte: {
      auto *p = static_cast<const uint8_t *>(par);
      for (int64_t i = 0; i < n; ++i) far[i] = p[i];
    } break;
    case MRI_short: {
      auto *p = static_cast<const int16_t *>(par);
      for (int64_t i = 0; i < n; ++i) far[i] = p[i];
    } break;
    case MRI_int: {
      auto *p = static_cast<const int32_t *>(par);
      // A float holds whole numbers exactly only up to 2^24, so larger ones may be rounded:
      // 16777217 becomes 16777216.
      for (int64_t i = 0; i < n; ++i) far[i] = static_cast<float>(p[i]);
    } break;
    case MRI_float: {
      auto *p = static_cast<const float *>(par);
      for (int64_t i = 0; i < n; ++i) far[i] = p[i];
    } break;
    case MRI_double: {
      auto *p = static_cast<const double *>(par);
      for (int64_t i = 0; i < n; ++i) {
        // Out-of-range doubles become 0 (a plain narrowing would be undefined).
        double v = p[i];
        far[i] = (std::isfinite(v) && std::fabs(v) <= 3.4028234663852886e38) ? static_cast<float>(v) : 0.0f;
      }
    } break;
    case MRI_complex: {
      auto *p = static_cast<const complex *>(par);
      for (int64_t i = 0; i < n; ++i) far[i] = complex_abs(p[i]);
    } break;
    case MRI_rgb: {
      auto *p = static_cast<const uint8_t *>(par);
      for (int64_t i = 0; i < n; ++i)
        far[i] = static_cast<float>(mri_internal::brightness(p[3 * i], p[3 * i + 1], p[3 * i + 2]));
    } break;
    case MRI_rgba: {
      // Pixels are four bytes apart, and the fourth byte does not affect the result.
      auto *p = static_cast<const uint8_t *>(par);
      for (int64_t i = 0; i < n; ++i)
        far[i] = static_cast<float>(mri_internal::brightness(p[4 * i], p[4 * i + 1], p[4 * i + 2]));
    } break;
  }

  mri_copy_aux(out, im);
  // Float sources are copied unchecked above, so this is where their NaN and infinite pixels
  // become 0.
  mri_zero_nonfinite(out);
  RETURN(out);
}

namespace {

// Narrows a double to float; values beyond the float range become infinite
// (and then 0) without undefined behaviour.
inline float narrow(double v) {
  if (std::isnan(v)) return NAN;
  if (v > 3.4028234663852886e38) return INFINITY;
  if (v < -3.4028234663852886e38) return -INFINITY;
  return static_cast<float>(v);
}

}  // namespace

// Byte, short, int, float and complex pixels are scaled in float, so a large int is rounded before
// the multiplication. Double, rgb and rgba pixels are scaled in double and then narrowed.
MRI_IMAGE *mri_scale_to_float(float scl, MRI_IMAGE *im) {
  ENTRY("mri_scale_to_float");
  if (im == nullptr) RETURN(nullptr);
  const void *par = mri_data_pointer(im);
  if (par == nullptr) RETURN(nullptr);
  // A factor of 0 means no scaling, not an all-zero image. This return is also the only way a
  // float-vector image gets converted here, so it must stay ahead of the kind test.
  if (scl == 0.0f || scl == 1.0f) RETURN(mri_to_float(im));

  MRI_IMAGE *out = new_float_like(im);
  float *far = static_cast<float *>(mri_data_pointer(out));
  if (far == nullptr) {
    // The new image belongs to this function until it is returned, so it is released on this early
    // exit.
    mri_free(out);
    RETURN(nullptr);
  }
  if (im->kind < 0 || im->kind > MRI_rgba)
    MRI_FATAL("mri_to_float:  unrecognized image kind %d\n", im->kind);
  const int64_t n = im->nvox;
  // Widening keeps double precision in the products with double pixels, but adds none to the
  // factor: 0.1f becomes about 0.10000000149.
  const double dscl = scl;

  switch (im->kind) {
    case MRI_byte: {
      auto *p = static_cast<const uint8_t *>(par);
      for (int64_t i = 0; i < n; ++i) far[i] = scl * static_cast<float>(p[i]);
    } break;
    case MRI_short: {
      auto *p = static_cast<const int16_t *>(par);
      for (int64_t i = 0; i < n; ++i) far[i] = scl * static_cast<float>(p[i]);
    } break;
    case MRI_int: {
      auto *p = static_cast<const int32_t *>(par);
      for (int64_t i = 0; i < n; ++i) far[i] = scl * static_cast<float>(p[i]);
    } break;
    case MRI_float: {
      auto *p = static_cast<const float *>(par);
      // The product may overflow to infinity, as 1e30 times 1e10 does; the pass at the end turns
      // it into 0.
      for (int64_t i = 0; i < n; ++i) far[i] = scl * p[i];
    } break;
    case MRI_double: {
      auto *p = static_cast<const double *>(par);
      for (int64_t i = 0; i < n; ++i) far[i] = narrow(dscl * p[i]);
    } break;
    case MRI_complex: {
      auto *p = static_cast<const complex *>(par);
      for (int64_t i = 0; i < n; ++i) far[i] = scl * complex_abs(p[i]);
    } break;
    case MRI_rgb: {
      auto *p = static_cast<const uint8_t *>(par);
      for (int64_t i = 0; i < n; ++i)
        far[i] = narrow(dscl * mri_internal::brightness(p[3 * i], p[3 * i + 1], p[3 * i + 2]));
    } break;
    case MRI_rgba: {
      auto *p = static_cast<const uint8_t *>(par);
      for (int64_t i = 0; i < n; ++i)
        far[i] = narrow(dscl * mri_internal::brightness(p[4 * i], p[4 * i + 1], p[4 * i + 2]));
    } break;
  }

  mri_copy_aux(out, im);
  mri_zero_nonfinite(out);
  RETURN(out);
}

MRI_IMAGE *mri_mult_to_float(const float *fac, MRI_IMAGE *im) {
  ENTRY("mri_mult_to_float");
  if (im == nullptr) RETURN(nullptr);
  const void *par = mri_data_pointer(im);
  if (par == nullptr || fac == nullptr) RETURN(nullptr);
  MRI_IMAGE *out = new_float_like(im);
  if (im->kind < 0 || im->kind > MRI_complex)
    MRI_FATAL("mri_to_float:  unrecognized image kind\n");
  float *far = static_cast<float *>(out->data);
  const int64_t n = im->nvox;

  // Zero entries count as 1: factors 2, 0 with pixels 5, 7 give 10, 7. Returning double makes the
  // products below double too, so an int pixel above 2^24 is not rounded before it is multiplied.
  // A NaN entry is used as it is, and its pixel ends as 0.
  auto f = [fac](int64_t i) -> double { return (fac[i] != 0.0f) ? static_cast<double>(fac[i]) : 1.0; };
  switch (im->kind) {
    case MRI_byte: {
      auto *p = static_cast<const uint8_t *>(par);
      for (int64_t i = 0; i < n; ++i) far[i] = narrow(p[i] * f(i));
    } break;
    case MRI_short: {
      auto *p = static_cast<const int16_t *>(par);
      for (int64_t i = 0; i < n; ++i) far[i] = narrow(p[i] * f(i));
    } break;
    case MRI_int: {
      auto *p = static_cast<const int32_t *>(par);
      for (int64_t i = 0; i < n; ++i) far[i] = narrow(p[i] * f(i));
    } break;
    case MRI_float: {
      auto *p = static_cast<const float *>(par);
      for (int64_t i = 0; i < n; ++i) far[i] = narrow(p[i] * f(i));
    } break;
    case MRI_double: {
      auto *p = static_cast<const double *>(par);
      for (int64_t i = 0; i < n; ++i) far[i] = narrow(p[i] * f(i));
    } break;
    case MRI_complex: {
      auto *p = static_cast<const complex *>(par);
      for (int64_t i = 0; i < n; ++i) far[i] = narrow(complex_abs(p[i]) * f(i));
    } break;
  }
  mri_copy_aux(out, im);
  // Clears the infinities that narrow returns for products beyond the float range, and the NaN
  // results.
  mri_zero_nonfinite(out);
  RETURN(out);
}
