// Conversion to short. Out-of-range results saturate and NaN becomes 0 (a
// plain float-to-integer cast of such values is undefined behaviour).
#include "image/mri_to_short.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "image/mri_internal.h"
#include "image/mri_max.h"
#include "runtime/trace.h"

namespace {

// Clipped rounding: -32767..32767, nearest with ties to even, NaN -> 0.
inline int16_t clip_round(double v) {
  if (std::isnan(v)) return 0;
  // The lower limit is -32767, so -32768 never results from this rounding: -40000 and -32768 both
  // give -32767.
  if (v < -32767.0) return -32767;
  if (v > 32767.0) return 32767;
  return static_cast<int16_t>(std::nearbyint(v));
}
inline int16_t clip_roundf(float v) {
  if (std::isnan(v)) return 0;
  if (v < -32767.0f) return -32767;
  if (v > 32767.0f) return 32767;
  return static_cast<int16_t>(std::nearbyintf(v));
}
// Truncation toward zero, saturated to the short range, NaN -> 0.
inline int16_t trunc_sat(double v) {
  if (std::isnan(v)) return 0;
  // This limit is one below that of clip_round. Inside the range the fraction is dropped, so 2.9
  // gives 2 and -2.9 gives -2.
  if (v <= -32768.0) return -32768;
  if (v >= 32767.0) return 32767;
  return static_cast<int16_t>(v);
}

MRI_IMAGE *new_short_like(const MRI_IMAGE *im) {
  return mri_new_7D_generic(im->nx, im->ny, im->nz, im->nt, im->nu, im->nv, im->nw, MRI_short, 1);
}

}  // namespace

// The kind decides how a fraction is treated: byte, short, int and float sources round to nearest,
// while double, complex and rgb sources truncate. At scl 1, a pixel of 2.7 gives 3 from a float
// image but 2 from a double one.
MRI_IMAGE *mri_to_short(double scl, MRI_IMAGE *im) {
  ENTRY("mri_to_short");
  if (im == nullptr) RETURN(nullptr);
  MRI_IMAGE *out = new_short_like(im);
  auto *sar = static_cast<int16_t *>(out->data);

  // A scl of 0 asks for automatic scaling that brings the largest magnitude to 10000: a float
  // image whose extreme value is -4 gets scl 2500. Byte, short and rgb images are not stretched
  // and use 1.
  if (scl == 0.0) {
    switch (im->kind) {
      case MRI_int: case MRI_float: case MRI_double: case MRI_complex: {
        double m = mri_maxabs(im);
        // For an all-zero image scl stays 0, which avoids the division by zero and still gives
        // zeros.
        if (m != 0.0) scl = 10000.0 / m;
      } break;
      default:
        scl = 1.0;
        break;
    }
  }
  if (im->kind < 0 || im->kind > MRI_rgb) MRI_FATAL("mri_to_short:  unrecognized image kind\n");

  const void *par = mri_data_pointer(im);
  const int64_t n = im->nvox;
  if (par != nullptr) {
    // At a scale of exactly 1 the byte, short, int and float cases skip the multiplication.
    const bool one = (scl == 1.0);
    switch (im->kind) {
      case MRI_byte: {
        auto *p = static_cast<const uint8_t *>(par);
        for (int64_t i = 0; i < n; ++i) sar[i] = one ? p[i] : clip_round(p[i] * scl);
      } break;
      case MRI_short: {
        auto *p = static_cast<const int16_t *>(par);
        // The plain copy also preserves -32768, which clip_round would change to -32767.
        if (one)
          std::memcpy(sar, p, sizeof(int16_t) * static_cast<size_t>(n));
        else
          for (int64_t i = 0; i < n; ++i) sar[i] = clip_round(p[i] * scl);
      } break;
      case MRI_int: {
        auto *p = static_cast<const int32_t *>(par);
        for (int64_t i = 0; i < n; ++i)
          sar[i] = one ? static_cast<int16_t>(p[i] < -32767 ? -32767 : (p[i] > 32767 ? 32767 : p[i]))
                       : clip_round(p[i] * scl);
      } break;
      case MRI_float: {
        auto *p = static_cast<const float *>(par);
        for (int64_t i = 0; i < n; ++i) sar[i] = one ? clip_roundf(p[i]) : clip_round(p[i] * scl);
      } break;
      case MRI_double: {
        auto *p = static_cast<const double *>(par);
        for (int64_t i = 0; i < n; ++i) sar[i] = trunc_sat(p[i] * scl);
      } break;
      case MRI_complex: {
        auto *p = static_cast<const complex *>(par);
        for (int64_t i = 0; i < n; ++i) sar[i] = trunc_sat(static_cast<double>(complex_abs(p[i])) * scl);
      } break;
      case MRI_rgb: {
        auto *p = static_cast<const uint8_t *>(par);
        // The scale is folded into the weights, so it costs nothing extra per pixel. With scl 2,
        // the pixel (10, 20, 30) has brightness 18.15 and gives 36.3, truncated to 36.
        const float wr = static_cast<float>(0.299 * scl), wg = static_cast<float>(0.587 * scl),
                    wb = static_cast<float>(0.114 * scl);
        for (int64_t i = 0; i < n; ++i) {
          float v = (wr * p[3 * i] + wg * p[3 * i + 1]) + wb * p[3 * i + 2];
          sar[i] = trunc_sat(v);
        }
      } break;
    }
  }
  mri_copy_aux(out, im);
  RETURN(out);
}

// Maps each pixel by (value - lev) * scl and then limits the stored shorts to bot..top. Complex
// and rgb pixels are only multiplied by scl; lev is not subtracted from them.
MRI_IMAGE *mri_to_short_sclip(double scl, double lev, int bot, int top, MRI_IMAGE *im) {
  ENTRY("mri_to_short_sclip");
  if (im == nullptr) RETURN(nullptr);
  MRI_IMAGE *out = new_short_like(im);
  auto *sar = static_cast<int16_t *>(out->data);

  if (scl == 0.0) {
    // The complex and rgb cases below subtract no level, so their range is measured from 0.
    double lo = (im->kind == MRI_complex || im->kind == MRI_rgb) ? 0.0 : mri_min(im);
    double hi = mri_max(im);
    double r = (hi > lo) ? hi - lo : 1.0;
    // scl has to be computed before lev is overwritten, as it uses the caller's lev. For floats
    // -5..15 and lev 1000, scl is 1000.99 / 20 = 50.0495 and lev becomes -5; then 15 gives 1000
    // and 5 gives 500 after truncation.
    scl = (lev + 0.99) / r;
    lev = lo;
  }
  if (im->kind < 0 || im->kind > MRI_rgb) MRI_FATAL("mri_to_short_scl:  unrecognized image kind\n");

  // The float copies serve every kind except double, which uses scl and lev at full precision.
  const float fs = static_cast<float>(scl), fl = static_cast<float>(lev);
  const void *par = mri_data_pointer(im);
  const int64_t n = im->nvox;
  if (par != nullptr) {
    switch (im->kind) {
      case MRI_byte: {
        auto *p = static_cast<const uint8_t *>(par);
        for (int64_t i = 0; i < n; ++i) {
          float w = (p[i] - fl) * fs;
          sar[i] = std::isnan(w) ? 0 : (w < 0.0f ? 0 : (w > 255.0f ? 255 : static_cast<int16_t>(std::nearbyintf(w))));
        }
      } break;
      case MRI_short: {
        auto *p = static_cast<const int16_t *>(par);
        // Shorts are rounded to nearest here, whereas the int, float, double, complex and rgb
        // cases truncate.
        for (int64_t i = 0; i < n; ++i) sar[i] = clip_roundf((p[i] - fl) * fs);
      } break;
      case MRI_int: {
        auto *p = static_cast<const int32_t *>(par);
        for (int64_t i = 0; i < n; ++i) sar[i] = trunc_sat((static_cast<float>(p[i]) - fl) * fs);
      } break;
      case MRI_float: {
        auto *p = static_cast<const float *>(par);
        for (int64_t i = 0; i < n; ++i) sar[i] = trunc_sat((p[i] - fl) * fs);
      } break;
      case MRI_double: {
        auto *p = static_cast<const double *>(par);
        for (int64_t i = 0; i < n; ++i) sar[i] = trunc_sat((p[i] - lev) * scl);
      } break;
      case MRI_complex: {
        auto *p = static_cast<const complex *>(par);
        for (int64_t i = 0; i < n; ++i) sar[i] = trunc_sat(complex_abs(p[i]) * fs);
      } break;
      case MRI_rgb: {
        auto *p = static_cast<const uint8_t *>(par);
        // As in mri_to_short, the weights already contain the scale.
        const float wr = static_cast<float>(0.299 * fs), wg = static_cast<float>(0.587 * fs),
                    wb = static_cast<float>(0.114 * fs);
        for (int64_t i = 0; i < n; ++i) {
          float v = (wr * p[3 * i] + wg * p[3 * i + 1]) + wb * p[3 * i + 2];
          sar[i] = trunc_sat(v);
        }
      } break;
    }
    // Limits that are equal or reversed switch this step off. It works on the finished shorts, so
    // with limits 0 and 255 the results -5, 12 and 300 become 0, 12 and 255.
    if (bot < top && n > 0) {
      for (int64_t i = 0; i < n; ++i) {
        if (sar[i] < bot) sar[i] = static_cast<int16_t>(bot);
        else if (sar[i] > top) sar[i] = static_cast<int16_t>(top);
      }
    }
  }
  mri_copy_aux(out, im);
  RETURN(out);
}

// The limits 0, 0 fail the bot < top test, so the mapping is used without the final clipping.
MRI_IMAGE *mri_to_short_scl(double scl, double lev, MRI_IMAGE *im) {
  return mri_to_short_sclip(scl, lev, 0, 0, im);
}
