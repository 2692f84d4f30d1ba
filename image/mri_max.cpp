// Extrema of images. Every scan starts from the first value that qualifies
// (not NaN; for the _nz forms also not zero), so images whose values all
// equal the smallest or largest value of their kind give their true
// extremes. When no value qualifies the fixed start value of the kind is
// returned instead.
#include "image/mri_max.h"

#include <cmath>
#include <cstdint>

#include "image/mri_internal.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

// Calls f(index, compared quantity) for every value of an image of kind
// 0..6; returns false for another kind or missing pixels.
template <typename F>
bool scan_values(MRI_IMAGE *im, F &&f) {
  // Going through mri_data_pointer brings delayed or purged pixels back before the scan. When that
  // yields nothing, f is never called and the false result lets callers return their neutral
  // value.
  const void *par = mri_data_pointer(im);
  if (par == nullptr) return false;
  const int64_t n = im->nvox;
  switch (im->kind) {
    case MRI_byte: {
      auto *p = static_cast<const uint8_t *>(par);
      for (int64_t i = 0; i < n; ++i) f(i, static_cast<double>(p[i]));
    } return true;
    case MRI_short: {
      auto *p = static_cast<const int16_t *>(par);
      for (int64_t i = 0; i < n; ++i) f(i, static_cast<double>(p[i]));
    } return true;
    case MRI_int: {
      auto *p = static_cast<const int32_t *>(par);
      // A double holds every 32-bit integer exactly, so comparing in double loses nothing for the
      // integer kinds.
      for (int64_t i = 0; i < n; ++i) f(i, static_cast<double>(p[i]));
    } return true;
    case MRI_float: {
      auto *p = static_cast<const float *>(par);
      for (int64_t i = 0; i < n; ++i) f(i, static_cast<double>(p[i]));
    } return true;
    case MRI_double: {
      auto *p = static_cast<const double *>(par);
      for (int64_t i = 0; i < n; ++i) f(i, p[i]);
    } return true;
    case MRI_complex: {
      auto *p = static_cast<const complex *>(par);
      for (int64_t i = 0; i < n; ++i) f(i, static_cast<double>(complex_abs(p[i])));
    } return true;
    case MRI_rgb: {
      // The pixels are walked as bytes, three per value, yet f receives the pixel index i and not
      // a byte offset. A pure red pixel (255, 0, 0) is compared as 76.245.
      auto *p = static_cast<const uint8_t *>(par);
      for (int64_t i = 0; i < n; ++i)
        f(i, mri_internal::brightness(p[3 * i], p[3 * i + 1], p[3 * i + 2]));
    } return true;
    default:
      return false;
  }
}

// The range test relies on the order of the kind codes: rgba and fvect come after MRI_rgb and are
// refused, as are negative codes.
bool kind_ok(const MRI_IMAGE *im) { return im != nullptr && im->kind >= 0 && im->kind <= MRI_rgb; }

// Start values used when no value qualifies.
double start_max(int kind) {
  // In mri_max these are reached only by float or double images that are entirely NaN, because
  // integer values, brightness and complex_abs are never NaN. In mri_indmax_nz an image of zeros
  // reaches them too.
  switch (kind) {
    case MRI_byte: return 0.0;
    case MRI_short: return -32767.0;
    case MRI_int: return -2147483647.0;
    case MRI_float: case MRI_complex: return static_cast<double>(-1e38f);
    case MRI_double: return -1e38;
    default: return 0.0;  // rgb in mri_max / mri_indmax_nz
  }
}

double start_min(int kind) {
  switch (kind) {
    case MRI_byte: return 255.0;
    case MRI_short: return 32767.0;
    case MRI_int: return 2147483647.0;
    case MRI_float: case MRI_complex: return static_cast<double>(1e38f);
    case MRI_double: return 1e38;
    default: return 255.9;  // rgb in mri_min
  }
}

// Running extreme that starts at the first qualifying value.
struct Extreme {
  // The seen flag, not a sentinel in v, marks the empty state, so the first value offered is
  // accepted whatever its size. Callers must filter out NaN first: a NaN taken as the first value
  // would stay, since every later comparison with it is false.
  bool seen = false;
  double v = 0.0;
  int64_t idx = -1;
  void max(int64_t i, double x) {
    // The strict comparison keeps the earliest index among equal values: 5, 9, 9 leaves idx at 1.
    if (!seen || x > v) { v = x; idx = i; seen = true; }
  }
  void min(int64_t i, double x) {
    if (!seen || x < v) { v = x; idx = i; seen = true; }
  }
};

}  // namespace

double mri_max(MRI_IMAGE *im) {
  ENTRY("mri_max");
  if (!kind_ok(im)) {
    ERROR_message("mri_max: unknown image kind");
    RETURN(0.0);
  }
  Extreme e;
  // Infinities are not filtered and can be the result; only NaN is skipped. Missing pixels give 0,
  // not the start value.
  if (!scan_values(im, [&](int64_t i, double x) { if (!std::isnan(x)) e.max(i, x); })) RETURN(0.0);
  RETURN(e.seen ? e.v : start_max(im->kind));
}

double mri_maxabs(MRI_IMAGE *im) {
  ENTRY("mri_maxabs");
  if (!kind_ok(im)) {
    ERROR_message("mri_max: unknown image kind");
    RETURN(0.0);
  }
  // Brightness is never negative, so the plain maximum is already the largest absolute value.
  if (im->kind == MRI_rgb) RETURN(mri_max(im));
  double m = 0.0;
  // No NaN test is needed here, because a NaN fails x > m and leaves m alone. Starting at 0 is
  // right for absolute values and also serves as the answer when there are no pixels. The
  // conversion to double comes before fabs, so a short of -32768 correctly gives 32768.
  scan_values(im, [&](int64_t, double x) { x = std::fabs(x); if (x > m) m = x; });
  RETURN(m);
}

double mri_min(MRI_IMAGE *im) {
  ENTRY("mri_min");
  if (!kind_ok(im)) {
    ERROR_message("mri_min: unknown image kind");
    RETURN(0.0);
  }
  Extreme e;
  if (!scan_values(im, [&](int64_t i, double x) { if (!std::isnan(x)) e.min(i, x); })) RETURN(0.0);
  RETURN(e.seen ? e.v : start_min(im->kind));
}

double_pair mri_minmax(MRI_IMAGE *im) {
  ENTRY("mri_minmax");
  double_pair r{0.0, 0.0};
  if (im == nullptr || (im->kind != MRI_byte && im->kind != MRI_short && im->kind != MRI_float)) {
    ERROR_message("mri_minmax: unknown image kind");
    RETURN(r);
  }
  // Both extremes are gathered in one pass over the pixels, with the same NaN filter, so either
  // both are seen or neither is.
  Extreme lo, hi;
  if (!scan_values(im, [&](int64_t i, double x) {
        if (std::isnan(x)) return;
        lo.min(i, x);
        hi.max(i, x);
      }))
    RETURN(r);
  r.a = lo.seen ? lo.v : start_min(im->kind);
  r.b = hi.seen ? hi.v : start_max(im->kind);
  RETURN(r);
}

double_pair mri_minmax_nz(MRI_IMAGE *im) {
  ENTRY("mri_minmax_nz");
  double_pair r{0.0, 0.0};
  // int and double are refused separately because kind_ok would accept them.
  if (im == nullptr || im->kind == MRI_int || im->kind == MRI_double || !kind_ok(im)) {
    ERROR_message("mri_minmax_nz: unknown image kind");
    RETURN(r);
  }
  Extreme lo, hi;
  // The scan's result can be ignored: without pixels nothing is seen and r stays (0,0).
  scan_values(im, [&](int64_t i, double x) {
    if (x == 0.0 || std::isnan(x)) return;
    lo.min(i, x);
    hi.max(i, x);
  });
  // lo and hi are fed the same values, so testing one flag covers both.
  if (lo.seen) { r.a = lo.v; r.b = hi.v; }
  RETURN(r);
}

intfloat mri_indmax_nz(MRI_IMAGE *im) {
  ENTRY("mri_indmax_nz");
  intfloat r{-1, 0.0f};
  if (!kind_ok(im)) RETURN(r);
  Extreme e;
  // Dropping zeros matters when the other values are negative: for 0, -3, -7 the result is index 1
  // with value -3, not the zero at index 0.
  if (!scan_values(im, [&](int64_t i, double x) { if (x != 0.0 && !std::isnan(x)) e.max(i, x); }))
    RETURN(r);
  if (e.seen) {
    // The narrowing to int is exact because image creation keeps nvox below 2^31.
    r.i = static_cast<int>(e.idx);
    r.a = static_cast<float>(e.v);
  } else {
    // The index stays -1 here, which is how a caller tells this start value from a real pixel
    // value.
    r.a = static_cast<float>(start_max(im->kind));
  }
  RETURN(r);
}

intfloat mri_indmin_nz(MRI_IMAGE *im) {
  ENTRY("mri_indmin_nz");
  intfloat r{-1, 0.0f};
  if (!kind_ok(im)) RETURN(r);
  Extreme e;
  if (!scan_values(im, [&](int64_t i, double x) { if (x != 0.0 && !std::isnan(x)) e.min(i, x); }))
    RETURN(r);
  if (e.seen) {
    r.i = static_cast<int>(e.idx);
    r.a = static_cast<float>(e.v);
  } else {
    // rgb uses 255.0 here in place of the 255.9 that start_min would give.
    r.a = static_cast<float>(im->kind == MRI_rgb ? 255.0 : start_min(im->kind));
  }
  RETURN(r);
}
