/*
 * Turns a target FWHM on a mesh into a kernel width and a pass count. The product of edge length
 * and FWHM, divided by the root of the pass count, gives a height on the fitted curve, which is
 * inverted for the width. Where that height leaves the usable stretch of the curve, or the width
 * comes out too narrow, a substitute is taken and the pass count is recomputed from the same
 * relation.
 */
#include "surface/smoothing/fwhm_kernel_width.h"

#include <cmath>
#include <cstdio>

#include "surface/log/time_strings.h"

namespace {

// The built-in fit of the FWHM reached per pass against sigma / AvgLe.
const double builtin_beta[5] = {0.2826, 1.2059, -10.9964, 0.1691, 23.2139};

// (a)^2 truncated toward zero, capped at the largest int.
int squared_count(double a) {
  const double v = a * a;
  // The cap comes before the cast because converting a double beyond the int range is undefined.
  return v >= 2147483647.0 ? 2147483647 : static_cast<int>(v);
}

const char *source_name() {
  const char *b = __FILE__;
  for (const char *p = __FILE__; *p; ++p)
    if (*p == '/') b = p + 1;
  return b;
}

}  // namespace

double PLIV_logistic(const double *beta, double x) {
  const double e = std::exp(-x / beta[3]);
  return beta[0] + beta[1] * (1.0 + beta[2] * e) / (1.0 + beta[4] * e);
}

double PLIV_ilogistic(const double *beta, double y) {
  // Solving the curve for e gives this quotient, and x is then -b3 ln(e), so the logarithm needs
  // it positive.
  const double b = (beta[0] + beta[1] - y) / (y * beta[4] - beta[1] * beta[2] - beta[0] * beta[4]);
  if (b <= 0.0) {
    std::fprintf(stderr, "Error PLIV_ilogistic:\n log of <= 0 value.\nReturning 0.0\n");
    return 0.0;
  }
  return -beta[3] * std::log(b);
}

double PLIV_SigForFWHM(float AvgLe, double FWHM, int *niter, const double *beta) {
  static const char FuncName[] = {"PLIV_SigForFWHM"};
  int N = (niter != nullptr && *niter > 0) ? *niter : 100;
  if (FWHM <= 0.0) {
    std::fprintf(stderr, "--     Error %s (%s:%d):\n", FuncName, source_name(), __LINE__);
    std::fprintf(stderr, "dfwhm is <=0 !\n");
    return -1.0;
  }
  const double *b = beta != nullptr ? beta : builtin_beta;
  const double avg = static_cast<double>(AvgLe);
  const double Delta = FWHM / avg;
  // Negated so that a NaN ratio is refused here too; an AvgLe of 0 gives infinity, which passes
  // this test and is caught by the next.
  if (!(Delta >= 2.0)) {
    std::fprintf(stderr, "--     Error %s (%s:%d):\n", FuncName, source_name(), __LINE__);
    std::fprintf(stderr,
                 "FWHM desired (%.3f) is too small relative to average intersegment length (AvgLe = %.3f).\n"
                 "Expecting a ration of FWHM/AvgLe >= 2.0\n"
                 "The automatic sigma selection is poor for this FWHM/AvgLe of %f.\n"
                 "You can set sigma manually instead.\n",
                 FWHM, avg, Delta);
    return -1.0;
  }
  if (!std::isfinite(Delta)) {  // AvgLe of 0: no mesh scale to work from
    std::fprintf(stderr, "--     Error %s (%s:%d):\n", FuncName, source_name(), __LINE__);
    std::fprintf(stderr, "Average edge length is %f, cannot choose a kernel width.\n", avg);
    return -1.0;
  }
  const double P = avg * FWHM;
  const double y = P / std::sqrt(static_cast<double>(N));
  // At x = 11 the built-in curve is flat at 0.2826 + 1.2059 = 1.4885, so a larger y has no inverse
  // and more passes are needed to bring it down.
  const double Ytop = PLIV_logistic(b, 11.0);
  double x;
  if (y > Ytop) {
    N = squared_count(P / Ytop);
    std::fprintf(stderr, "++     Notice %s (%s:%d @%s):\n", FuncName, source_name(), __LINE__, PLIV_time());
    std::fprintf(stderr, "Large Delta, niter (wild) guess %d\n", N);
    x = Delta / 10.0;
  } else if (y < 0.2) {
    N = squared_count(P / 0.2);
    std::fprintf(stderr, "++     Notice %s (%s:%d @%s):\n", FuncName, source_name(), __LINE__, PLIV_time());
    std::fprintf(stderr, "Low Delta, niter guess %d\n", N);
    x = PLIV_ilogistic(b, 0.2);
  } else {
    x = PLIV_ilogistic(b, y);
  }
  // AvgLe 1, FWHM 4 and 100 passes give y = 0.4 and x of about 0.454; raising x to 0.5 lifts the
  // curve to about 0.517, so the count falls to 59.
  if (FWHM > 3.0 * avg && x < 0.5) {
    x = 0.5;
    const double y5 = PLIV_logistic(b, 0.5);
    N = squared_count(P / y5);
    std::fprintf(stderr, "++     Notice %s (%s:%d @%s):\n", FuncName, source_name(), __LINE__, PLIV_time());
    std::fprintf(stderr, "Low Sigma/AvgLe, increased it to %.3f\nExpected niter now: %d\n", 0.5, N);
  }
  if (niter != nullptr) *niter = N;
  const double sigma = x * avg;
  const float avg2 = AvgLe * AvgLe;
  const double k = std::exp(-static_cast<double>(avg2) / (2.0 * sigma * sigma));
  std::fprintf(stderr,
               "Kernel Bandwidth / Average Edge Distance = %f/%f = %f\n   Corresponding Kernel Numerator = %g\n", sigma,
               avg, x, k);
  return x;
}
