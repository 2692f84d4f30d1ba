/*
 * Evaluates the closed-form kernels and response shapes one point at a time. Each block response
 * comes from an unnormalised integral helper, which is called again at the peak time for a divisor
 * that is kept until the duration changes. The autocorrelation width is found by repeated
 * one-dimensional minimisation of a cost that reads its parameters from file-level variables, so
 * those must be set before the first search.
 */
#include "numeric/expression_kernels.h"

#include <algorithm>
#include <cmath>

#include "numeric/gamma_fit.h"
#include "numeric/minimize_1d.h"

double parser_rhddc2(double x, double y, double z) {
  double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
  if (!(ax < 2.0 && ay < 2.0 && az < 2.0)) return 0.0;
  double m[3] = {ax, ay, az};
  // Sorting the magnitudes makes the result independent of sign and axis order, so the region
  // tests below only handle a >= b >= c. The point (1, 1, 0) gives a = b = 2 and t = 0, hence 0.
  std::sort(m, m + 3);
  double a = 2.0 * m[2], b = 2.0 * m[1], c = 2.0 * m[0];
  double s = a + b, t = s - 4.0;
  if (t >= 0.0) return 0.0;
  double u = a + c - 2.0, v = b + c - 2.0, w = s - 2.0;
  const double K1 = 0.00260416666667, K2 = 0.00520833333333, K3 = -0.01041666666667;
  double P1 = a * a + b * b - 3.0 * a * b - 5.0 * c * c + 2.0 * s + 20.0 * c - 24.0;
  double Q2 = a * a - 9.0 * a - 3.0 * a * c + 10.0 * b - 5.0 * b * b + 11.0 * c + c * c + 14.0;
  double Q3 = 5.0 * a * a - 30.0 * a + 3.0 * b * c - b - c - b * b - c * c + 46.0;
  double Q4 = a * a + a - 3.0 * a * b - 5.0 * c * c + b * b + b - 6.0;
  double P5 = -a * a - b * b + 3.0 * a * b + 5.0 * c * c + 8.0 * a - 12.0 * b - 16.0;
  double t3 = t * t * t, u3 = u * u * u, v3 = v * v * v, w3 = w * w * w;
  // Each region drops the cubic term whose factor has reached zero, so no jump occurs as w or u
  // crosses 0. At the origin all four terms apply: 4 - 0.5833 - 1.9167 - 0.5 = 1.
  if (w <= 0.0) return K1 * t3 * P1 + K2 * u3 * Q2 + K2 * v3 * Q3 + K3 * w3 * Q4;
  if (u <= 0.0) return K1 * t3 * P1 + K2 * u3 * Q2 + K2 * v3 * Q3;
  if (v <= 0.0 && a - c >= 2.0) return K1 * t3 * P5;
  if (v <= 0.0) return K1 * t3 * P1 + K2 * v3 * Q3;
  return K1 * t3 * P1;
}

namespace {

double hrf4_basic(double t, double L) {
  if (t <= 0.0 || t >= L + 15.0) return 0.0;
  auto P = [](double s) { return (((s + 4.0) * s + 12.0) * s + 24.0) * s + 24.0; };
  double y = std::min(t, L);
  // The result is the integral of (s/4)^4 e^(4-s) from t - y to t, with P from repeated
  // integration by parts. During the block the lower limit is 0, so C is e^4.
  double C = t < L ? 54.5982 : std::exp(4.0 - t + L);
  return (C * P(t - y) - std::exp(4.0 - t) * P(t)) / 256.0;
}

double hrf5_basic(double t, double L) {
  if (t <= 0.0 || t >= L + 15.0) return 0.0;
  auto P = [](double s) { return ((((s + 5.0) * s + 20.0) * s + 60.0) * s + 120.0) * s + 120.0; };
  double y = std::min(t, L);
  return (148.413 * std::exp(-t) / 3125.0) * (std::exp(y) * P(t - y) - P(t));
}

// The last duration and its normaliser, per shape.
double g_h4_L = -1.0, g_h4_norm = 1.0;
double g_h5_L = -1.0, g_h5_norm = 1.0;

// Model parameters of the autocorrelation width search.
double g_acf_a = 0.0, g_acf_b = 1.0, g_acf_c = 1.0, g_acf_x = 0.5;

double acf_cost(int, double* r) {
  double f = g_acf_a * std::exp(-0.5 * r[0] * r[0] / (g_acf_b * g_acf_b)) +
             (1.0 - g_acf_a) * std::exp(-r[0] / g_acf_c);
  return std::fabs(f - g_acf_x);
}

}  // namespace

double parser_hrfbk4(double t, double L) {
  double F = hrf4_basic(t, L);
  if (!(F > 0.0)) return F;
  if (L != g_h4_L) {
    g_h4_L = L;
    // The response peaks where the integrand is equal at both ends of the window, which gives L /
    // (1 - e^(-L/4)); for L = 4 that is about 6.33.
    g_h4_norm = hrf4_basic(L / (1.0 - std::exp(-L / 4.0)), L);
  }
  return F / g_h4_norm;
}

double parser_hrfbk5(double t, double L) {
  double F = hrf5_basic(t, L);
  if (!(F > 0.0)) return F;
  if (L != g_h5_L) {
    g_h5_L = L;
    g_h5_norm = hrf5_basic(L / (1.0 - std::exp(-L / 5.0)), L);
  }
  return F / g_h5_norm;
}

double parser_acfwxm(double a, double b, double c, double x) {
  if (!(a >= 0.0 && a <= 1.0 && b > 0.0 && c > 0.0 && x > 0.0 && x < 1.0)) return 0.0;
  g_acf_a = a;
  g_acf_b = b;
  g_acf_c = c;
  g_acf_x = x;
  double hi, lo;
  if (x > 0.1) {
    hi = 2.5 * b + 2.0 * c;
    lo = 0.0666 * hi;
  } else {
    hi = std::sqrt(-5.0 * std::log(x)) * b + 2.0 * c;
    lo = 0.0333 * hi;
  }
  // The three searches narrow around the half width: the wide bracket, then a factor of 2 either
  // side, then a factor of 1.25. The radius found is doubled to give the full width.
  double r1 = minimize_in_1D(acf_cost, lo, hi);
  double r2 = minimize_in_1D(acf_cost, 0.5 * r1, 2.0 * r1);
  double r3 = minimize_in_1D(acf_cost, 0.8 * r2, 1.25 * r2);
  return 2.0 * r3;
}

double parser_gamp(double peak, double fwhm) {
  if (!(peak > 0.0 && fwhm > 0.0)) return -1.0;
  return gam_find_pq(peak, fwhm).p;
}

double parser_gamq(double peak, double fwhm) {
  if (!(peak > 0.0 && fwhm > 0.0)) return -1.0;
  return gam_find_pq(peak, fwhm).q;
}
