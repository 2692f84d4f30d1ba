// Threshold scale positions, decimals and texts.
#include "viewer/colour_panel/threshold_scale.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "runtime/number_text.h"
#include "runtime/pliv_env.h"
#include "viewer/common_fields.h"

namespace {

constexpr double kIntMax = 2147483647.0;

// x truncated toward zero into the int range (the ends for larger values).
int clamp_int(double x) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it, so it
  // becomes 0 first.
  if (std::isnan(x)) return 0;
  if (x > kIntMax) return 2147483647;
  if (x < -kIntMax) return -2147483647;
  return static_cast<int>(std::trunc(x));
}

// Halves away from zero, 0 stays 0.
int round_away(double s) { return clamp_int(s > 0 ? s + 0.5 : s - 0.5); }

std::string compact(float v) { return format_float_compact_static(v); }

std::string padded(float v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%5s", compact(v).c_str());
  return buf;
}

}  // namespace

double PLIV_ThrRangeMultiplier(void) {
  const double f = PLIV_floatEnv("PLIV_Range_Multiplier", 0.0f);
  return (f > 0 && f != 1.0) ? f : 1.0;
}

int PLIV_ThrScalePower(void) {
  if (PLIVg_CF == nullptr || PLIVg_CF->ThresholdScalePower < 2) return 2;
  return PLIVg_CF->ThresholdScalePower;
}

PLIV_ThrScaleLayout PLIV_ThrScaleFromRange(double lo, double hi, int mode, int power, double T) {
  PLIV_ThrScaleLayout L;
  if (power < 2) power = 2;
  if (lo >= hi) hi = lo + 1;
  if (mode == 2) {
    const double m = std::fmax(std::fabs(lo), std::fabs(hi));
    lo = 0;
    hi = m;
  } else if (mode != 1) {
    L.mode_known = false;
  }
  L.lo = lo;
  L.hi = hi;
  const double D = hi - lo;
  int d = 0;
  // Kept in 64 bits because the span of two clamped ends can reach 4294967294, beyond an int.
  int64_t pmin = 0, pmax = 0;
  bool wide = D > std::pow(10.0, power);
  if (wide) {
    pmin = clamp_int(lo);
    pmax = clamp_int(hi);
  } else {
    // With power 2 a span of 50 gives d = 2, while a span of exactly 100 is not wide and gives
    // log10(100.001), rounded up to d = 3. The 0.001 also keeps the logarithm of a tiny span
    // finite.
    d = static_cast<int>(std::fmax(power, std::ceil(std::log10(D + 0.001))));
    const double f = std::pow(10.0, d);
    pmin = clamp_int(lo * f);
    // The 0.001 makes up for products that fall just short of a whole number: 2.3 * 100 is
    // 229.99999999999997 in double and would truncate to 229.
    pmax = clamp_int(hi * f + 0.001);
  }
  const double r = 2.0 * static_cast<double>(pmax - pmin) / kIntMax;
  if (r >= 0.499) {
    L.trimmed = wide ? 1 : 2;
    pmax = clamp_int(static_cast<double>(pmax) / (r + 0.01));
    pmin = clamp_int(static_cast<double>(pmin) / (r + 0.01));
  }
  if (pmax <= pmin) {
    L.defaults = true;
    pmin = clamp_int(lo);
    pmax = clamp_int(static_cast<double>(clamp_int(hi)) + 1.0);
    d = 1;
  }
  L.pmin = static_cast<int>(pmin);
  L.pmax = static_cast<int>(pmax);
  L.decimals = d;
  L.step = static_cast<int>((pmax - pmin) / 10);
  const double f = std::pow(10.0, d);
  int p = round_away(T * f);
  L.threshold = T;
  if (p < L.pmin) {
    p = L.pmin;
    L.clamped = true;
  } else if (p > L.pmax) {
    p = L.pmax;
    L.clamped = true;
  }
  if (L.clamped) L.threshold = p / f;
  L.value = p;
  return L;
}

int PLIV_ThrToScalePos(float *thr, int d, int pmin, int pmax, int mode) {
  if (thr == nullptr) return 0;
  if (*thr < 0 && mode == 2) *thr = -*thr;
  const double f = std::pow(10.0, d);
  // Narrowing to float rounds off the error of the stored threshold: 0.145f * 100 is 14.4999996 in
  // double but 14.5 as a float, so it goes to position 15 and not 14.
  const double s = static_cast<float>(static_cast<double>(*thr) * f);
  int p = round_away(s);
  if (p < pmin) {
    p = pmin;
    *thr = static_cast<float>(pmin / f);
  } else if (p > pmax) {
    p = pmax;
    *thr = static_cast<float>(pmax / f);
  }
  return p;
}

std::string PLIV_ThresholdText(int mode, float a, float b) {
  switch (mode) {
    case 0:
    case 1:
    case 2: return padded(a);
    case 3: return ">" + padded(a) + ".." + padded(b) + "<";
    case 4: return "<" + padded(a) + ".." + padded(b) + ">";
    default: return "?" + padded(a) + "??" + padded(b) + "?<";
  }
}

std::string PLIV_PvalueText(float p) {
  char buf[64];
  // Written as a negation so that NaN is labelled N/A too.
  if (!(p >= 0)) return "p=N/A";
  if (p == 0) return "p=0";
  if (p >= 0.9999f) return "p=1";
  if (p >= 0.001f) {
    std::snprintf(buf, sizeof buf, "%5.4f", static_cast<double>(p));
    // p is below 0.9999 here, so the text begins with 0 and skipping one character drops it.
    return std::string("p=") + (buf + 1);
  }
  // Adding 0.999 before truncating works like a ceiling: 0.00042 gives 0.999 + 3.377 = 4.376, so e
  // = 4 and m = 4.2, while 0.0001 gives 4.999 and stays at e = 4 with m = 1.
  const int e = static_cast<int>(0.999 - std::log10(static_cast<double>(p)));
  const float m = static_cast<float>(p * std::pow(10.0, e));
  if (e > 9)
    std::snprintf(buf, sizeof buf, "p=%1d.-%2d", static_cast<int>(std::nearbyint(m)), e);
  else
    std::snprintf(buf, sizeof buf, "p=%3.1f-%1d", static_cast<double>(m), e);
  return buf;
}
