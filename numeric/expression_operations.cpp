/*
 * Carries out the arithmetic and function calls of the expression language on values already
 * computed. One switch turns a function code and its argument array into a result, handling short
 * formulas in place and passing the rest to the kernel, list, random, special-function and
 * statistic modules. Out-of-domain arguments mostly yield a substitute value, often the argument
 * itself, so evaluation can go on. The argument array is working space: some cases change it.
 */
#include "numeric/expression_operations.h"

#include <cmath>
#include <cstdio>

#include "numeric/expression_kernels.h"
#include "numeric/expression_list_functions.h"
#include "numeric/expression_names.h"
#include "numeric/expression_random.h"
#include "numeric/expression_math_functions.h"
#include "numeric/expression_statistic_conversions.h"

double parser_op_divide(double a, double b) { return b == 0.0 ? 0.0 : a / b; }

// A negative base is raised only to whole powers, where the real result exists; other cases return
// the base. So (-2)^3 is -8, (-8)^0.5 stays -8, and 0 to any power is 0, including 0^0.
double parser_op_power(double a, double b) {
  if (a > 0.0 || (a != 0.0 && b == std::trunc(b))) return std::pow(a, b);
  return a;
}

namespace {

const double kDeg = 0.01745329251994;

// Writes its message to standard output on every call, then yields 0 so that the expression still
// gets a value.
double unimplemented() {
  std::fputs("*** PARSER: unimplemented function ***\n", stdout);
  return 0.0;
}

double op_asinh(double x) {
  double m = std::fabs(x), t;
  // Working on |x| avoids the cancellation that sqrt(x^2 + 1) + x suffers for large negative x.
  // Above 10 the factored form squares 1/m instead of m, so huge arguments do not overflow.
  if (m <= 10.0) t = std::sqrt(m * m + 1.0) + m;
  else t = (std::sqrt((1.0 / m) * (1.0 / m) + 1.0) + 1.0) * m;
  double v = std::log(t);
  return x < 0.0 ? -v : v;
}

double op_acosh(double x) {
  // Values below 1 have no real inverse and come back unchanged, as does NaN, which fails the
  // comparison.
  if (!(x >= 1.0)) return x;
  double t;
  if (x <= 10.0) t = std::sqrt(x * x - 1.0) + x;
  else t = (std::sqrt(1.0 - (1.0 / x) * (1.0 / x)) + 1.0) * x;
  return std::log(t);
}

double op_bell2(double x) {
  double m = std::fabs(x);
  // The two pieces meet at 0.5, where both give 2/3, and the outer one falls to 0 at 1.5.
  if (m <= 0.5) return 1.0 - 1.3333333333333333 * m * m;
  if (m <= 1.5) return 0.666666666666667 * (1.5 - m) * (1.5 - m);
  return 0.0;
}

double op_ztone(double x) {
  if (x <= 0.0) return 0.0;
  if (x >= 1.0) return 1.0;
  if (std::isnan(x)) return x;
  // The constants scale the curve to run from 0 to 1. At x = 0.5 the tangent is 0, leaving
  // 0.50212657 * 0.99576486 = 0.5; near x = 1 the tanh is about 0.99576, which gives 1.
  return 0.50212657 * (std::tanh(std::tan((1.6 * x - 0.8) * 1.5707963267948966)) + 0.99576486);
}

}  // namespace

// The array must hold at least the number of arguments the function requires, because most
// multi-argument cases read a[1] and beyond without looking at n. Only the first argument has a
// fallback, 0 when n is 0.
double parser_apply_function(int fn, double* a, int n) {
  double x = n > 0 ? a[0] : 0.0;
  switch (fn) {
    case PARSER_FN_SIN: return std::sin(x);
    case PARSER_FN_COS: return std::cos(x);
    case PARSER_FN_TAN: return std::tan(x);
    case PARSER_FN_SIND: return std::sin(x * kDeg);
    case PARSER_FN_COSD: return std::cos(x * kDeg);
    case PARSER_FN_TAND: return std::tan(x * kDeg);
    case PARSER_FN_ASIN: return std::fabs(x) <= 1.0 ? std::asin(x) : x;
    case PARSER_FN_ACOS: return std::fabs(x) <= 1.0 ? std::acos(x) : x;
    case PARSER_FN_ATAN: return std::atan(x);
    case PARSER_FN_ATAN2: return (a[0] == 0.0 && a[1] == 0.0) ? a[0] : std::atan2(a[0], a[1]);
    case PARSER_FN_SINH: return std::fabs(x) < 87.5 ? std::sinh(x) : x;
    case PARSER_FN_COSH: return std::fabs(x) < 87.5 ? std::cosh(x) : x;
    case PARSER_FN_TANH: return std::tanh(x);
    case PARSER_FN_ASINH: return op_asinh(x);
    case PARSER_FN_ACOSH: return op_acosh(x);
    case PARSER_FN_ATANH: return std::fabs(x) < 1.0 ? 0.5 * std::log((1.0 + x) / (1.0 - x)) : x;
    case PARSER_FN_LOGCOSH: {
      double m = std::fabs(x);
      // Equals ln cosh x but never forms e^|x|: factoring that term out leaves only a decaying
      // exponential inside the logarithm.
      return m < 87.5 ? m + std::log(0.5 * std::exp(-2.0 * m) + 0.5) : x;
    }
    // The exponent is capped at 87.5, so results stop near 1e38, still within float range. NaN is
    // tested first because it would otherwise fail x < 87.5 and take the cap.
    case PARSER_FN_EXP: return std::isnan(x) ? x : std::exp(x < 87.5 ? x : 87.5);
    case PARSER_FN_LOG: return x == 0.0 ? x : std::log(std::fabs(x));
    case PARSER_FN_LOG10: return x == 0.0 ? x : std::log10(std::fabs(x));
    case PARSER_FN_ABS: return std::fabs(x);
    case PARSER_FN_INT: return std::trunc(x);
    case PARSER_FN_SQRT: return std::sqrt(std::fabs(x));
    // With a NaN argument the comparison fails and the second value is returned, so argument order
    // matters: MAX(NaN, 3) is 3 while MAX(3, NaN) is NaN. MIN behaves the same way.
    case PARSER_FN_MAX: return a[1] <= a[0] ? a[0] : a[1];
    case PARSER_FN_MIN: return a[0] <= a[1] ? a[0] : a[1];
    // Truncation makes a nonzero result take the sign of the first argument: MOD(-7, 3) is -7 + 2
    // * 3 = -1.
    case PARSER_FN_MOD: return a[1] == 0.0 ? 0.0 : a[0] - std::trunc(a[0] / a[1]) * a[1];
    case PARSER_FN_QG: return 0.5 * std::erfc(x / 1.414213562373095);
    case PARSER_FN_BELL2: return op_bell2(x);
    case PARSER_FN_RECT: return std::fabs(x) <= 0.5 ? 1.0 : 0.0;
    case PARSER_FN_STEP:
    case PARSER_FN_ISPOSITIVE: return x <= 0.0 ? 0.0 : 1.0;
    case PARSER_FN_POSVAL: return x <= 0.0 ? 0.0 : x;
    case PARSER_FN_TENT: return std::fabs(x) >= 1.0 ? 0.0 : 1.0 - std::fabs(x);
    case PARSER_FN_BOOL:
    case PARSER_FN_NOTZERO: return x == 0.0 ? 0.0 : 1.0;
    case PARSER_FN_ZTONE: return op_ztone(x);
    case PARSER_FN_ISZERO:
    case PARSER_FN_NOT: return x == 0.0 ? 1.0 : 0.0;
    case PARSER_FN_EQUALS: return (a[0] - a[1]) == 0.0 ? 1.0 : 0.0;
    case PARSER_FN_ISNEGATIVE: return x >= 0.0 ? 0.0 : 1.0;
    case PARSER_FN_ASTEP: return std::fabs(a[0]) > a[1] ? 1.0 : 0.0;
    // Both alternatives have already been evaluated by the time they arrive here; this only
    // selects one.
    case PARSER_FN_IFELSE: return a[0] != 0.0 ? a[1] : a[2];

    case PARSER_FN_AND:
      for (int i = 0; i < n; ++i)
        if (a[i] == 0.0) return 0.0;
      return 1.0;
    case PARSER_FN_OR:
      for (int i = 0; i < n; ++i)
        if (a[i] != 0.0) return 1.0;
      return 0.0;
    case PARSER_FN_ARGNUM: {
      int k = 0;
      for (int i = 0; i < n; ++i)
        if (a[i] != 0.0) ++k;
      return k;
    }
    case PARSER_FN_AMONGST:
      for (int i = 1; i < n; ++i)
        if (a[0] == a[i]) return 1.0;
      return 0.0;
    case PARSER_FN_WITHIN:
      // The compiler requires three arguments; fewer give 0 here.
      if (n < 3) return 0.0;
      // The order is value, lower bound, upper bound, and both bounds are included, so WITHIN(2,
      // 2, 5) is 1.
      if (a[0] < a[1]) return 0.0;
      if (a[2] < a[0]) return 0.0;
      return 1.0;
    case PARSER_FN_CHOOSE: {
      // The magnitude test rejects NaN and keeps the cast to long in range. The selector counts
      // from 1 over the values after it: CHOOSE(2, 10, 20, 30) has n = 4 and returns a[2] = 20,
      // while a selector of 0 or 4 gives 0.
      if (n < 1 || !(std::fabs(a[0]) < 1e9)) return 0.0;
      long k = static_cast<long>(std::trunc(a[0]));
      return (k >= 1 && k <= n - 1) ? a[k] : 0.0;
    }

    case PARSER_FN_URAN: return parser_uran(x);
    case PARSER_FN_ERAN: return parser_eran(x);
    case PARSER_FN_IRAN: return parser_iran(x);
    case PARSER_FN_LRAN: return parser_lran(x);
    case PARSER_FN_GRAN: return parser_gran(a[0], a[1]);

    case PARSER_FN_AI: case PARSER_FN_DAI: case PARSER_FN_BI: case PARSER_FN_DBI:
    case PARSER_FN_I0: case PARSER_FN_I1: case PARSER_FN_K0: case PARSER_FN_K1:
      return unimplemented();

    case PARSER_FN_CBRT: return parser_cbrt(x);
    case PARSER_FN_ERF: return parser_erf(x);
    case PARSER_FN_ERFC: return parser_erfc(x);
    case PARSER_FN_GAMMA: return parser_gamma(x);
    case PARSER_FN_J0: return parser_j0(x);
    case PARSER_FN_J1: return parser_j1(x);
    case PARSER_FN_Y0: return parser_y0(x);
    case PARSER_FN_Y1: return parser_y1(x);
    case PARSER_FN_QGINV: return parser_qginv(x);
    case PARSER_FN_ISPRIME: return parser_isprime(x);
    case PARSER_FN_PLEG: return parser_pleg(a[0], a[1]);
    case PARSER_FN_HRFBK4: return parser_hrfbk4(a[0], a[1]);
    case PARSER_FN_HRFBK5: return parser_hrfbk5(a[0], a[1]);
    case PARSER_FN_GAMP: return parser_gamp(a[0], a[1]);
    case PARSER_FN_GAMQ: return parser_gamq(a[0], a[1]);
    case PARSER_FN_RHDDC2: return parser_rhddc2(a[0], a[1], a[2]);
    case PARSER_FN_ACFWXM: return parser_acfwxm(a[0], a[1], a[2], a[3]);
    case PARSER_FN_CDF2STAT: return parser_cdf2stat(a[0], a[1], a[2], a[3], a[4]);
    case PARSER_FN_STAT2CDF: return parser_stat2cdf(a[0], a[1], a[2], a[3], a[4]);

    case PARSER_FN_FICO_T2P: case PARSER_FN_FITT_T2P: case PARSER_FN_FIZT_T2P:
      // These three conversions use the statistic's magnitude, so t and -t give the same result.
      // The sign is removed in the caller's array before the shared routine reads it.
      a[0] = std::fabs(a[0]);
      return parser_stat_function(fn, a);

    case PARSER_FN_MEDIAN: return parser_median(n, a);
    case PARSER_FN_MAD: return parser_mad(n, a);
    case PARSER_FN_MEAN: return parser_mean(n, a);
    case PARSER_FN_STDEV: return parser_stdev(n, a);
    case PARSER_FN_SEM: return parser_sem(n, a);
    case PARSER_FN_HMODE: return parser_hmode(n, a);
    case PARSER_FN_LMODE: return parser_lmode(n, a);
    case PARSER_FN_ARGMAX: return parser_argmax(n, a);
    case PARSER_FN_PAIRMAX: return parser_pairmax(n, a);
    case PARSER_FN_PAIRMIN: return parser_pairmin(n, a);
    case PARSER_FN_MINABOVE: return parser_minabove(n, a);
    case PARSER_FN_MAXBELOW: return parser_maxbelow(n, a);
    case PARSER_FN_EXTREME: return parser_extreme(n, a);
    case PARSER_FN_ABSEXTREME: return parser_absextreme(n, a);
    case PARSER_FN_ORSTAT:
    case PARSER_FN_MOFN: {
      if (n < 1) return 0.0;
      // Saturating at two billion keeps the cast to int defined for huge selectors. NaN would end
      // up at the negative limit, so the next line sets it to 0. The list functions then see only
      // the values after the selector: ORSTAT(2, 5, 1, 3) passes k = 2 and m = 3 and returns 3.
      int k = std::fabs(a[0]) < 2e9 ? static_cast<int>(std::trunc(a[0])) : (a[0] > 0 ? 2000000000 : -2000000000);
      if (std::isnan(a[0])) k = 0;
      return fn == PARSER_FN_ORSTAT ? parser_orstat(k, n - 1, a + 1) : parser_mofn(k, n - 1, a + 1);
    }
    default:
      // The remaining statistic conversions are recognised by code range, so their codes must stay
      // contiguous between these two ends. A code matching nothing returns its first argument.
      if (fn >= PARSER_FN_FICO_T2P && fn <= PARSER_FN_FIPT_T2Z) return parser_stat_function(fn, a);
      return x;
  }
}
