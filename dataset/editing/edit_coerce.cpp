// Conversion of value arrays between datum kinds.
#include "dataset/editing/edit_coerce.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/mri_image.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

inline uint8_t byte_rule_f(float v) {
  if (!(v > 0.0f)) return 0;  // v <= 0 and NaN
  if (v >= 255.5f) return 255;
  return (uint8_t)(int)((double)v + 0.49);
}

// The same rule on a double, so that double input is not first rounded to float.
inline uint8_t byte_rule_d(double v) {
  if (!(v > 0.0)) return 0;
  if (v >= 255.5) return 255;
  return (uint8_t)(int)(v + 0.49);
}

// Rounds with halves moving up; values beyond the short range are clipped
// and a NaN stores 0, so the conversion never overflows.
inline int16_t short_rule(double v) {
  // The small offset breaks the ties that rint would send to the even neighbour: 2.5 becomes
  // 2.50001 and gives 3, and -2.5 becomes -2.49999 and gives -2.
  double r = std::rint(v + 0.00001);
  // A NaN fails both range checks below, so it has to be caught before the cast.
  if (!(r == r)) return 0;
  if (r > 32767.0) return 32767;
  if (r < -32768.0) return -32768;
  return (int16_t)r;
}

// These are the kinds that store_from_float can write, and its switch has no default: an output
// kind that skips this check would leave the output unwritten without a message.
inline bool real_in_ok(int k) {
  return k == MRI_byte || k == MRI_short || k == MRI_float || k == MRI_double || k == MRI_complex;
}

// Pulls each value through get as a float and stores it by the rule of the output kind. Input
// reading, scaling and magnitudes live in the getter, so one loop per output kind serves the input
// kinds that pass through float.
template <typename Get>
void store_from_float(int n, Get get, int otype, void *ovol) {
  switch (otype) {
    case MRI_byte: {
      uint8_t *o = static_cast<uint8_t *>(ovol);
      for (int i = 0; i < n; i++) o[i] = byte_rule_f(get(i));
    } break;
    case MRI_short: {
      int16_t *o = static_cast<int16_t *>(ovol);
      for (int i = 0; i < n; i++) o[i] = short_rule((double)get(i));
    } break;
    case MRI_float: {
      float *o = static_cast<float *>(ovol);
      for (int i = 0; i < n; i++) o[i] = get(i);
    } break;
    case MRI_double: {
      double *o = static_cast<double *>(ovol);
      for (int i = 0; i < n; i++) o[i] = (double)get(i);
    } break;
    case MRI_complex: {
      complex *o = static_cast<complex *>(ovol);
      for (int i = 0; i < n; i++) {
        // A real value becomes a complex number with zero imaginary part.
        o[i].r = get(i);
        o[i].i = 0.0f;
      }
    } break;
  }
}

}  // namespace

// Reduces rgb to grey floats, copies when the kinds match, and otherwise picks a reader by input
// kind. On an early return the output array is left as it was.
void EDIT_coerce_type(int nxyz, int itype, void *ivol, int otype, void *ovol) {
  ENTRY("EDIT_coerce_type");
  if (nxyz < 1 || ivol == nullptr || ovol == nullptr) EXRETURN;
  if (!(real_in_ok(itype) || itype == MRI_rgb)) {
    fprintf(stderr, "** Unknown itype=%d in EDIT_coerce_type\n", itype);
    EXRETURN;
  }
  if (!real_in_ok(otype)) {
    fprintf(stderr, "** Unknown otype=%d in EDIT_coerce_type\n", otype);
    EXRETURN;
  }
  const int n = nxyz;
  // Declared outside the block because ivol points into it until the conversion ends.
  std::vector<float> grey;
  // The weights add up to 1, so grey stays within 0..255: the pixel (100, 200, 50) gives 29.9 +
  // 117.4 + 5.7 = 153.
  if (itype == MRI_rgb) {
    const uint8_t *rgb = static_cast<const uint8_t *>(ivol);
    grey.resize((size_t)n);
    for (int i = 0; i < n; i++)
      grey[(size_t)i] = 0.299f * rgb[3 * i] + 0.587f * rgb[3 * i + 1] + 0.114f * rgb[3 * i + 2];
    // From here on the data count as float input, so rgb to float ends in the plain copy below.
    itype = MRI_float;
    ivol = grey.data();
  }
  // A copy of the bytes skips the rounding rules, so NaN values survive and complex data keep
  // their imaginary part.
  if (itype == otype) {
    memcpy(ovol, ivol, (size_t)n * (size_t)mri_kind_bytes(itype));
    EXRETURN;
  }
  switch (itype) {
    case MRI_byte: {
      const uint8_t *in = static_cast<const uint8_t *>(ivol);
      store_from_float(
          n, [in](int i) { return (float)in[i]; }, otype, ovol);
    } break;
    case MRI_short: {
      const int16_t *in = static_cast<const int16_t *>(ivol);
      if (otype == MRI_byte) {
        uint8_t *o = static_cast<uint8_t *>(ovol);
        // Whole numbers need clipping but no rounding: -5 stores 0 and 300 stores 255.
        for (int i = 0; i < n; i++) o[i] = (in[i] <= 0) ? 0 : (in[i] >= 255) ? 255 : (uint8_t)in[i];
      } else {
        store_from_float(
            n, [in](int i) { return (float)in[i]; }, otype, ovol);
      }
    } break;
    case MRI_float: {
      const float *in = static_cast<const float *>(ivol);
      store_from_float(
          n, [in](int i) { return in[i]; }, otype, ovol);
    } break;
    case MRI_double: {
      const double *in = static_cast<const double *>(ivol);
      // Byte and short results are rounded straight from the double. What is left for the default
      // is float and complex, whose parts are floats anyway; double to double was copied above.
      switch (otype) {
        case MRI_byte: {
          uint8_t *o = static_cast<uint8_t *>(ovol);
          for (int i = 0; i < n; i++) o[i] = byte_rule_d(in[i]);
        } break;
        case MRI_short: {
          int16_t *o = static_cast<int16_t *>(ovol);
          for (int i = 0; i < n; i++) o[i] = short_rule(in[i]);
        } break;
        default:
          store_from_float(
              n, [in](int i) { return (float)in[i]; }, otype, ovol);
      }
    } break;
    case MRI_complex: {
      const complex *in = static_cast<const complex *>(ivol);
      // Complex input is stored as its magnitude, so 3+4i gives 5 and the phase is lost.
      store_from_float(
          n, [in](int i) { return complex_abs(in[i]); }, otype, ovol);
    } break;
  }
  EXRETURN;
}

void EDIT_coerce_scale_type(int nxyz, float fac, int itype, void *ivol, int otype, void *ovol) {
  ENTRY("EDIT_coerce_scale_type");
  if (nxyz < 1 || ivol == nullptr || ovol == nullptr) EXRETURN;
  // A factor of 0 means no scaling, not multiplication by zero. The automatic scalers below rely
  // on this when they pass 0, and it is also the one path that accepts rgb input.
  if (fac == 0.0f || fac == 1.0f) {
    EDIT_coerce_type(nxyz, itype, ivol, otype, ovol);
    EXRETURN;
  }
  if (!real_in_ok(itype)) {
    fprintf(stderr, "** Unknown itype=%d in EDIT_coerce_scale_type\n", itype);
    EXRETURN;
  }
  if (!real_in_ok(otype)) {
    fprintf(stderr, "** Unknown otype=%d in EDIT_coerce_scale_type\n", otype);
    EXRETURN;
  }
  const int n = nxyz;
  switch (itype) {
    case MRI_byte: {
      const uint8_t *in = static_cast<const uint8_t *>(ivol);
      store_from_float(
          n, [in, fac](int i) { return (float)in[i] * fac; }, otype, ovol);
    } break;
    case MRI_short: {
      const int16_t *in = static_cast<const int16_t *>(ivol);
      store_from_float(
          n, [in, fac](int i) { return (float)in[i] * fac; }, otype, ovol);
    } break;
    case MRI_float: {
      const float *in = static_cast<const float *>(ivol);
      store_from_float(
          n, [in, fac](int i) { return in[i] * fac; }, otype, ovol);
    } break;
    case MRI_double: {
      const double *in = static_cast<const double *>(ivol);
      // Short and double results are computed wholly in double; the other kinds are narrowed to
      // float after the multiplication.
      const double dfac = fac;
      switch (otype) {
        case MRI_short: {
          int16_t *o = static_cast<int16_t *>(ovol);
          for (int i = 0; i < n; i++) o[i] = short_rule(in[i] * dfac);
        } break;
        case MRI_double: {
          double *o = static_cast<double *>(ovol);
          for (int i = 0; i < n; i++) o[i] = in[i] * dfac;
        } break;
        default:
          store_from_float(
              n, [in, dfac](int i) { return (float)(in[i] * dfac); }, otype, ovol);
      }
    } break;
    case MRI_complex: {
      const complex *in = static_cast<const complex *>(ivol);
      // Scaling both parts keeps the phase. For the other output kinds the magnitude is scaled, so
      // 3+4i with a factor of 2 stores 10.
      if (otype == MRI_complex) {
        complex *o = static_cast<complex *>(ovol);
        for (int i = 0; i < n; i++) {
          o[i].r = in[i].r * fac;
          o[i].i = in[i].i * fac;
        }
      } else {
        store_from_float(
            n, [in, fac](int i) { return complex_abs(in[i]) * fac; }, otype, ovol);
      }
    } break;
  }
  EXRETURN;
}

// Largest value of each output kind (byte, short, int are consulted).
static float kind_top(int otype) {
  switch (otype) {
    case MRI_byte: return 255.0f;
    case MRI_short: return 32767.0f;
    case MRI_int: return 2147483647.0f;
    case MRI_rgb:
    case MRI_rgba: return 255.0f;
    default: return 0.0f;
  }
}

float EDIT_coerce_autoscale(int nxyz, int itype, void *ivol, int otype, void *ovol) {
  ENTRY("EDIT_coerce_autoscale");
  float fac = 0.0f;
  // Output kinds outside this range keep the factor 0 and are converted unscaled.
  if (otype <= MRI_int && otype >= 0) {
    float top = kind_top(otype);
    float amax = KDX_vol_amax(nxyz, 1, 1, itype, ivol);
    // Shrinks only: a largest value of 510 going to bytes gives 255/510 = 0.5, while 200 leaves
    // the data unscaled. Since output = input * factor, a reader divides by the factor to get the
    // input back.
    if (amax > top) fac = top / amax;
  }
  EDIT_coerce_scale_type(nxyz, fac, itype, ivol, otype, ovol);
  RETURN(fac);
}

float EDIT_coerce_autoscale_new(int nxyz, int itype, void *ivol, int otype, void *ovol) {
  ENTRY("EDIT_coerce_autoscale_new");
  float fac = 0.0f;
  if (otype <= MRI_int && otype >= 0) {
    float top = kind_top(otype);
    float amax = KDX_vol_amax(nxyz, 1, 1, itype, ivol);
    // Unlike EDIT_coerce_autoscale this also enlarges: a largest value of 10 going to shorts gives
    // 3276.7. The test keeps all-zero data from dividing by zero.
    if (amax != 0.0f) fac = top / amax;
  }
  EDIT_coerce_scale_type(nxyz, fac, itype, ivol, otype, ovol);
  RETURN(fac);
}

float EDIT_convert_dtype(int nxyz, int itype, void *ivol, int otype, void *ovol, int top) {
  ENTRY("EDIT_convert_dtype");
  float fac = 0.0f;
  if (otype <= MRI_int && otype >= 0) {
    // A top of 10000 turns data with fractions that peak at 2.5 into a factor of 4000.
    float lim = (top > 0) ? (float)top : kind_top(otype);
    float amax = KDX_vol_amax(nxyz, 1, 1, itype, ivol);
    // The range test comes before the whole-number test, so whole numbers that do not fit are
    // still shrunk: a peak of 65534 going to shorts gives 0.5. Whole numbers up to 200 stay as
    // they are, and data with fractions that peak at 0.5 are stretched by 65534.
    if (amax > lim)
      fac = lim / amax;
    else if (amax == 0.0f)  // all-zero data (complex ones too) stay unscaled, never an infinite factor
      fac = 0.0f;
    else if (is_integral_data(nxyz, itype, ivol))
      fac = 0.0f;
    else
      fac = lim / amax;
  }
  EDIT_coerce_scale_type(nxyz, fac, itype, ivol, otype, ovol);
  RETURN(fac);
}

// A null array or a count below 1 also gives 1 for the kinds other than complex, because no value
// contradicts it.
int is_integral_data(int nxyz, int itype, void *ivol) {
  ENTRY("is_integral_data");
  if (itype == MRI_complex) RETURN(0);
  if (itype == MRI_float && ivol != nullptr) {
    const float *f = static_cast<const float *>(ivol);
    for (int i = 0; i < nxyz; i++) {
      float v = f[i];
      // The range is checked before the cast, which is undefined for values an int32 cannot hold;
      // NaN fails the comparison too. So whole numbers of 2^31 and above count as not integral.
      if (!(v >= -2147483648.0f && v < 2147483648.0f)) RETURN(0);
      if ((float)(int32_t)v != v) RETURN(0);
    }
  } else if (itype == MRI_double && ivol != nullptr) {
    const double *d = static_cast<const double *>(ivol);
    for (int i = 0; i < nxyz; i++) {
      double v = d[i];
      if (!(v >= -2147483648.0 && v < 2147483648.0)) RETURN(0);
      if ((double)(int32_t)v != v) RETURN(0);
    }
  }
  RETURN(1);
}

void EDIT_clip_float(float top, int nxyz, float *vol) {
  ENTRY("EDIT_clip_float");
  if (nxyz < 1 || vol == nullptr || top <= 0.0f) EXRETURN;
  const float bot = -top;
  // A NaN fails both comparisons and stays in place.
  for (int i = 0; i < nxyz; i++) {
    if (vol[i] > top)
      vol[i] = top;
    else if (vol[i] < bot)
      vol[i] = bot;
  }
  EXRETURN;
}

// Shared by all later calls of EDIT_scale_misfit until it is set again. Only the pointer is kept,
// so the array must stay alive and hold at least nxyz bytes for each of those calls.
static uint8_t *misfit_mask = nullptr;
static bool misfit_explained = false;

void EDIT_set_misfit_mask(uint8_t *mmm) { misfit_mask = mmm; }

float EDIT_scale_misfit(int nxyz, float fac, short *sar, float *far) {
  ENTRY("EDIT_scale_misfit");
  if (nxyz < 1 || sar == nullptr || far == nullptr) RETURN(0.0f);
  float s = (fac == 0.0f) ? 1.0f : fac;
  float q = 1.0f / s;
  float sum = 0.0f;
  int count = 0;
  for (int i = 0; i < nxyz; i++) {
    if (misfit_mask != nullptr && misfit_mask[i] == 0) continue;
    float f = far[i];
    // The error is relative to the float, so a zero float cannot be judged and is left out of the
    // count as well.
    if (f == 0.0f) continue;
    float r = (float)sar[i] * s;
    float rr = rintf(r);
    int32_t iw = (rr >= -2147483648.0f && rr < 2147483648.0f) ? (int32_t)rr : 0;
    int16_t w = (int16_t)(uint16_t)(uint32_t)iw;
    float err;
    if (w != 0) {
      err = fabsf(((float)w - f) / f);
      // The cap keeps one tiny float with a huge relative error from dominating the mean.
      if (err > 1.0f) err = 1.0f;
    } else {
      err = (fabsf(f) < q) ? fabsf(f) * s : 1.0f;
    }
    sum += err;
    count++;
  }
  // When the mask or zero floats exclude every voxel, the misfit is 0 and no warning follows.
  RETURN((count > 0) ? sum / (float)count : 0.0f);
}

void EDIT_warn_scale_misfit(const char *lab, int ib, int nxyz, float fac, short *sar, float *far) {
  // Worked in percent: a misfit of 0.15 becomes 15 and is graded "** Take Care", and 9 or less
  // prints nothing.
  float m = 100.0f * EDIT_scale_misfit(nxyz, fac, sar, far);
  if (m <= 9.0f) return;
  const char *grade = (m <= 13.0f)   ? "* Caution"
                      : (m <= 19.0f) ? "** Take Care"
                      : (m <= 27.0f) ? "*** Beware"
                      : (m <= 39.0f) ? "**** Red Alert ****"
                                     : "***** Purple Alert! *****";
  // The banner and the explanation appear with the first warning of the process only; later
  // warnings are one line each.
  if (!misfit_explained) WARNING_message("%s", std::string(59, '+').c_str());
  WARNING_message("%s[%d] scale to shorts mean misfit error = %.1f%% -- %s", lab != nullptr ? lab : "", ib, (double)m,
                  grade);
  if (!misfit_explained) {
    ININFO_message(
        "a) Numerical precision has been lost when truncating results\n"
        "       from 32-bit floating point to 16-bit integers (shorts).");
    ININFO_message(
        "b) Consider writing datasets out in float format.\n"
        "       In most ORNU programs, use the '-float' option.");
    ININFO_message(
        "c) This warning is a new message, but is an old issue\n"
        "       that arises when storing results in an integer format.");
    ININFO_message(
        "d) Don't panic! These messages likely originate in peripheral\n"
        "       or unimportant voxels. They mean that you must examine your output.\n"
        "       \"Assess the situation and keep a calm head about you,\n"
        "        because it doesn't do anybody any good to panic.\"\n");
    INFO_message("%s", std::string(68, '+').c_str());
    misfit_explained = true;
  }
}

float KDX_vol_amax(int nx, int ny, int nz, int kind, void *ar) {
  ENTRY("KDX_vol_amax");
  if (ar == nullptr) RETURN(0.0f);
  // Widened before multiplying so that large grids do not overflow an int.
  int64_t n = (int64_t)nx * ny * nz;
  if (n < 1) RETURN(0.0f);
  switch (kind) {
    case MRI_byte: {
      const uint8_t *p = static_cast<const uint8_t *>(ar);
      uint8_t m = p[0];
      for (int64_t i = 1; i < n; i++)
        if (p[i] > m) m = p[i];
      RETURN((float)m);
    }
    case MRI_short: {
      const int16_t *p = static_cast<const int16_t *>(ar);
      // The absolute value is taken as int because that of -32768 does not fit a short. Data
      // holding -32768 thus report 32768, which is above the short limit of 32767 in
      // EDIT_coerce_autoscale and leads to a slight shrink.
      int m = std::abs((int)p[0]);
      for (int64_t i = 1; i < n; i++) {
        int v = std::abs((int)p[i]);
        if (v > m) m = v;
      }
      RETURN((float)m);
    }
    case MRI_float: {
      const float *p = static_cast<const float *>(ar);
      float m = fabsf(p[0]);
      for (int64_t i = 1; i < n; i++) {
        float v = fabsf(p[i]);
        if (v > m) m = v;
      }
      RETURN(m);
    }
    case MRI_double: {
      const double *p = static_cast<const double *>(ar);
      double m = std::fabs(p[0]);
      for (int64_t i = 1; i < n; i++) {
        double v = std::fabs(p[i]);
        if (v > m) m = v;
      }
      RETURN((float)m);
    }
    case MRI_complex: {
      const complex *p = static_cast<const complex *>(ar);
      float m = complex_abs(p[0]);
      for (int64_t i = 1; i < n; i++) {
        float v = complex_abs(p[i]);
        if (v > m) m = v;
      }
      RETURN(m);
    }
    // The callers above read 0 as nothing to scale, so rgb data go through unscaled.
    default: RETURN(0.0f);
  }
}
