/*
 * Checks the functions of the expression language in two ways: as parsed text through eval, and by
 * direct calls to the parser_ routines behind them. Expected numbers are either worked by hand or
 * printed by a short Python script run through py_numbers. Such a script returns one flat list, so
 * the checks must consume it in exactly the order in which the script joined its pieces.
 * Tolerances differ by function, since some of them work in single precision or by approximation.
 */
#include "numeric/expression_operations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "numeric/expression_kernels.h"
#include "numeric/expression_list_functions.h"
#include "numeric/expression_parser.h"
#include "numeric/expression_statistic_conversions.h"
#include "numeric/expression_math_functions.h"
#include "numeric/tests/py_oracle.h"
#include "numeric/upcalls.h"

namespace {

// Compiles the text, evaluates it once with all 26 variables at zero, and frees the code block
// with std::free. A text that does not parse is recorded as a failure and yields -999, so the
// remaining checks still run instead of using a null block.
double eval(const std::string& e) {
  PARSER_codeblock* pc = PARSER_generate_code(e.c_str());
  EXPECT_NE(pc, nullptr) << e;
  if (pc == nullptr) return -999;
  double v[26] = {0};
  double r = PARSER_evaluate_one(pc, v);
  std::free(pc);
  return r;
}

}  // namespace

TEST(ExpressionFunctions, SpecialFunctionsMatchScipy) {
  const std::vector<double> xs = {-2.5, -0.3, 0.2, 1.0, 2.7, 9.5};
  std::string list = "[-2.5,-0.3,0.2,1.0,2.7,9.5]";
  // The list holds 8 function blocks of 6 values, 7 + 7 Legendre values and 6 tail values, 68 in
  // all. Where x is not positive, y0, y1 and gamma are expected to be 0, and np.abs keeps scipy
  // from producing NaN there.
  auto want = py_numbers(
      "from scipy import special as s\n"
      "x=np.array(" + list + ")\n"
      "v=np.concatenate([np.cbrt(x), s.erf(x), s.erfc(x), s.j0(x), s.j1(x),"
      " np.where(x>0, s.y0(np.abs(x)), 0), np.where(x>0, s.y1(np.abs(x)), 0),"
      " np.where(x>0, s.gamma(np.abs(x)), 0), [s.eval_legendre(k, 0.37) for k in range(0, 31, 5)],"
      " [s.eval_legendre(k, -0.81) for k in (2, 3, 7, 13, 20, 21, 40)], 0.5*s.erfc(x/np.sqrt(2))])\n"
      "print(' '.join(repr(float(t)) for t in v))");
  ASSERT_EQ(want.size(), 8 * xs.size() + 7 + 7 + xs.size());
  // One cursor runs through the whole list, so adding or moving a block in the script means moving
  // its loop here as well.
  size_t k = 0;
  const char* fns[] = {"cbrt", "erf", "erfc", "j0", "j1", "y0", "y1", "gamma"};
  for (const char* f : fns)
    for (double x : xs) {
      // std::to_string writes six decimals, which is enough for these inputs; an x with more
      // digits would be rounded and no longer match the Python list.
      double got = eval(std::string(f) + "(" + std::to_string(x) + ")");
      // The allowance is absolute for results up to 1 and relative above that. For gamma(9.5),
      // about 119292, it comes to roughly 0.12.
      double tol = std::string(f) == "gamma" ? 1e-6 : 1e-14;
      EXPECT_NEAR(got, want[k], tol * std::max(1.0, std::fabs(want[k]))) << f << "(" << x << ")";
      ++k;
    }
  for (int d = 0; d <= 30; d += 5) {
    EXPECT_NEAR(parser_pleg(d, 0.37), want[k], 1e-12) << "P" << d;
    ++k;
  }
  for (int d : {2, 3, 7, 13, 20, 21, 40}) {
    // The explicit high-degree polynomials cancel large terms: ~1e-11.
    EXPECT_NEAR(parser_pleg(d, -0.81), want[k], 5e-11) << "P" << d;
    ++k;
  }
  // qg is the upper tail of the normal distribution, so it is compared with half of erfc(x / sqrt
  // 2).
  for (double x : xs) {
    EXPECT_NEAR(eval("qg(" + std::to_string(x) + ")"), want[k], 1e-15) << x;
    ++k;
  }
  EXPECT_DOUBLE_EQ(parser_cbrt(-27), -3);
  // Outside their domain the second-kind Bessel functions give 0, not minus infinity or NaN.
  EXPECT_EQ(parser_y0(0), 0);
  EXPECT_EQ(parser_y1(-1), 0);
  // P2(x) = (3x^2 - 1) / 2, so at 0.5 it is (0.75 - 1) / 2 = -0.125. A negative degree acts as
  // degree 0, and each Legendre polynomial is 1 at x = 1.
  EXPECT_EQ(parser_pleg(2, 0.5), -0.125);
  EXPECT_EQ(parser_pleg(-3, 0.7), 1);
  EXPECT_NEAR(parser_pleg(25, 1), 1, 1e-12);
  testing::internal::CaptureStderr();
  EXPECT_EQ(parser_gamma(-1), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("argument -1 <= 0"), std::string::npos);
  EXPECT_NEAR(parser_gamma(5), 24, 24 * 1e-6);
}

TEST(ExpressionFunctions, NormalInverseAndPrimes) {
  EXPECT_NEAR(parser_qginv(0.5), 0, 1e-12);
  // The tail probabilities 0 and 1 have infinite quantiles; the routine returns the finite limits
  // 13 and -13. Small probabilities map to positive values, as with norm.isf.
  EXPECT_EQ(parser_qginv(0), 13);
  EXPECT_EQ(parser_qginv(1), -13);
  auto z = py_numbers("from scipy.stats import norm\nprint(*[norm.isf(p) for p in (0.025, 0.975, 1e-6, 0.3)])");
  ASSERT_EQ(z.size(), 4u);
  EXPECT_NEAR(parser_qginv(0.025), z[0], 1e-9);
  EXPECT_NEAR(parser_qginv(0.975), z[1], 1e-9);
  EXPECT_NEAR(parser_qginv(1e-6), z[2], 1e-8);
  EXPECT_NEAR(parser_qginv(0.3), z[3], 1e-9);
  // The result is 1 for a prime, 0 for a non-prime and -1 for an unusable argument. 7.0005 is near
  // enough to 7 to count as it, while 7.01 is rejected, as are 0, negative values, NaN and 2^31.
  struct P {
    double x, want;
  } primes[] = {{7, 1},          {7.0005, 1},      {7.01, -1},      {1, 0},    {0, -1},   {46337, 1},
                {2147483647, 1}, {2147483648.0, -1}, {-7, -1},      {9, 0},    {2, 1},    {4, 0},
                {2147395600.0, 0} /* 46340^2 */, {NAN, -1}};
  for (const P& p : primes) EXPECT_EQ(parser_isprime(p.x), p.want) << p.x;
  // 60 random and 4 fixed numbers, each printed with its flag, make 128 values. The square of
  // 46337 has no smaller prime factor, so a divisor search must go right up to the square root to
  // find it.
  auto py = py_numbers(
      "import random\nrandom.seed(5)\n"
      "def isp(n):\n  if n<2: return 0\n  d=2\n  while d*d<=n:\n    if n%d==0: return 0\n    d+=1\n  return 1\n"
      "xs=[random.randrange(2,2**31-1) for _ in range(60)]+[2147483629, 2147483587, 46337*46337, 65521*32749]\n"
      "print(*[v for x in xs for v in (x, isp(x))])");
  ASSERT_EQ(py.size(), 128u);
  for (size_t i = 0; i + 1 < py.size(); i += 2) EXPECT_EQ(parser_isprime(py[i]), py[i + 1]) << py[i];
}

TEST(ExpressionFunctions, KernelsAndShapes) {
  EXPECT_EQ(parser_rhddc2(2, 0, 0), 0);
  EXPECT_NEAR(parser_rhddc2(0, 0, 0), 1, 1e-10);
  EXPECT_EQ(parser_rhddc2(1.5, 1.5, 0), 0);
  EXPECT_GT(parser_rhddc2(0.3, -0.2, 0.1), 0);
  // Neither the order nor the signs of the three offsets may matter, and the comparison is exact,
  // not within a tolerance.
  EXPECT_EQ(parser_rhddc2(0.3, -0.2, 0.1), parser_rhddc2(0.1, 0.3, 0.2)) << "symmetric";
  for (double L : {0.5, 4.0, 10.0}) {
    // This is the peak time of t^4 e^-t convolved with a box of length L, the solution of t
    // e^(-L/4) = t - L. For L = 4 it is about 6.33. The response must be 1 there and lower 0.3 to
    // either side.
    double tp = L / (1 - std::exp(-L / 4));
    EXPECT_NEAR(parser_hrfbk4(tp, L), 1, 1e-12) << L;
    EXPECT_LT(parser_hrfbk4(tp + 0.3, L), 1);
    EXPECT_LT(parser_hrfbk4(tp - 0.3, L), 1);
    EXPECT_EQ(parser_hrfbk4(0, L), 0);
    EXPECT_EQ(parser_hrfbk4(L + 15, L), 0);
    double tp5 = L / (1 - std::exp(-L / 5));
    EXPECT_NEAR(parser_hrfbk5(tp5, L), 1, 1e-12) << L;
    EXPECT_EQ(parser_hrfbk5(-1, L), 0);
  }
  EXPECT_EQ(parser_hrfbk4(3, 0), 0);
  // With a first argument of 1 the expected half-height width is that of a Gaussian of sigma 2,
  // 2.35482 * 2. A height of 1 has no width, and a first argument above 1 is refused with 0.
  EXPECT_NEAR(parser_acfwxm(1, 2, 1, 0.5), 2.35482 * 2, 1e-3);
  EXPECT_EQ(parser_acfwxm(0.5, 1, 1, 1), 0);
  EXPECT_EQ(parser_acfwxm(1.5, 1, 1, 0.5), 0);
  EXPECT_EQ(parser_gamp(0, 1), -1);
  EXPECT_EQ(parser_gamq(5, -1), -1);
  // A curve t^p e^(-t/q) peaks at p * q, so the pair made for a peak at 5 must multiply back to 5.
  double p = parser_gamp(5, 2), q = parser_gamq(5, 2);
  EXPECT_NEAR(p * q, 5, 1e-4);
}

TEST(ExpressionFunctions, ListStatistics) {
  // Ranks and positions count from 1. orstat clamps its rank, so 0 gives the smallest value and 10
  // the largest; argmax takes the first of equal maxima. pairmax finds the largest of the first
  // half, 3 in 1,3,2, and returns its partner 30; an odd last value is ignored. minabove falls
  // back to its threshold when no value exceeds it.
  struct Case {
    const char* expr;
    double want;
  } cases[] = {
      {"median(3,1,2)", 2}, {"median(4,1,3,2)", 2.5}, {"median(9)", 9}, {"median(1,4)", 2.5},
      {"mad(1,2,3,4,100)", 1}, {"mad(7)", 0}, {"mad(1,4)", 1.5},
      {"orstat(2,9,7,8)", 8}, {"orstat(0,9,7,8)", 7}, {"orstat(10,9,7,8)", 9}, {"orstat(3)", 0},
      {"hmode(1,1,2,2,3)", 2}, {"lmode(1,1,2,2,3)", 1}, {"hmode(5,4,3)", 5}, {"lmode(5,4,3)", 3},
      {"argmax(1,5,5)", 2}, {"argmax(0,0)", 0}, {"argmax(-3,-1)", 2}, {"argmax(0)", 0}, {"argmax(4)", 1},
      {"pairmax(1,3,2,10,30,20)", 30}, {"pairmin(1,3,2,10,30,20)", 10}, {"pairmax(4,8)", 8},
      {"pairmax(4,8,99)", 8}, {"pairmax(6)", 6},
      {"minabove(2,5,3,1)", 3}, {"minabove(9,5,3)", 9}, {"maxbelow(2,5,3,1)", 1}, {"minabove(2,1e38,7)", 7},
      {"extreme(-5,3)", -5}, {"extreme(3,-5)", -5}, {"extreme(2,-2)", 2}, {"extreme(0,0)", 0},
      {"absextreme(-5,3)", 5}, {"absextreme(-4)", -4},
      {"sem(1,2,3)", 1 / std::sqrt(3.000001)}, {"stdev(7)", 0}, {"mean(1,2)", 1.5},
      {"mofn(2,0,1,1)", 1}, {"mofn(3,0,1,1)", 0},
  };
  for (const Case& k : cases) EXPECT_NEAR(eval(k.expr), k.want, 1e-12) << k.expr;
  auto want = py_numbers(
      "x=np.array([3.5,-1.25,7.0,2.0,2.0,9.75,-4.0])\n"
      "print(np.mean(x), np.std(x, ddof=1), np.median(x), np.median(np.abs(x-np.median(x))))");
  ASSERT_EQ(want.size(), 4u);
  const std::string args = "(3.5,-1.25,7.0,2.0,2.0,9.75,-4.0)";
  EXPECT_NEAR(eval("mean" + args), want[0], 1e-14);
  EXPECT_NEAR(eval("stdev" + args), want[1], 1e-14);
  EXPECT_NEAR(eval("median" + args), want[2], 1e-14);
  EXPECT_NEAR(eval("mad" + args), want[3], 1e-14);
}

TEST(ExpressionFunctions, StatisticConversionsMatchScipy) {
  // The t and normal conversions are two-sided, hence the doubled tails and halved probabilities;
  // the others use one upper tail, and stat2cdf the lower one. The gamma call takes a rate, so
  // scipy gets its reciprocal as scale.
  auto want = py_numbers(
      "from scipy import stats\n"
      "v=[2*stats.t.sf(2.1,12), stats.t.isf(0.01/2,12), stats.f.sf(3.2,3,20), 2*stats.norm.sf(1.7),"
      " stats.chi2.sf(5.5,3), stats.chi2.isf(0.05,3), stats.norm.isf(stats.chi2.sf(5.5,3)/2),"
      " stats.poisson.sf(5,2.5), stats.gamma.sf(3.0,2.0,scale=1/1.5), stats.beta.sf(0.7,2,3),"
      " stats.binom.sf(7,10,0.4), stats.norm.isf(0.01/2), stats.t.cdf(1.3,8)]\n"
      "print(*v)");
  ASSERT_EQ(want.size(), 13u);
  const double tol = 2e-6;  // single-precision results
  EXPECT_NEAR(eval("fitt_t2p(-2.1,12)"), want[0], tol) << "two-sided, magnitude";
  EXPECT_NEAR(eval("fitt_p2t(0.01,12)"), want[1], tol * want[1]);
  EXPECT_NEAR(eval("fift_t2p(3.2,3,20)"), want[2], tol);
  EXPECT_NEAR(eval("fizt_t2p(-1.7)"), want[3], tol);
  EXPECT_NEAR(eval("fict_t2p(5.5,3)"), want[4], tol);
  EXPECT_NEAR(eval("fict_p2t(0.05,3)"), want[5], tol * want[5]);
  EXPECT_NEAR(eval("fict_t2z(5.5,3)"), want[6], 1e-5);
  EXPECT_NEAR(eval("fipt_t2p(5,2.5)"), want[7], 1e-5);
  EXPECT_NEAR(eval("figt_t2p(3,2,1.5)"), want[8], tol);
  EXPECT_NEAR(eval("fibt_t2p(0.7,2,3)"), want[9], tol);
  EXPECT_NEAR(eval("fibn_t2p(7,10,0.4)"), want[10], 1e-5);
  EXPECT_NEAR(eval("fizt_p2t(0.01)"), want[11], 1e-5);
  EXPECT_NEAR(eval("stat2cdf(1.3,3,8,0,0)"), want[12], 1e-8);
  EXPECT_NEAR(eval("cdf2stat(stat2cdf(1.3,3,8,0,0),3,8,0,0)"), 1.3, 1e-6);
  EXPECT_EQ(eval("fizt_t2z(1.25)"), 1.25);
  // just below the cut-off of 0.999999 (compared in double): the statistic,
  // not 0 (scipy: t.isf(p/2, 10) = 1.30205e-06)
  const float ten[1] = {10.0f};
  // The float nearest 0.999999 widens to about 0.99999899, just under the cut-off, so a real
  // statistic is expected; 0.9999995 is above it and gives 0.
  EXPECT_NEAR(parser_stat_p2t((double)0.999999f, 3, ten), 1.3020523e-06, 1e-10);
  EXPECT_EQ(parser_stat_p2t(0.9999995, 3, ten), 0.0);
  // through the upcalls when a higher layer installs them
  NUM_UpcallScope scope;
  // Starting from the current table replaces one hook and keeps the others. The stub ignores its
  // arguments, so 42 can only have come through the hook.
  NUM_Upcalls u = NUM_upcalls();
  u.pval_to_stat = [](float, int, const float *) { return 42.0f; };
  NUM_install_upcalls(u);
  EXPECT_EQ(parser_stat_p2t(0.5, 3, ten), 42.0);
}
