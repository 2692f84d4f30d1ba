/*
 * Fits the gamma-variate shape by a one-dimensional search on p, with q tied to it as peak / p.
 * The targets reach gam_find_cost through file-level variables, so gam_find_pq sets them before
 * searching and two fits must not overlap.
 */
#include "numeric/gamma_fit.h"

#include <cmath>

#include "numeric/minimize_1d.h"

namespace {
double Gpeak = 0.0, Gfwhm = 0.0;
}  // namespace

double gam_find_cost(int npar, double* parm) {
  double p = parm[0];
  if (p <= 0.0 || Gpeak / p <= 0.0) return std::fabs(0.0 - Gfwhm);
  double q = Gpeak / p;
  double t0 = p * q, w = 2.3 * std::sqrt(p) * q;
  const double ln2 = 0.6931471805599453;
  // Log of the curve relative to half its peak: zero at the half-height points.
  auto f = [&](double t) { return p * std::log(t / t0) + p - t / q + ln2; };
  auto fp = [&](double t) { return p / t - 1.0 / q; };
  // Newton's method must start off the peak, where the slope is zero.
  double tr = t0 + 0.3 * w;
  for (int it = 0; it < 6; ++it) {
    double d = f(tr) / fp(tr);
    tr = tr - d;
    if (std::fabs(d) < 1.0e-6 * tr) break;
  }
  double tl = t0 - 0.5 * w;
  if (tl <= 0.0) tl = 0.5 * t0;
  for (int it = 0; it < 6; ++it) {
    double d = f(tl) / fp(tl);
    if (tl - d <= 0.0)
      tl = tl / 2.0;
    else
      tl = tl - d;
    if (std::fabs(d) < 1.0e-6 * tl) break;
  }
  return std::fabs((tr - tl) - Gfwhm);
}

gam_pq gam_find_pq(double peak, double fwhm) {
  gam_pq r = {-1.0, -1.0};
  if (peak <= 0.0 || fwhm <= 0.0) return r;
  Gpeak = peak;
  Gfwhm = fwhm;
  // The width is roughly 2.3 * sqrt(p) * q, giving this first guess: peak 6 and FWHM 4.6 give p0 =
  // 9, searched from 4.5 to 13.5.
  double b = 2.3 * peak / fwhm, p0 = b * b;
  double p1 = minimize_in_1D(gam_find_cost, 0.5 * p0, 1.5 * p0);
  double p = minimize_in_1D(gam_find_cost, 0.8 * p1, 1.2 * p1);
  r.p = p;
  r.q = peak / p;
  return r;
}
