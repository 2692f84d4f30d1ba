// Conversion to byte and byte masks. Out-of-range results saturate to
// 0..255 and NaN becomes 0.
#include "image/mri_to_byte.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image/mri_internal.h"
#include "image/mri_max.h"
#include "runtime/trace.h"

namespace {

// Byte clipping with rounding (ties to even); NaN -> 0.
inline uint8_t clip_round_byte(double w) {
  if (std::isnan(w) || w < 0.0) return 0;
  if (w > 255.0) return 255;
  return static_cast<uint8_t>(std::nearbyint(w));
}
inline uint8_t clip_round_bytef(float w) {
  // The range tests come before the cast, because casting a NaN or an out-of-range float to
  // uint8_t is undefined. In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
  if (std::isnan(w) || w < 0.0f) return 0;
  if (w > 255.0f) return 255;
  return static_cast<uint8_t>(std::nearbyintf(w));
}
// Truncation toward zero, saturated to 0..255; NaN -> 0.
inline uint8_t trunc_byte(double w) {
  if (std::isnan(w) || w <= 0.0) return 0;
  if (w >= 255.0) return 255;
  return static_cast<uint8_t>(w);
}

MRI_IMAGE *new_byte_like(const MRI_IMAGE *im) {
  return mri_new_7D_generic(im->nx, im->ny, im->nz, im->nt, im->nu, im->nv, im->nw, MRI_byte, 1);
}

}  // namespace

// Runs over the kind twice: the first switch finds lo and scale, the second applies them to each
// pixel. Byte pixels are copied as they are and rgb pixels become their brightness, so neither is
// stretched.
MRI_IMAGE *mri_to_byte(MRI_IMAGE *im) {
  ENTRY("mri_to_byte");
  if (im == nullptr) RETURN(nullptr);
  MRI_IMAGE *out = new_byte_like(im);
  auto *bar = static_cast<uint8_t *>(out->data);

  double scale = 1.0, lo = 0.0;
  switch (im->kind) {
    case MRI_short: case MRI_int: case MRI_float: case MRI_double: {
      lo = mri_min(im);
      double hi = mri_max(im);
      // A constant image has lo equal to hi; a range of 1 then avoids dividing by zero, and its
      // pixels come out as 0.
      double r = (lo < hi) ? hi - lo : 1.0;
      // With 255.9 instead of 255 the maximum still truncates to 255. For shorts 100..300 the
      // scale is 1.2795, so 300 gives 255.9 and then 255, and 200 gives 127.95 and then 127.
      scale = 255.9 / r;
    } break;
    case MRI_complex: {
      // Only the maximum counts for complex pixels. lo stays 0, so the smallest magnitude is not
      // shifted down to 0.
      double m = mri_max(im);
      scale = (m > 0.0) ? 255.9 / m : 0.0;  // all-zero magnitudes give zeros
    } break;
    default:
      break;
  }
  // The test relies on the order of the kind constants, with MRI_rgb as the last one converted
  // here. It lets the switch below do without a default case.
  if (im->kind < 0 || im->kind > MRI_rgb) MRI_FATAL("mri_to_byte:  unrecognized image kind\n");

  const void *par = mri_data_pointer(im);
  const int64_t n = im->nvox;
  // A source without pixel data still yields an output image; only the conversion is skipped.
  if (par != nullptr) {
    switch (im->kind) {
      case MRI_byte:
        std::memcpy(bar, par, static_cast<size_t>(n));
        break;
      case MRI_short: {
        auto *p = static_cast<const int16_t *>(par);
        // Both operands are int in the subtraction, so a difference of two shorts, at most 65535,
        // cannot overflow.
        const int ilo = static_cast<int>(lo);
        for (int64_t i = 0; i < n; ++i) bar[i] = trunc_byte(static_cast<double>(p[i] - ilo) * scale);
      } break;
      case MRI_int: {
        // The difference is formed in 64 bits, so a range wider than 32 bits
        // does not overflow.
        auto *p = static_cast<const int32_t *>(par);
        const int64_t ilo = static_cast<int64_t>(lo);
        for (int64_t i = 0; i < n; ++i) bar[i] = trunc_byte(static_cast<double>(p[i] - ilo) * scale);
      } break;
      case MRI_float: {
        auto *p = static_cast<const float *>(par);
        const float flo = static_cast<float>(lo);
        for (int64_t i = 0; i < n; ++i) bar[i] = trunc_byte(static_cast<double>(p[i] - flo) * scale);
      } break;
      case MRI_double: {
        auto *p = static_cast<const double *>(par);
        for (int64_t i = 0; i < n; ++i) bar[i] = trunc_byte((p[i] - lo) * scale);
      } break;
      case MRI_complex: {
        auto *p = static_cast<const complex *>(par);
        for (int64_t i = 0; i < n; ++i) bar[i] = trunc_byte(static_cast<double>(complex_abs(p[i])) * scale);
      } break;
      case MRI_rgb: {
        auto *p = static_cast<const uint8_t *>(par);
        // The weights add up to 1, so the result stays within the byte range. It is rounded, not
        // truncated: pure red (255, 0, 0) gives 76.245 and then 76.
        const float wr = 0.299f, wg = 0.587f, wb = 0.114f;
        for (int64_t i = 0; i < n; ++i)
          bar[i] = clip_round_bytef((wr * p[3 * i] + wg * p[3 * i + 1]) + wb * p[3 * i + 2]);
      } break;
    }
  }
  mri_copy_aux(out, im);
  RETURN(out);
}

// Kinds byte to float are computed in float and rounded, while double is computed in double and
// truncated: at scl 1 and lev 0, 2.7 gives 3 from a float image and 2 from a double one. Complex
// magnitudes are multiplied by scl without subtracting lev, then truncated.
MRI_IMAGE *mri_to_byte_scl(double scl, double lev, MRI_IMAGE *im) {
  ENTRY("mri_to_byte_scl");
  if (im == nullptr) RETURN(nullptr);
  MRI_IMAGE *out = new_byte_like(im);
  auto *bar = static_cast<uint8_t *>(out->data);

  // In this mode lev on entry sets the size of the output range, and afterwards it holds the level
  // to subtract. For shorts 10..110 and lev 255, scl becomes 255.99 / 100 = 2.5599 and lev becomes
  // 10, so 110 gives 255.99 and is clipped to 255.
  if (scl == 0.0) {
    double lo = (im->kind == MRI_complex) ? 0.0 : mri_min(im);
    double hi = mri_max(im);
    double r = (hi > lo) ? hi - lo : 1.0;
    scl = (lev + 0.99) / r;
    lev = lo;
  }
  if (im->kind < 0 || im->kind > MRI_complex) MRI_FATAL("mri_to_byte_scl:  unrecognized image kind\n");

  const float fs = static_cast<float>(scl), fl = static_cast<float>(lev);
  const void *par = mri_data_pointer(im);
  const int64_t n = im->nvox;
  if (par != nullptr) {
    switch (im->kind) {
      case MRI_byte: {
        auto *p = static_cast<const uint8_t *>(par);
        for (int64_t i = 0; i < n; ++i) bar[i] = clip_round_bytef((static_cast<float>(p[i]) - fl) * fs);
      } break;
      case MRI_short: {
        auto *p = static_cast<const int16_t *>(par);
        for (int64_t i = 0; i < n; ++i) bar[i] = clip_round_bytef((static_cast<float>(p[i]) - fl) * fs);
      } break;
      case MRI_int: {
        auto *p = static_cast<const int32_t *>(par);
        for (int64_t i = 0; i < n; ++i) bar[i] = clip_round_bytef((static_cast<float>(p[i]) - fl) * fs);
      } break;
      case MRI_float: {
        auto *p = static_cast<const float *>(par);
        for (int64_t i = 0; i < n; ++i) bar[i] = clip_round_bytef((p[i] - fl) * fs);
      } break;
      case MRI_double: {
        auto *p = static_cast<const double *>(par);
        for (int64_t i = 0; i < n; ++i) bar[i] = trunc_byte((p[i] - lev) * scl);
      } break;
      case MRI_complex: {
        auto *p = static_cast<const complex *>(par);
        for (int64_t i = 0; i < n; ++i) bar[i] = trunc_byte(complex_abs(p[i]) * fs);
      } break;
    }
  }
  mri_copy_aux(out, im);
  RETURN(out);
}

uint8_t *mri_to_bytemask(MRI_IMAGE *im, float bot, float top) {
  ENTRY("mri_to_bytemask");
  if (im == nullptr) RETURN(nullptr);
  const int64_t n = im->nvox;
  // At least one byte is requested, since calloc may return null for a size of 0 and that would
  // look like a failure. The zero fill means that rejected pixels need no write.
  auto *mask = static_cast<uint8_t *>(std::calloc(static_cast<size_t>(n > 0 ? n : 1), 1));
  if (mask == nullptr) {
    std::fprintf(stderr, "** failed to alloc %lld bytes for mask\n", static_cast<long long>(n));
    RETURN(nullptr);
  }
  if (im->kind != MRI_byte && im->kind != MRI_short && im->kind != MRI_int && im->kind != MRI_float) {
    std::fprintf(stderr, "** mri_to_bytemask: invalid kind %d\n", im->kind);
    std::free(mask);
    RETURN(nullptr);
  }
  const void *par = mri_data_pointer(im);
  // Missing pixel data gives an all-zero mask, not null, so the caller still has an array to free.
  if (par == nullptr) RETURN(mask);
  // True when the bounds apply. A NaN bound or top < bot makes it false, and the bounds are then
  // ignored.
  const bool open = !(std::isnan(bot) || std::isnan(top)) && top >= bot;

  switch (im->kind) {
    case MRI_byte: {
      auto *p = static_cast<const uint8_t *>(par);
      int lo = 0, hi = 255;
      if (open) {
        // Without this early return, clipping would turn 300..400 into 255..255 and select pixels
        // of 255. A range such as -20..-10 gets through and becomes 0..0, which the non-zero test
        // below then empties.
        if (!(top > -255.5f && bot < 255.5f)) RETURN(mask);
        lo = clip_round_bytef(bot);
        hi = clip_round_bytef(top);
      }
      for (int64_t i = 0; i < n; ++i)
        if (p[i] != 0 && p[i] >= lo && p[i] <= hi) mask[i] = 1;
    } break;
    case MRI_short: {
      auto *p = static_cast<const int16_t *>(par);
      int lo = -32767, hi = 32767;
      if (open) {
        // The same guard as for bytes: a range wholly beyond the short limits must not collapse
        // onto the limit value and match it.
        if (!(top > -32767.5f && bot < 32767.5f)) RETURN(mask);
        auto cr = [](float v) {
          if (v < -32767.0f) return -32767;
          if (v > 32767.0f) return 32767;
          return static_cast<int>(std::nearbyintf(v));
        };
        lo = cr(bot);
        hi = cr(top);
      }
      for (int64_t i = 0; i < n; ++i)
        if (p[i] != 0 && p[i] >= lo && p[i] <= hi) mask[i] = 1;
    } break;
    case MRI_int: {
      auto *p = static_cast<const int32_t *>(par);
      int64_t lo = INT32_MIN, hi = INT32_MAX;
      if (open) {
        if (bot >= 2147483648.0f || top <= -2147483648.0f) RETURN(mask);
        auto ct = [](float v) -> int64_t {
          if (v <= -2147483648.0f) return INT32_MIN;
          // The constant rounds to 2147483648.0f, as a float has 24 significant bits. The largest
          // float that reaches the cast is therefore 2147483520, and the cast drops any fraction
          // instead of rounding it.
          if (v >= 2147483647.0f) return INT32_MAX;
          return static_cast<int64_t>(v);
        };
        lo = ct(bot);
        hi = ct(top);
      }
      for (int64_t i = 0; i < n; ++i)
        if (p[i] != 0 && p[i] >= lo && p[i] <= hi) mask[i] = 1;
    } break;
    case MRI_float: {
      auto *p = static_cast<const float *>(par);
      for (int64_t i = 0; i < n; ++i) {
        float v = p[i];
        if (v == 0.0f) continue;
        // A NaN pixel fails both comparisons and stays 0 when the bounds apply, but is flagged 1
        // when they do not.
        if (!open || (v >= bot && v <= top)) mask[i] = 1;
      }
    } break;
  }
  RETURN(mask);
}
