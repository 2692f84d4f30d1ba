/*
 * Converts test statistics to tail probabilities (t2p), probabilities back to thresholds (p2t),
 * and statistics to z scores (t2z). The t and correlation forms rest on the incomplete beta
 * function computed here, and their inverses solve for the logarithm of the tail; F, z,
 * chi-square, beta, binomial, gamma and Poisson go through the nifticdf routines, which share one
 * lock. The t2z functions halve a tail probability and pass it to normal_upper_p2z. Inversions
 * return fixed limits for p near 0 or 1 and NaN when the solver or library reports failure.
 */
#include "numeric/stat_convert.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "numeric/log_gamma.h"

extern "C" {
#include <nifticdf.h>
// Exported by the library but only declared there under a feature macro.
void cdfnor(int*, double*, double*, double*, double*, double*, int*, double*);
}

namespace {
constexpr double kSqrt2 = 1.414213562373095;
// The cdf routines of nifticdf keep their working values in static
// variables: calls from several threads at once would read each other's.
std::mutex &cdf_lock() {
  // A function-local static is built on first use, and the language makes that construction
  // thread-safe. The mutex is not recursive, so code holding it must not call another function
  // here that takes it.
  static std::mutex m;
  return m;
}
// What a p -> statistic inversion that failed returns: not a number, so a
// threshold that could not be found never passes as a valid one.
const double kFailed = std::nan("");
}  // namespace

// Upper tail Q(z) of the standard normal. erfc keeps the relative precision of small tails, which
// 1 minus the cumulative value would lose; z = 1.96 gives about 0.025.
double normal_upper_p(double z) { return 0.5 * std::erfc(z / kSqrt2); }

double normal_upper_log10p(double z) {
  double p = 0.5 * std::erfc(z / kSqrt2);
  return p > 0.0 ? std::log10(p) : -99.99;
}

// Works on the smaller tail dp, finds a z >= 0 for it and restores the sign at the end. For p =
// 0.975, dp is 0.025, z is about 1.96 and the result is about -1.96.
double normal_upper_p2z(double p) {
  double dp = p <= 0.5 ? p : 1.0 - p;
  // Stops before the logarithm of zero or a negative number: p <= 0 gives 13 and p >= 1 gives -13.
  if (dp <= 6.1172e-39) return p <= 0.5 ? 13.0 : -13.0;
  double t = std::sqrt(-2.0 * std::log(dp));
  // A rational approximation supplies the start, which the Newton steps below refine.
  double z = t - (2.515517 + 0.802853 * t + 0.010328 * t * t) /
                     (1.0 + 1.432788 * t + 0.189269 * t * t + 0.001308 * t * t * t);
  // Newton on Q(z) = dp. The derivative of Q is minus the normal density, hence the plus sign;
  // 2.506628274631 is the square root of 2 pi.
  for (int k = 0; k < 3; ++k)
    z = z + (0.5 * std::erfc(z / kSqrt2) - dp) / (std::exp(-z * z / 2.0) / 2.506628274631);
  if (z > 13.0) z = 13.0;
  return p <= 0.5 ? z : -z;
}

// Regularized incomplete beta I_x(p, q), summed as a series. lbeta must be ln B(p, q) for the same
// p and q; the result is -1 when either is not positive. With x = 0.5, p = q = 1 and lbeta = 0 the
// first term vanishes, the sum stays 1 and the factor at the end gives 0.5.
double incomplete_beta_ratio(double x, double p, double q, double lbeta) {
  const double acu = 1.0e-15;
  if (p <= 0.0 || q <= 0.0) return -1.0;
  if (x <= 0.0) return 0.0;
  if (x >= 1.0) return 1.0;
  double psq = p + q, xx, cx, pp, qq;
  bool swapped = false;
  // Uses I_x(p, q) = 1 - I_{1-x}(q, p) when x lies above the mean p / (p + q), so that the series
  // runs on the side where it converges faster.
  if (p < psq * x) {
    xx = 1.0 - x; cx = x; pp = q; qq = p; swapped = true;
  } else {
    xx = x; cx = 1.0 - x; pp = p; qq = q;
  }
  double term = 1.0, ai = 1.0, sum = 1.0;
  // ns counts the terms that lower qq by one each time. When it runs out, the ratio changes from
  // xx / cx to xx and the later terms raise psq instead.
  int ns = static_cast<int>(qq + cx * psq);
  double rx = xx / cx;
  double temp = qq - ai;
  if (ns == 0) rx = xx;
  for (;;) {
    term = term * temp * rx / (pp + ai);
    sum = sum + term;
    temp = std::fabs(term);
    // The term must be small both absolutely and relative to the sum, so a small sum is not cut
    // off early.
    if (temp <= acu && temp <= acu * sum) break;
    ai = ai + 1.0;
    ns = ns - 1;
    if (ns >= 0) {
      temp = qq - ai;
      if (ns == 0) rx = xx;
    } else {
      temp = psq;
      psq = psq + 1.0;
    }
  }
  sum = sum * std::exp(pp * std::log(xx) + (qq - 1.0) * std::log(cx) - lbeta) / pp;
  return swapped ? 1.0 - sum : sum;
}

// Finds x with I_x(p, q) = alpha by damped Newton steps from an approximate start. Returns -1 for
// arguments out of range or when the iteration gives up; lbeta is ln B(p, q), which is the same
// with p and q exchanged.
double incomplete_beta_ratio_inverse(double alpha, double p, double q, double lbeta) {
  if (alpha > 1.0 || alpha < 0.0 || p <= 0.0 || q <= 0.0) return -1.0;
  if (alpha == 0.0) return 0.0;
  if (alpha == 1.0) return 1.0;
  double a, pp, qq;
  bool swapped;
  // Solves for the smaller tail: alpha = 0.8 becomes a = 0.2 with p and q exchanged, and the
  // answer is then 1 - tx.
  if (alpha <= 0.5) {
    a = alpha; pp = p; qq = q; swapped = false;
  } else {
    a = 1.0 - alpha; pp = q; qq = p; swapped = true;
  }
  double r = std::sqrt(-std::log(a * a));
  // y approximates the normal deviate with upper tail a; both branches below build their starting
  // x from it.
  double y = r - (2.30753 + 0.27061 * r) / (1.0 + (0.99229 + 0.04481 * r) * r);
  double x, s, t, h, w;
  if (pp > 1.0 && qq > 1.0) {
    r = (y * y - 3.0) / 6.0;
    s = 1.0 / (pp + pp - 1.0);
    t = 1.0 / (qq + qq - 1.0);
    h = 2.0 / (s + t);
    w = y * std::sqrt(h + r) / h - (t - s) * (r + 5.0 / 6.0 - 2.0 / (3.0 * h));
    x = pp / (pp + qq * std::exp(w + w));
  } else {
    r = qq + qq;
    t = 1.0 / (9.0 * qq);
    t = r * std::pow(1.0 - t + y * std::sqrt(t), 3.0);
    if (t <= 0.0) {
      x = 1.0 - std::exp((std::log((1.0 - a) * qq) + lbeta) / qq);
    } else {
      t = (4.0 * pp + r - 2.0) / t;
      if (t <= 1.0)
        x = std::exp((std::log(a * pp) + lbeta) / pp);
      else
        x = 1.0 - 2.0 / (t + 1.0);
    }
  }
  // Keeps the start away from 0 and 1, where the logarithms in the Newton step are infinite.
  if (x < 0.0001) x = 0.0001;
  if (x > 0.9999) x = 0.9999;
  r = 1.0 - pp;
  t = 1.0 - qq;
  double yprev = 0.0, sq = 1.0, prev = 1.0, tx = x;
  const double acu = 1.0e-15;
  // The iteration limits only guard against non-finite values, which would
  // otherwise never satisfy the step tests; normal input stops far earlier.
  for (int iter = 0;; ++iter) {
    if (iter > 10000) return -1.0;
    y = incomplete_beta_ratio(x, pp, qq, lbeta);
    if (y < 0.0) return -1.0;
    y = (y - a) * std::exp(lbeta + r * std::log(x) + t * std::log(1.0 - x));
    if (!std::isfinite(y)) return -1.0;
    // After a change of sign, or on the first round, the last squared step becomes the limit that
    // the next one has to stay below.
    if (y * yprev <= 0.0) prev = std::max(sq, acu);
    double g = 1.0, adj;
    for (int k = 0;; ++k) {
      if (k > 2000) return -1.0;
      adj = g * y;
      sq = adj * adj;
      tx = x - adj;
      // The step is cut to a third until it is shorter than that limit and lands strictly inside
      // (0, 1).
      if (sq < prev && tx > 0.0 && tx < 1.0) break;
      g /= 3.0;
    }
    if (y * y <= acu || prev <= acu || std::fabs(x - tx) < acu) break;
    x = tx;
    yprev = y;
  }
  return swapped ? 1.0 - tx : tx;
}

// ln B(a, b), the quantity the beta routines here take as lbeta.
double log_beta(double a, double b) { return ornu_lgamma(a) + ornu_lgamma(b) - ornu_lgamma(a + b); }

namespace {

// The continued fraction of the incomplete beta function (modified Lentz),
// with I_x(a, b) = x^a (1-x)^b / (a B(a, b)) times its value; it converges
// quickly for x < (a + 1) / (a + b + 2).  NaN when it does not converge.
double beta_fraction(double x, double a, double b) {
  // kTiny replaces a denominator that is nearly zero, so the reciprocals stay finite. kEps is less
  // than the spacing of doubles next to 1, so the loop ends when a factor rounds to exactly 1.
  constexpr double kTiny = 1e-300, kEps = 1e-16;
  const double qab = a + b, qap = a + 1.0, qam = a - 1.0;
  double c = 1.0, d = 1.0 - qab * x / qap;
  if (std::fabs(d) < kTiny) d = kTiny;
  d = 1.0 / d;
  double h = d;
  for (int m = 1; m <= 20000; ++m) {
    const double m2 = 2.0 * m;
    // Each round applies two coefficients of the fraction, the even one here and the odd one
    // below; convergence is tested on the odd factor.
    double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
    d = 1.0 + aa * d;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = 1.0 + aa / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1.0 / d;
    h *= d * c;
    aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
    d = 1.0 + aa * d;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = 1.0 + aa / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1.0 / d;
    const double del = d * c;
    h *= del;
    if (std::fabs(del - 1.0) < kEps) return h;
  }
  return std::nan("");
}

// log I_x(a, b) from lx = log x and l1x = log(1 - x), so that tails far
// below the smallest double keep their value; lbeta = ln B(a, b).
double log_beta_ratio(double lx, double l1x, double a, double b, double lbeta) {
  // Below the crossover the logarithm is assembled directly and the tail itself is not formed, so
  // it cannot underflow. For a = b = 1 and x = 0.25 the crossover is 0.5 and the result is log
  // 0.25.
  const double x = std::exp(lx);
  if (x < (a + 1.0) / (a + b + 2.0)) return a * lx + b * l1x - lbeta - std::log(a) + std::log(beta_fraction(x, a, b));
  // Above it the complement is evaluated from y = 1 - x, with expm1 keeping y accurate when x is
  // near 1. For a = b = 1 and x = 0.75, y and rest are 0.25 and the result is log 0.75.
  const double y = -std::expm1(lx);
  const double rest = std::exp(a * lx + b * l1x - lbeta - std::log(b)) * beta_fraction(y, b, a);
  return std::log1p(-rest);
}

// The slope must belong to the logarithm of the tail, not the tail, and to the same unknown u that
// solve_log_tail steps in; otherwise its Newton steps aim wrong.
struct TailValue {
  double value, slope;  // log of the tail and its derivative in the unknown
};

// The u in [lo, hi] at which tail(u).value equals target: Newton steps
// kept inside a bracket that halves whenever a step would leave it, at most
// 300 steps.  increasing tells the direction of the tail.  NaN when the
// target lies outside the range or the tail cannot be evaluated.
template <class Tail>
double solve_log_tail(const Tail& tail, double target, double lo, double hi, double u, bool increasing) {
  // Multiplying by sign makes the difference rise with u for both directions, so lo stays on the
  // negative side and hi on the positive one.
  const double sign = increasing ? 1.0 : -1.0;
  const double flo = sign * (tail(lo).value - target), fhi = sign * (tail(hi).value - target);
  if (std::isnan(flo) || std::isnan(fhi) || flo > 0.0 || fhi < 0.0) return std::nan("");
  // A start outside the bracket is replaced by its midpoint, so callers may pass a rough guess.
  if (!(u > lo && u < hi)) u = 0.5 * (lo + hi);
  for (int k = 0; k < 300; ++k) {
    const TailValue v = tail(u);
    if (std::isnan(v.value)) return std::nan("");
    const double f = sign * (v.value - target);
    if (f == 0.0) return u;
    if (f < 0.0)
      lo = u;
    else
      hi = u;
    // The sign is not needed here, since the slope carries its own. The negated test after it also
    // catches a NaN from a zero or bad slope and bisects instead.
    double next = u - (v.value - target) / v.slope;
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    if (std::fabs(next - u) <= 1e-15 * std::max(1.0, std::fabs(u)) || hi - lo <= 1e-15 * std::max(1.0, std::fabs(u)))
      return next;
    u = next;
  }
  return std::nan("");
}

}  // namespace

// ---- t statistic -------------------------------------------------------

namespace {
// ln B(dof/2, 1/2), for the shape pair that the t tail uses.
double t_lbeta(double dof) {
  double b = dof / 2.0;
  return ornu_lgamma(b) + ornu_lgamma(0.5) - ornu_lgamma(b + 0.5);
}
double g_t2z_dof = -666.666, g_t2z_lbeta = 0.0;
}  // namespace

// Two-sided probability, I_x(dof/2, 1/2) at x = dof / (dof + t^2). A t of zero or below gives 1,
// so the sign has to be removed beforehand. For t = 1 and dof = 1, x is 0.5 and so is the result.
double ttest_t2p(double t, double dof) {
  if (t <= 0.0 || dof < 1.0) return 1.0;
  return incomplete_beta_ratio(dof / (dof + t * t), dof / 2.0, 0.5, t_lbeta(dof));
}

double ttest_p2t(double p, double dof) {
  if (p <= 0.0) return 99.99;
  if (p >= 0.999999 || dof < 1.0) return 0.0;
  // NaN passes the comparisons above because they are all false for it, so it has to be caught
  // here.
  if (!std::isfinite(dof) || std::isnan(p)) return kFailed;
  // Solved on the log of the tail rather than by the AS 109 iteration of
  // incomplete_beta_ratio_inverse, which loses the answer (or never settles)
  // for the smallest p values.
  const double a = dof / 2.0, lb = t_lbeta(dof), ld = std::log(dof), target = std::log(p);
  // In u = log t: x = dof / (dof + t^2) and 1 - x = t^2 / (dof + t^2), both
  // in logs so that t up to the largest double keeps its precision.
  auto tail = [&](double u) {
    // log(dof + t^2) with the larger part factored out: the exponential then has an argument of at
    // most zero and cannot overflow.
    const double l2 = 2.0 * u, lsum = l2 > ld ? l2 + std::log1p(std::exp(ld - l2)) : ld + std::log1p(std::exp(l2 - ld));
    const double lx = ld - lsum, l1x = l2 - lsum;
    TailValue v;
    v.value = log_beta_ratio(lx, l1x, a, 0.5, lb);
    // dx/du = -2 x (1 - x), so d log I / du = -2 x^a (1 - x)^(1/2) / (B I).
    v.slope = -2.0 * std::exp(a * lx + 0.5 * l1x - lb - v.value);
    return v;
  };
  // Start from the small-tail form I ~ x^a / (a B) when it applies.
  double u0 = 0.5 * (ld - (target + std::log(a) + lb) / a);
  if (!std::isfinite(u0)) u0 = 0.0;
  // The bracket runs from t = 1e-12 to the largest double. The tail falls as t grows, hence false.
  const double u = solve_log_tail(tail, target, std::log(1e-12), std::log(DBL_MAX), u0, false);
  return std::isnan(u) ? kFailed : std::exp(u);
}

double ttest_t2z(double t, double dof) {
  if (dof != g_t2z_dof) {
    g_t2z_lbeta = t_lbeta(dof);
    g_t2z_dof = dof;
  }
  // Half of the two-sided value is the one-sided tail beyond |t|. Since t enters squared, its sign
  // is put back on z afterwards.
  double p2 = 0.5 * incomplete_beta_ratio(dof / (t * t + dof), dof / 2.0, 0.5, g_t2z_lbeta);
  double z = normal_upper_p2z(p2);
  return t > 0.0 ? z : -z;
}

// ---- correlation -----------------------------------------------------------

namespace {
// Shape parameters for which 1 - r^2 follows a beta distribution. fit + ort must stay below N to
// keep a positive; N = 5, fit = 2, ort = 1 gives a = b = 1.
void correl_params(double N, double fit, double ort, double* a, double* b, double* lb) {
  *a = (N - fit - ort) / 2.0;
  *b = fit / 2.0;
  *lb = ornu_lgamma(*b) + ornu_lgamma(*a) - ornu_lgamma(*a + *b);
}
}  // namespace

double correl_t2p(double r, double N, double fit, double ort) {
  if (r <= 0.0) return 1.0;
  if (fit + ort >= N || fit + ort < 1.0) return 1.0;
  if (r >= 0.9999999) return 0.0;
  double a, b, lb;
  correl_params(N, fit, ort, &a, &b, &lb);
  return incomplete_beta_ratio(1.0 - r * r, a, b, lb);
}

double correl_p2t(double p, double N, double fit, double ort) {
  if (p <= 0.0) return 0.999;
  if (p >= 0.999999) return 0.0;
  if (ort < 1.0 || fit < 1.0 || fit + ort >= N) return 0.0;
  if (!std::isfinite(N) || std::isnan(p)) return kFailed;
  double a, b, lb;
  correl_params(N, fit, ort, &a, &b, &lb);
  const double target = std::log(p);
  // Solved on the log of the tail, as ttest_p2t is, not by AS 109.
  // In u = log x, x = 1 - r^2.
  auto tail = [&](double u) {
    // log(1 - x) in two forms that change over near x = 1/2 (log 0.5 is about -0.6931): log1p is
    // accurate for small x, expm1 for x close to 1.
    const double l1x = u < -0.6931 ? std::log1p(-std::exp(u)) : std::log(-std::expm1(u));
    TailValue v;
    v.value = log_beta_ratio(u, l1x, a, b, lb);
    // d log I / du = x^a (1 - x)^(b - 1) / (B I), the extra factor x coming from dx/du = x.
    v.slope = std::exp(a * u + (b - 1.0) * l1x - lb - v.value);
    return v;
  };
  double u0 = (target + std::log(a) + lb) / a;
  // x must stay below 1, so u must be negative; a guess at or above zero is replaced by -1.
  if (!std::isfinite(u0) || u0 >= 0.0) u0 = -1.0;
  // Below x = 1e-300 the answer r = sqrt(1 - x) is 1 to double precision.
  const double u = solve_log_tail(tail, target, std::log(1e-300), -1e-17, u0, true);
  if (std::isnan(u)) {
    // If the tail at the low end of the bracket is still above the target, x would be smaller than
    // 1e-300 and r rounds to 1. Other failures stay NaN.
    if (tail(std::log(1e-300)).value > target) return 1.0;
    return kFailed;
  }
  return std::sqrt(-std::expm1(u));
}

double correl_t2z(double r, double N, double fit, double ort) {
  double p2;
  // Zero correlation or parameters out of range count as no effect: a tail of 0.5 and z of about
  // 0. An |r| close to 1 takes tail 0 instead, which normal_upper_p2z turns into 13, with the sign
  // of r.
  if (r == 0.0 || fit + ort >= N || fit + ort < 1.0) {
    p2 = 0.5;
  } else if (std::fabs(r) >= 0.9999999) {
    p2 = 0.0;
  } else {
    double a, b, lb;
    correl_params(N, fit, ort, &a, &b, &lb);
    p2 = 0.5 * incomplete_beta_ratio(1.0 - r * r, a, b, lb);
  }
  double z = normal_upper_p2z(p2);
  return r > 0.0 ? z : -z;
}

// ---- distributions from the cumulative-distribution library --------------

double ftest_t2p(double F, double dfn, double dfd) {
  if (F <= 0.0) return 1.0;
  // which = 1 asks for p and q from the statistic. The library takes every argument by pointer, so
  // the values are first copied to locals. q is the upper tail, and a nonzero status yields 1.
  int which = 1, status = 0;
  double p = 0, q = 0, f = F, n = dfn, d = dfd, bound = 0;
  const std::lock_guard<std::mutex> hold(cdf_lock());
  cdff(&which, &p, &q, &f, &n, &d, &status, &bound);
  return status == 0 ? q : 1.0;
}

double ftest_p2t(double pv, double dfn, double dfd) {
  if (pv <= 0.0) return 999.99;
  if (pv >= 0.999999) return 0.0;
  // which = 2 solves for the statistic. Both tails are passed, so a small pv keeps its precision
  // in q even when 1 - pv rounds to 1.
  int which = 2, status = 0;
  double p = 1.0 - pv, q = pv, f = 0.0, n = dfn, d = dfd, bound = 0;
  const std::lock_guard<std::mutex> hold(cdf_lock());
  cdff(&which, &p, &q, &f, &n, &d, &status, &bound);
  return status == 0 ? f : kFailed;
}

double ftest_t2z(double F, double dfn, double dfd) {
  double p2 = 0.5;
  // The upper tail of F is treated as a two-sided probability: a tail of 0.05 becomes 0.025 and z
  // about 1.96. F <= 0 leaves 0.5 and so z of about 0.
  if (F > 0.0) {
    int which = 1, status = 0;
    double p = 0, q = 0, f = F, n = dfn, d = dfd, bound = 0;
    const std::lock_guard<std::mutex> hold(cdf_lock());
    cdff(&which, &p, &q, &f, &n, &d, &status, &bound);
    p2 = status == 0 ? 0.5 * q : 0.5;
  }
  return normal_upper_p2z(p2);
}

// Two-sided probability, twice the upper tail of |z|, so 1.96 and -1.96 both give about 0.05.
double zscore_t2p(double z) {
  if (z == 0.0) return 1.0;
  int which = 1, status = 0;
  double p = 0, q = 0, x = std::fabs(z), mean = 0.0, sd = 1.0, bound = 0;
  const std::lock_guard<std::mutex> hold(cdf_lock());
  cdfnor(&which, &p, &q, &x, &mean, &sd, &status, &bound);
  return status == 0 ? 2.0 * q : 1.0;
}

double zscore_p2t(double pv) {
  if (pv <= 0.0) return 9.99;
  if (pv >= 0.999999) return 0.0;
  int which = 2, status = 0;
  // Half of pv goes into the upper tail, the inverse of the doubling in zscore_t2p; the result is
  // the positive threshold.
  double p = 1.0 - pv / 2.0, q = pv / 2.0, x = 0.0, mean = 0.0, sd = 1.0, bound = 0;
  const std::lock_guard<std::mutex> hold(cdf_lock());
  cdfnor(&which, &p, &q, &x, &mean, &sd, &status, &bound);
  return status == 0 ? x : kFailed;
}

namespace {
// Upper tail of chi-square; returns the status.
int chisq_q(double xv, double dof, double* qout) {
  int which = 1, status = 0;
  double p = 0, q = 0, x = xv, df = dof, bound = 0;
  const std::lock_guard<std::mutex> hold(cdf_lock());
  cdfchi(&which, &p, &q, &x, &df, &status, &bound);
  *qout = q;
  return status;
}
int beta_q(double xv, double a, double b, double* qout) {
  int which = 1, status = 0;
  // cdfbet wants x and its complement y as separate arguments that add up to 1.
  double p = 0, q = 0, x = xv, y = 1.0 - xv, aa = a, bb = b, bound = 0;
  const std::lock_guard<std::mutex> hold(cdf_lock());
  cdfbet(&which, &p, &q, &x, &y, &aa, &bb, &status, &bound);
  *qout = q;
  return status;
}
// The library's p covers 0 up to and including s, so q is the probability of more than s
// successes. One trial with pr = 0.5 and s = 0 gives 0.5.
int binom_q(double sv, double ntrial, double pr, double* qout) {
  int which = 1, status = 0;
  double p = 0, q = 0, s = sv, xn = ntrial, prr = pr, ompr = 1.0 - pr, bound = 0;
  const std::lock_guard<std::mutex> hold(cdf_lock());
  cdfbin(&which, &p, &q, &s, &xn, &prr, &ompr, &status, &bound);
  *qout = q;
  return status;
}
// The library's scale argument multiplies x, so it is a rate: shape = 1, rate = 2 and x = 1 give
// exp(-2), about 0.135.
int gamma_q(double xv, double shape, double rate, double* qout) {
  int which = 1, status = 0;
  double p = 0, q = 0, x = xv, sh = shape, sc = rate, bound = 0;
  const std::lock_guard<std::mutex> hold(cdf_lock());
  cdfgam(&which, &p, &q, &x, &sh, &sc, &status, &bound);
  *qout = q;
  return status;
}
// As for the binomial, q excludes s itself: lambda = 1 and s = 0 give 1 - exp(-1), about 0.632.
int poisson_q(double sv, double lambda, double* qout) {
  int which = 1, status = 0;
  double p = 0, q = 0, s = sv, xlam = lambda, bound = 0;
  const std::lock_guard<std::mutex> hold(cdf_lock());
  cdfpoi(&which, &p, &q, &s, &xlam, &status, &bound);
  *qout = q;
  return status;
}
// Halves an upper tail for normal_upper_p2z. A failed evaluation becomes 0.5, which leads to z of
// about 0 rather than a large score.
double p2_of(int status, double q) { return status == 0 ? 0.5 * q : 0.5; }
}  // namespace

double chisq_t2p(double x, double dof) {
  if (x <= 0.0) return 1.0;
  double q;
  return chisq_q(x, dof, &q) == 0 ? q : 1.0;
}

// A pv at or below zero would need an infinite threshold, so 999.9 is returned; from 0.999999 up
// the result is 0.
double chisq_p2t(double pv, double dof) {
  if (pv <= 0.0) return 999.9;
  if (pv >= 0.999999) return 0.0;
  int which = 2, status = 0;
  double p = 1.0 - pv, q = pv, x = 0.0, df = dof, bound = 0;
  const std::lock_guard<std::mutex> hold(cdf_lock());
  cdfchi(&which, &p, &q, &x, &df, &status, &bound);
  return status == 0 ? x : kFailed;
}

double chisq_t2z(double x, double dof) {
  // q has no value until chisq_q fills it, and it is read just inside the branch that makes that
  // call. The beta and gamma versions follow the same pattern.
  double p2 = 0.5, q;
  if (x > 0.0) {
    int st = chisq_q(x, dof, &q);
    p2 = p2_of(st, q);
  }
  return normal_upper_p2z(p2);
}

double beta_t2p(double x, double a, double b) {
  if (x <= 0.0) return 1.0;
  double q;
  return beta_q(x, a, b, &q) == 0 ? q : 1.0;
}

double beta_p2t(double pv, double a, double b) {
  // The limit stays below 1 because a beta variable lies between 0 and 1.
  if (pv <= 0.0) return 0.9999;
  if (pv >= 0.999999) return 0.0;
  int which = 2, status = 0;
  double p = 1.0 - pv, q = pv, x = 0.0, y = 1.0, aa = a, bb = b, bound = 0;
  const std::lock_guard<std::mutex> hold(cdf_lock());
  cdfbet(&which, &p, &q, &x, &y, &aa, &bb, &status, &bound);
  return status == 0 ? x : kFailed;
}

double beta_t2z(double x, double a, double b) {
  double p2 = 0.5, q;
  if (x > 0.0) {
    int st = beta_q(x, a, b, &q);
    p2 = p2_of(st, q);
  }
  return normal_upper_p2z(p2);
}

// Unlike the continuous cases there is no early return for s = 0, since the probability of more
// than zero successes is normally below 1.
double binom_t2p(double s, double ntrial, double pr) {
  double q;
  return binom_q(s, ntrial, pr, &q) == 0 ? q : 1.0;
}

// The library treats s as continuous when it solves, so the threshold need not be a whole number.
double binom_p2t(double pv, double ntrial, double pr) {
  if (pv <= 0.0) return 99.99;
  if (pv >= 0.999999) return 0.0;
  int which = 2, status = 0;
  double p = 1.0 - pv, q = pv, s = 0.0, xn = ntrial, prr = pr, ompr = 1.0 - pr, bound = 0;
  const std::lock_guard<std::mutex> hold(cdf_lock());
  cdfbin(&which, &p, &q, &s, &xn, &prr, &ompr, &status, &bound);
  return status == 0 ? s : kFailed;
}

double binom_t2z(double s, double ntrial, double pr) {
  double q;
  int st = binom_q(s, ntrial, pr, &q);
  return normal_upper_p2z(p2_of(st, q));
}

double gamma_t2p(double x, double shape, double rate) {
  if (x <= 0.0) return 1.0;
  double q;
  return gamma_q(x, shape, rate, &q) == 0 ? q : 1.0;
}

double gamma_p2t(double pv, double shape, double rate) {
  if (pv <= 0.0) return 999.9;
  if (pv >= 0.999999) return 0.0;
  int which = 2, status = 0;
  double p = 1.0 - pv, q = pv, x = 0.0, sh = shape, sc = rate, bound = 0;
  const std::lock_guard<std::mutex> hold(cdf_lock());
  cdfgam(&which, &p, &q, &x, &sh, &sc, &status, &bound);
  return status == 0 ? x : kFailed;
}

double gamma_t2z(double x, double shape, double rate) {
  double p2 = 0.5, q;
  if (x > 0.0) {
    int st = gamma_q(x, shape, rate, &q);
    p2 = p2_of(st, q);
  }
  return normal_upper_p2z(p2);
}

double poisson_t2p(double s, double lambda) {
  double q;
  return poisson_q(s, lambda, &q) == 0 ? q : 1.0;
}

double poisson_p2t(double pv, double lambda) {
  if (pv <= 0.0) return 999.9;
  if (pv >= 0.999999) return 0.0;
  int which = 2, status = 0;
  double p = 1.0 - pv, q = pv, s = 0.0, xlam = lambda, bound = 0;
  const std::lock_guard<std::mutex> hold(cdf_lock());
  cdfpoi(&which, &p, &q, &s, &xlam, &status, &bound);
  return status == 0 ? s : kFailed;
}

// Here too s = 0 goes to the library: its upper tail 1 - exp(-lambda) is a real result, not the
// no-effect value.
double poisson_t2z(double s, double lambda) {
  double q;
  int st = poisson_q(s, lambda, &q);
  return normal_upper_p2z(p2_of(st, q));
}

// ---- averaged t ------------------------------------------------------------

double studave_p2t(double p, double dof, double n) {
  if (p <= 0.0) return 99.99;
  // The terms below divide by dof - 4 and dof - 6, so dof must stay above 6.
  if (p >= 0.999999 || dof < 6.01 || n < 1.0) return 0.0;
  // Correction terms for the heavier tails of a mean of n t values; they shrink as 1/n and 1/n^2.
  // For dof = 10 and n = 4, g2 is 6/24 = 0.25 and g4 is 240/384 = 0.625.
  double g2 = 6.0 / ((dof - 4.0) * n);
  double g4 = 240.0 / ((dof - 6.0) * (dof - 4.0) * n * n);
  // p is two-sided, so half of it gives the normal deviate that the expansion then corrects.
  double x = normal_upper_p2z(p / 2.0);
  double x2 = x * x, x4 = x2 * x2;
  double w = x + g2 * x * (x2 - 3.0) / 24.0 + g4 * x * (x4 - 10.0 * x2 + 15.0) / 720.0 -
             g2 * g2 * x * (3.0 * x4 - 24.0 * x2 + 29.0) / 384.0;
  // w is in units of the standard deviation of the mean. A single t has variance dof / (dof - 2);
  // for dof = 10 and n = 4 the factor is sqrt(0.3125), about 0.559.
  return w * std::sqrt(dof / (dof - 2.0) / n);
}

double studave_t2p(double t, double dof, double n) {
  static int ncall = 0;
  if (ncall <= 8) std::fprintf(stderr, "*** studave_t2p: NOT IMPLEMENTED YET!\n");
  ++ncall;
  return 0.0;
}

double studave_t2z(double t, double dof, double n) {
  static int ncall = 0;
  if (ncall <= 2) std::fprintf(stderr, "*** studave_t2z: NOT IMPLEMENTED YET!\n");
  ++ncall;
  return 0.0;
}
