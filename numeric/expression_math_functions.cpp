/*
 * Supplies special functions, a primality test and Legendre polynomials, with domain checks placed
 * ahead of the library calls or casts they protect. The prime list and the Legendre coefficients
 * are built on first use and then kept as read-only tables. Low polynomial degrees are evaluated
 * straight from the coefficients; higher ones start from the two highest tabulated degrees and
 * climb by recurrence.
 */
#include "numeric/expression_math_functions.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "numeric/log_gamma.h"

double parser_cbrt(double x) { return std::cbrt(x); }
double parser_erf(double x) { return std::erf(x); }
double parser_erfc(double x) { return std::erfc(x); }

double parser_gamma(double x) {
  if (x > 0.0) return std::exp(ornu_lgamma(x));
  (void)ornu_lgamma(x);  // reports the bad argument
  return 0.0;
}

double parser_j0(double x) { return j0(x); }
double parser_j1(double x) { return j1(x); }
double parser_y0(double x) { return x <= 0.0 ? 0.0 : y0(x); }
double parser_y1(double x) { return x <= 0.0 ? 0.0 : y1(x); }

double parser_qginv(double p) {
  // Only the smaller tail is solved and the sign restored at the end. For p = 0.975, b is 0.025, z
  // is about 1.96 and the result is -1.96.
  double b = p <= 0.5 ? p : 1.0 - p;
  double z;
  if (!(b > 0.0)) {
    z = 13.0;
  } else {
    double t = std::sqrt(-2.0 * std::log(b));
    z = t - (2.525517 + 0.802853 * t + 0.010328 * t * t) /
                (1.0 + 1.432788 * t + 0.189269 * t * t + 0.001308 * t * t * t);
    // Newton steps refine the rational starting estimate. The correction is added because the
    // upper tail's derivative is minus the normal density.
    for (int k = 0; k < 3; ++k)
      z = z + (0.5 * std::erfc(z / 1.414213562373095) - b) / (std::exp(-z * z / 2.0) / 2.506628274631);
  }
  return p <= 0.5 ? z : -z;
}

namespace {

// The primes up to 46337 (4792 of them): enough to test any n below 2^31.
const std::vector<uint16_t>& small_primes() {
  static const std::vector<uint16_t> primes = [] {
    const int top = 46337;
    std::vector<char> comp(top + 1, 0);
    std::vector<uint16_t> p;
    for (int i = 2; i <= top; ++i) {
      if (comp[i]) continue;
      p.push_back(static_cast<uint16_t>(i));
      // Striking starts at i * i because smaller multiples of i already have a smaller prime
      // factor.
      for (long j = static_cast<long>(i) * i; j <= top; j += i) comp[j] = 1;
    }
    return p;
  }();
  return primes;
}

}  // namespace

double parser_isprime(double x) {
  if (!std::isfinite(x)) return -1.0;
  double r = std::nearbyint(x);
  // The range is checked before the cast, since converting a double outside int32_t is undefined.
  if (r <= 0.0 || r >= 2147483648.0) return -1.0;
  int32_t n = static_cast<int32_t>(r);
  if (std::fabs(x - n) > 0.001) return -1.0;
  // Without this case 1 would pass as prime, because 2 * 2 > 1 ends the loop at once.
  if (n == 1) return 0.0;
  for (uint16_t p : small_primes()) {
    int64_t pp = static_cast<int64_t>(p) * p;
    if (pp > n) return 1.0;
    if (n % p == 0) return 0.0;
  }
  // Reached when no listed prime divides n and even 46337 squared, 2147117569, does not exceed it.
  // The next prime's square is above 2^31, so n is prime.
  return 1.0;
}

namespace {

// Coefficients of P_k, k = 0..20, as powers x^k, x^(k-2), ...: exact
// rationals c / 2^k with integer c.
struct Legendre {
  double c[21][21];  // c[k][j]: coefficient of x^(k-2j), already divided by 2^k
};

const Legendre& legendre_table() {
  static const Legendre tab = [] {
    Legendre t{};
    auto binom = [](int n, int k) {  // exact: C(40, 20) < 2^64
      unsigned long long v = 1;
      // Multiplying before dividing keeps each step exact, as v is itself a binomial coefficient
      // after every pass.
      for (int i = 1; i <= k; ++i) v = v * static_cast<unsigned long long>(n - k + i) / i;
      return static_cast<long double>(v);
    };
    for (int k = 0; k <= 20; ++k)
      for (int j = 0; 2 * j <= k; ++j) {
        // For k = 2 the products are 6 and 2; after the sign and the division by 4 they give 1.5
        // and -0.5, that is (3x^2 - 1) / 2.
        long double v = binom(k, j) * binom(2 * k - 2 * j, k);
        if (j % 2) v = -v;
        t.c[k][j] = static_cast<double>(v / std::ldexp(1.0L, k));
      }
    return t;
  }();
  return tab;
}

double legendre_explicit(int k, double x) {
  const Legendre& t = legendre_table();
  double x2 = x * x, s = 0.0;
  // Horner's rule in x^2, highest power first; odd degrees need one more factor of x. Valid only
  // for k from 0 to 20.
  for (int j = 0; 2 * j <= k; ++j) s = s * x2 + t.c[k][j];
  return (k % 2) ? s * x : s;
}

}  // namespace

double parser_pleg(double n, double x) {
  double kd = std::trunc(n);
  if (!(kd >= 0.0)) return 1.0;  // negative degree (or NaN)
  if (kd == 0.0) return 1.0;
  if (kd == 1.0) return x;
  if (kd <= 20.0) return legendre_explicit(static_cast<int>(kd), x);
  // The degree is cut to 1,000,000: the recurrence up to any double's degree (PLEG(1e300, x)) would run practically for ever.
  long k = kd > 1e6 ? 1000000L : static_cast<long>(kd);
  double pm2 = legendre_explicit(19, x), pm1 = legendre_explicit(20, x), p = pm1;
  for (long d = 21; d <= k; ++d) {
    p = ((2.0 * d - 1.0) * x * pm1 - (d - 1.0) * pm2) / static_cast<double>(d);
    pm2 = pm1;
    pm1 = p;
  }
  return p;
}
