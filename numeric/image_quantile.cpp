/*
 * Reads order statistics from images and float arrays, and remaps pixels by rank. The quantile and
 * percentile functions sort a private copy, so the image keeps its pixel order, and interpolate
 * between neighbours at position fraction times count. Flattening instead sorts values together
 * with their original indices, replaces them by a curve of their rank and scatters the results
 * back. The curve's two coefficients are file-wide state, so a change of linear weight affects
 * later flattening, the RGB form included.
 */
#include "numeric/image_quantile.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "image/mri_copy.h"
#include "image/mri_max.h"
#include "image/mri_to_float.h"
#include "image/mri_to_short.h"
#include "numeric/sort.h"
#include "runtime/trace.h"

namespace {

// The pair keeps g_lin + g_cub / 6 = 1, which makes the curve end at 1 for u = 1; change them only
// together.
float g_lin = 0.0f;   // linear weight g
float g_cub = 6.0f;   // cubic coefficient h = 6 (1 - g)

// A sorted copy of the pixels: shorts for byte and short images, floats
// otherwise.  value(k) reads it with the element after the last counting as
// the last.
struct SortedCopy {
  std::vector<short> s;
  std::vector<float> f;
  bool is_short = false;
  // Stays 0 when the conversion yields no pixels, and value() then answers 0 for every position.
  int n = 0;
  explicit SortedCopy(MRI_IMAGE* im) {
    if (im->kind == MRI_byte || im->kind == MRI_short) {
      MRI_IMAGE* c = mri_to_short(1.0, im);
      if (c == nullptr) return;
      const short* p = mri_short_ptr(c);
      if (p == nullptr) {  // an image without pixels has no order statistics
        mri_free(c);
        return;
      }
      n = static_cast<int>(c->nvox);
      s.assign(p, p + n);
      mri_free(c);
      qsort_short(n, s.data());
      is_short = true;
    } else {
      MRI_IMAGE* c = mri_to_float(im);  // null for an image without pixels
      if (c == nullptr) return;
      n = static_cast<int>(c->nvox);
      const float* p = mri_float_ptr(c);
      f.assign(p, p + n);
      mri_free(c);
      qsort_float(n, f.data());
    }
  }
  float value(int k) const {
    if (n == 0) return 0.0f;
    if (k >= n) k = n - 1;
    return is_short ? static_cast<float>(s[k]) : f[k];
  }
  // Interpolated value at fractional position x (0 <= x), k limited to n-1.
  float at(float x) const {
    // For sorted 1, 2, 3, 4 a fraction of 0.5 gives x = 2 and the value 3; a fraction of 0.875
    // gives x = 3.5, where both neighbours are the last element, so the result is 4.
    int k = static_cast<int>(x);
    if (k >= n) k = n - 1;
    float fr = x - static_cast<float>(k);
    double one_minus = 1.0 - static_cast<double>(fr);
    float second = fr * value(k + 1);
    return static_cast<float>(one_minus * value(k) + static_cast<double>(second));
  }
  float at_fraction(float a) const { return at(static_cast<float>(n) * a); }
};

inline float flat_curve(float u) { return ((u * (-0.3333333f) + 0.5f) * (u * g_cub) + g_lin) * u; }

}  // namespace

float mri_quantile(MRI_IMAGE* im, float alpha) {
  ENTRY("mri_quantile");
  if (im == nullptr) RETURN(0.0f);
  if (alpha <= 0.0f) RETURN(static_cast<float>(mri_min(im)));
  if (alpha >= 1.0f) RETURN(static_cast<float>(mri_max(im)));
  SortedCopy q(im);
  RETURN(q.at_fraction(alpha));
}

float_pair mri_twoquantiles(MRI_IMAGE* im, float alpha, float beta) {
  ENTRY("mri_twoquantiles");
  float_pair r = {0.0f, 0.0f};
  if (im == nullptr) RETURN(r);
  if (alpha == beta) {
    r.a = r.b = mri_quantile(im, alpha);
    RETURN(r);
  }
  bool sa = false, sb = false;
  if (alpha <= 0.0f) { r.a = static_cast<float>(mri_min(im)); sa = true; }
  else if (alpha >= 1.0f) { r.a = static_cast<float>(mri_max(im)); sa = true; }
  if (beta <= 0.0f) { r.b = static_cast<float>(mri_min(im)); sb = true; }
  else if (beta >= 1.0f) { r.b = static_cast<float>(mri_max(im)); sb = true; }
  // With both results taken from the extremes, the sorted copy is not needed.
  if (sa && sb) RETURN(r);
  SortedCopy q(im);
  if (!sa) r.a = q.at_fraction(alpha);
  if (!sb) r.b = q.at_fraction(beta);
  RETURN(r);
}

// perc must hold nper + 1 floats; an image without pixels leaves it untouched. With n = 10 and
// nper = 4 the step is 2.5, so perc[1] lies halfway between sorted elements 2 and 3, counted from
// 0.
void mri_percentile_table(MRI_IMAGE* im, int nper, float* perc) {
  if (nper < 2 || im == nullptr || perc == nullptr) return;
  SortedCopy q(im);
  int n = q.n;
  if (n == 0) return;
  float step = static_cast<float>(n) / static_cast<float>(nper);
  perc[0] = q.value(0);
  perc[nper] = q.value(n - 1);
  for (int i = 1; i < nper; ++i) perc[i] = q.at(static_cast<float>(i) * step);
}

float nonzero_abs_quantile(int n, const float* a, float frac) {
  if (n < 9 || a == nullptr) return 0.0f;
  if (frac < 0.0f) frac = 0.0f;
  // 50 becomes 0.5, while 1.5 becomes 0.015; whatever is still above 1 is capped on the next line.
  if (frac > 1.0f) frac *= 0.01f;
  float b = frac < 1.0f ? frac : 1.0f;
  std::vector<float> w;
  w.reserve(static_cast<size_t>(n) + 1);
  for (int i = 0; i < n; ++i)
    if (a[i] != 0.0f) w.push_back(std::fabs(a[i]));
  int m = static_cast<int>(w.size());
  if (m == 0) return 0.0f;
  if (m == 1) return w[0];
  // Two values are not interpolated: below one half the smaller is taken, otherwise the larger.
  if (m == 2) {
    float lo = std::fmin(w[0], w[1]), hi = std::fmax(w[0], w[1]);
    return b < 0.5f ? lo : hi;
  }
  qsort_float(m, w.data());
  if (b <= 0.0f) return w[0];
  float t = b * m;
  int k = static_cast<int>(t);
  float f = t - k;
  // At b = 1, k equals m, so both reads fall back to the last element.
  float wk = k < m ? w[k] : w[m - 1];
  float wk1 = k + 1 < m ? w[k + 1] : w[m - 1];
  return (1.0f - f) * wk + f * wk1;
}

void mri_flatten_set_linear_weight(float x) {
  // A weight outside 0 to 1, or NaN, becomes 1, which zeroes the cubic term and leaves a straight
  // line.
  g_lin = (x >= 0.0f && x <= 1.0f) ? x : 1.0f;
  g_cub = (1.0f - g_lin) * 6.0f;
}

MRI_IMAGE* mri_flatten(MRI_IMAGE* im) {
  ENTRY("mri_flatten");
  if (im == nullptr) RETURN(nullptr);
  const int n = static_cast<int>(im->nvox);
  MRI_IMAGE* out = mri_new_7D_generic(im->nx, im->ny, im->nz, im->nt, im->nu, im->nv, im->nw, MRI_float, 1);
  MRI_IMAGE* posim = mri_new_7D_generic(im->nx, im->ny, im->nz, im->nt, im->nu, im->nv, im->nw, MRI_int, 1);
  int* pos = mri_int_ptr(posim);
  // The sort moves pos along with the values, so that afterwards pos[j] names the pixel that
  // sorted element j came from.
  for (int j = 0; j < n; ++j) pos[j] = j;
  MRI_IMAGE* fim = mri_to_float(im);
  if (fim == nullptr) {  // an image without pixels: nothing to flatten
    mri_free(posim);
    mri_free(out);
    RETURN(nullptr);
  }
  float* v = mri_float_ptr(fim);
  qsort_pair(n, v, pos);
  const int last = n - 1;
  int s;
  float e, d;
  // Ranks start at s. If the smallest value is not 0, element c has u = c / n; otherwise the
  // leading zeros stay 0 and the first non-zero element gets 1 / (n - s). For 0, 0, 3, 5, 9: s =
  // 2, e = 1, d = 3, so 3 has u = 1/3 and 5 has u = 2/3.
  if (v[0] != 0.0f || std::isnan(v[0])) {
    s = 0;
    e = 0.0f;
    d = static_cast<float>(n);
  } else {
    if (n == 1) {
      s = 1;
    } else {
      s = -1;
      for (int k = 1; k <= n - 2; ++k)
        if (v[k] != 0.0f) {
          s = k;
          break;
        }
      if (s < 0) {
        mri_free(fim);
        mri_free(posim);
        mri_free(out);
        RETURN(nullptr);
      }
    }
    e = static_cast<float>(s - 1);
    d = static_cast<float>(n - s);
  }
  float w = 1.0f / d;
  int c = s;
  while (c < last) {
    if (v[c] != v[c + 1]) {
      v[c] = flat_curve((static_cast<float>(c) - e) * w);
      ++c;
    } else {
      float vc = v[c];
      int t = c + 1;
      while (t <= last - 1 && v[t] == vc) ++t;  // t = last when the run reaches it
      // Tied values share the mean rank of c to t - 1: for c = 2, t = 4, e = 1 and d = 4 it is (5
      // - 2) / 8 = 0.375.
      float u = (static_cast<float>(c + t - 1) - 2.0f * e) * (0.5f * w);
      float fu = flat_curve(u);
      for (int q = c; q < t; ++q) v[q] = fu;
      c = t;
    }
  }
  if (n >= 1) v[last] = 1.0f;
  float* o = mri_float_ptr(out);
  for (int j = 0; j < n; ++j) o[pos[j]] = v[j];
  mri_free(fim);
  mri_free(posim);
  mri_copy_aux(out, im);
  RETURN(out);
}

MRI_IMAGE* mri_flatten_rgb(MRI_IMAGE* im) {
  ENTRY("mri_flatten_rgb");
  if (im == nullptr) RETURN(nullptr);
  if (im->kind != MRI_rgb) RETURN(mri_flatten(im));
  MRI_IMAGE* B = mri_to_float(im);
  MRI_IMAGE* F = mri_flatten(B);
  if (F == nullptr) {  // at most one non-zero level: nothing to flatten
    mri_free(B);
    RETURN(mri_copy(im));
  }
  const float* b = static_cast<const float*>(mri_data_pointer(B));
  const float* fl = static_cast<const float*>(mri_data_pointer(F));
  MRI_IMAGE* out = mri_new_7D_generic(im->nx, im->ny, im->nz, im->nt, im->nu, im->nv, im->nw, MRI_rgb, 1);
  auto* q = static_cast<uint8_t*>(out->data);
  const auto* p = static_cast<const uint8_t*>(mri_data_pointer(im));
  if (p != nullptr) {
    for (int64_t i = 0; i < im->nvox; ++i) {
      // Skipping zero brightness also keeps the division below from dividing by 0.
      if (b[i] < 0.0f || fl[i] < 0.0f || b[i] == 0.0f) continue;  // black
      // The brightness ratio is blended 60 to 40 with 1, which softens the change. With b = 100
      // and fl = 0.5 the factor is 1.2795 * 0.6 + 0.4 = 1.1677, so a channel of 200 becomes 233.
      const float f = ((fl[i] * 255.9f) / b[i]) * 0.6f + 0.4f;
      for (int c = 0; c < 3; ++c) {
        const float v = p[3 * i + c] * f;  // truncated toward zero, capped to 0..255
        q[3 * i + c] = !(v > 0.0f) ? 0 : (v >= 255.0f) ? 255 : static_cast<uint8_t>(v);
      }
    }
  }
  mri_free(B);
  mri_free(F);
  mri_copy_aux(out, im);
  RETURN(out);
}
