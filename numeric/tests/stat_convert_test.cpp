/*
 * Checks the log-gamma, tail, inverse and z-score routines against fixed values and sentinels,
 * against scipy, and against their own results when repeated or run on several threads. For scipy,
 * a test writes a Python script as text, runs it through py_numbers and reads back one number per
 * case in the order the cases were written. The number of results is asserted before they are
 * indexed, since a failed run returns too few. The two inverse tests send their answers to Python
 * with 17 digits, enough to restore each double exactly, and let scipy map them back to p.
 */
#include "numeric/stat_convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <thread>
#include <vector>

#include "numeric/log_gamma.h"
#include "numeric/tests/py_oracle.h"

TEST(LogGamma, BranchesAndErrors) {
  EXPECT_EQ(ornu_lgamma(1.0), 0.0);
  EXPECT_NEAR(ornu_lgamma(2.0), 0.0, 1e-12);
  EXPECT_NEAR(ornu_lgamma(0.5), std::lgamma(0.5), 3e-7);
  EXPECT_NEAR(ornu_lgamma(10.0), std::lgamma(10.0), 1e-6);
  // Gamma(5.5) = 4.5 * 3.5 * 2.5 * 1.5 * Gamma(1.5). Both sides rest on the same lgamma_1to2
  // value, so its approximation error cancels and the bound can be 1e-12 instead of about 1e-7.
  EXPECT_NEAR(ornu_lgamma(5.5), std::log(4.5 * 3.5 * 2.5) + std::log(1.5) + lgamma_1to2(1.5), 1e-12);
  // The tolerance is relative for large results but has a floor of 5e-7, because log-gamma passes
  // through zero at 1 and 2.
  for (double x : {0.1, 0.9, 1.3, 2.5, 3.7, 5.99, 6.0, 40.0, 1000.0})
    EXPECT_NEAR(ornu_lgamma(x), std::lgamma(x), 5e-7 * std::max(1.0, std::fabs(std::lgamma(x)))) << x;
  testing::internal::CaptureStderr();
  // A refused argument returns 0.0, which is also the correct result for 1, so the message on
  // stderr is the only sign of the error.
  EXPECT_EQ(ornu_lgamma(0.0), 0.0);
  EXPECT_EQ(ornu_lgamma(-1.0), 0.0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "Internal gamma: argument 0 <= 0\a\nInternal gamma: argument -1 <= 0\a\n");
  static const char* words[] = {"Stupid", "Moronic", "Cretinous", "Idiotic", "Bozonic", "Criminal",
                                "Repulsive", "Dumb", "Pinheaded", "Fatuous", "Asinine", "Imbecilic",
                                "Oafish", "Doltish", "Duncical", "Witless", "Brainless", "Flatbrained"};
  // The word is random, so only membership in the list can be checked.
  for (int k = 0; k < 50; ++k) {
    std::string w = random_insult_word();
    bool found = false;
    for (auto* x : words) found |= (w == x);
    EXPECT_TRUE(found) << w;
  }
}

TEST(NormalConversions, ExamplesAndLimits) {
  EXPECT_NEAR(normal_upper_p2z(0.05), 1.6448536, 1e-6);
  EXPECT_NEAR(normal_upper_p2z(0.025), 1.9599640, 1e-6);
  EXPECT_NEAR(normal_upper_p2z(0.5), 0.0, 1e-12);
  EXPECT_NEAR(normal_upper_p2z(0.75), -0.6744898, 1e-6);
  // Results are limited to the range -13 to 13, so p of 0 and 1 give finite values.
  EXPECT_EQ(normal_upper_p2z(6e-39), 13.0);
  EXPECT_EQ(normal_upper_p2z(0.0), 13.0);
  EXPECT_EQ(normal_upper_p2z(1.0), -13.0);
  EXPECT_LE(normal_upper_p2z(1e-38), 13.0);
  EXPECT_NEAR(normal_upper_log10p(3), -2.8697, 1e-4);
  // The upper tail at 40 is about 4e-350, below the smallest double, so a fixed value stands in
  // for the logarithm.
  EXPECT_EQ(normal_upper_log10p(40), -99.99);
}

// One table row: the routine's value and the scipy expression it must match.
// t and correlation go through the system's own log-gamma (about 3e-7
// relative in Gamma), so their tolerances are wider than the others.
struct Case {
  const char* what;
  double got;
  const char* scipy;
  double tol;
};

TEST(StatConversions, AgreeWithScipyOverATable) {
  // The rows mix conventions. The t, z and correlation routines use two-sided p, hence the factor
  // 2 or the halved p on the scipy side; the F, chi-square, beta, binomial, gamma and Poisson
  // tails are upper ones, and their z forms halve p first. The last gamma argument is a rate: 2
  // matches scale=0.5.
  const Case cases[] = {
      {"t2p", ttest_t2p(2, 10), "2*st.t.sf(2,10)", 1e-6},
      {"t2p", ttest_t2p(0.3, 3), "2*st.t.sf(0.3,3)", 1e-6},
      {"t2p", ttest_t2p(7.5, 120), "2*st.t.sf(7.5,120)", 1e-6},
      {"t2z", ttest_t2z(2, 10), "st.norm.isf(st.t.sf(2,10))", 1e-6},
      {"t2z", ttest_t2z(-3.5, 4), "-st.norm.isf(st.t.sf(3.5,4))", 1e-6},
      {"p2t", ttest_p2t(0.01, 25), "st.t.isf(0.005,25)", 1e-6},
      {"p2t", ttest_p2t(0.3, 1.5), "st.t.isf(0.15,1.5)", 1e-6},
      {"f2p", ftest_t2p(4, 2, 10), "st.f.sf(4,2,10)", 1e-8},
      {"f2z", ftest_t2z(4, 2, 10), "st.norm.isf(st.f.sf(4,2,10)/2)", 1e-5},
      {"p2f", ftest_p2t(0.05, 2, 10), "st.f.isf(0.05,2,10)", 1e-6},
      {"p2f", ftest_p2t(0.001, 3.5, 40), "st.f.isf(0.001,3.5,40)", 1e-6},
      {"x2p", chisq_t2p(3.84, 1), "st.chi2.sf(3.84,1)", 1e-8},
      {"p2x", chisq_p2t(0.05, 1), "st.chi2.isf(0.05,1)", 1e-6},
      {"p2x", chisq_p2t(1e-4, 7), "st.chi2.isf(1e-4,7)", 1e-6},
      {"x2z", chisq_t2z(10, 3), "st.norm.isf(st.chi2.sf(10,3)/2)", 1e-5},
      {"b2p", beta_t2p(0.9, 2, 3), "st.beta.sf(0.9,2,3)", 1e-8},
      {"p2b", beta_p2t(0.05, 2, 3), "st.beta.isf(0.05,2,3)", 1e-6},
      {"bin2p", binom_t2p(7, 10, 0.5), "st.binom.sf(7,10,0.5)", 1e-10},
      {"bin2p", binom_t2p(3, 20, 0.1), "st.binom.sf(3,20,0.1)", 1e-10},
      {"bin2z", binom_t2z(7, 10, 0.5), "st.norm.isf(st.binom.sf(7,10,0.5)/2)", 1e-5},
      {"g2p", gamma_t2p(3, 2, 1), "st.gamma.sf(3,2,scale=1)", 1e-8},
      {"g2p", gamma_t2p(3, 2, 2), "st.gamma.sf(3,2,scale=0.5)", 1e-8},
      {"p2g", gamma_p2t(0.05, 2, 2), "st.gamma.isf(0.05,2,scale=0.5)", 1e-6},
      {"poi2p", poisson_t2p(5, 2), "st.poisson.sf(5,2)", 1e-10},
      {"z2p", zscore_t2p(1.96), "2*st.norm.sf(1.96)", 1e-10},
      {"z2p", zscore_t2p(-2.5), "2*st.norm.sf(2.5)", 1e-10},
      {"p2z", zscore_p2t(0.05), "st.norm.isf(0.025)", 1e-8},
      // r with N=30, 1 fit, 2 orts: t = r*sqrt(df/(1-r^2)) with df = N-fit-ort.
      {"r2p", correl_t2p(0.5, 30, 1, 2), "2*st.t.sf(0.5*np.sqrt(27/0.75),27)", 1e-9},
      {"r2z", correl_t2z(-0.5, 30, 1, 2), "-st.norm.isf(st.t.sf(0.5*np.sqrt(27/0.75),27))", 1e-6},
      {"p2r", correl_p2t(0.01, 30, 1, 2), "(lambda t: t/np.sqrt(27+t*t))(st.t.isf(0.005,27))", 1e-8},
      {"ibeta", incomplete_beta_ratio(0.3, 2.5, 4, log_beta(2.5, 4)), "sp.betainc(2.5,4,0.3)", 1e-6},
      {"ibetainv", incomplete_beta_ratio_inverse(0.7, 0.5, 3, std::lgamma(0.5) + std::lgamma(3) - std::lgamma(3.5)),
       "sp.betaincinv(0.5,3,0.7)", 1e-9},
  };
  std::ostringstream code;
  code.precision(17);
  code << "import scipy.stats as st, scipy.special as sp\n";
  for (const auto& c : cases) code << "print(repr(float(" << c.scipy << ")))\n";
  auto want = py_numbers(code.str());
  ASSERT_EQ(want.size(), std::size(cases)) << "python oracle failed";
  // The bound is absolute while the expected value is below 1 and relative above it, so small p
  // values are not tested here to many significant digits.
  for (size_t k = 0; k < std::size(cases); ++k)
    EXPECT_NEAR(cases[k].got, want[k], cases[k].tol * std::max(1.0, std::fabs(want[k])))
        << cases[k].what << " vs " << cases[k].scipy;
}

TEST(StatConversions, DocumentedValuesAndSentinels) {
  EXPECT_NEAR(ttest_t2p(2, 10), 0.073388, 1e-6);
  EXPECT_NEAR(ttest_t2z(2, 10), 1.7904, 1e-4);
  EXPECT_NEAR(ttest_p2t(ttest_t2p(2, 10), 10), 2.0, 1e-12);
  // A negative t gives p = 1 here, although ttest_t2z accepts negative t and returns a negative z.
  EXPECT_EQ(ttest_t2p(-2, 10), 1.0);
  EXPECT_EQ(ttest_t2p(2, 0.5), 1.0);
  // p = 0 has no finite inverse, so a fixed cap is returned. The caps differ between the families:
  // 99.99 here, 9.99 for z, 999.99 for F, 999.9 for chi-square, 0.9999 for beta and 0.999 for
  // correlation.
  EXPECT_EQ(ttest_p2t(0, 10), 99.99);
  EXPECT_EQ(ttest_p2t(0.999999, 10), 0.0);
  // The tail is strictly above 7: 8, 9 or 10 successes make (45 + 10 + 1) / 1024.
  EXPECT_NEAR(binom_t2p(7, 10, 0.5), 56.0 / 1024.0, 1e-12);
  // The inverse need not be a whole count. The tail is 0.0547 at 7 and 0.0107 at 8, so p = 0.05
  // falls just above 7.
  EXPECT_NEAR(binom_p2t(0.05, 10, 0.5), 7.065, 2e-3);
  EXPECT_EQ(binom_p2t(0, 10, 0.5), 99.99);
  EXPECT_EQ(binom_t2p(11, 10, 0.5), 1.0);
  EXPECT_NEAR(beta_t2p(0.9, 2, 3), 0.0037, 1e-9);
  EXPECT_NEAR(studave_p2t(0.05, 10, 4), 1.1004, 1e-4);
  EXPECT_EQ(zscore_t2p(0), 1.0);
  EXPECT_EQ(zscore_p2t(0), 9.99);
  // A statistic of 0 has p = 1, which halves to 0.5 and so gives z = 0.
  EXPECT_NEAR(ftest_t2z(0, 2, 3), 0.0, 1e-12);
  EXPECT_NEAR(chisq_t2z(-1, 2), 0.0, 1e-12);
  EXPECT_EQ(ftest_p2t(0, 2, 3), 999.99);
  EXPECT_EQ(chisq_p2t(0, 2), 999.9);
  EXPECT_EQ(beta_p2t(0, 2, 3), 0.9999);
  EXPECT_EQ(correl_p2t(0, 30, 1, 1), 0.999);
  // correl: fit + ort >= 1 suffices for t2p, but p2t needs ort >= 1 too.
  EXPECT_LT(correl_t2p(0.5, 30, 1, 0), 1.0);
  EXPECT_EQ(correl_p2t(0.05, 30, 1, 0), 0.0);
  EXPECT_EQ(correl_t2p(0.99999995, 30, 1, 1), 0.0);
  // The tail has come out as 0 for this r, so z sits at its limit of 13.
  EXPECT_EQ(correl_t2z(0.99999995, 30, 1, 1), 13.0);
}

TEST(StatConversions, TCacheAndSymmetry) {
  double a = ttest_t2z(2.5, 7), b = ttest_t2z(2.5, 30);
  // Alternating between two degrees of freedom would expose a value remembered for one and reused
  // for the other.
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(ttest_t2z(2.5, 7), a);
    EXPECT_EQ(ttest_t2z(2.5, 30), b);
  }
  EXPECT_EQ(ttest_t2z(-2.5, 7), -a);
}

// Velmora's FWHM estimates test their ratios on worker threads: every
// tail and inversion gives on eight threads at once what it gives alone.
TEST(StatConversions, TailsAreTheSameOnSeveralThreadsAtOnce) {
  const auto all = [](int k) {
    const double x = 0.25 + 0.01 * k, dof = 3 + k % 40;
    return std::vector<double>{ftest_t2p(x, 4, 9 + k), ftest_p2t(0.5 / (1 + k), 4, dof), chisq_t2p(3 * x, dof),
                               beta_t2p(x / 4, 2 + k % 5, 3), gamma_t2p(x, 2, 1 + k % 3), zscore_t2p(x),
                               binom_t2p(k % 7, 12, 0.4), poisson_t2p(k % 9, 3.5)};
  };
  const int n = 400;
  std::vector<std::vector<double>> alone;
  // The reference results are complete before a thread starts, and the threads only read them.
  for (int k = 0; k < n; k++) alone.push_back(all(k));
  // Each thread writes only its own element, so no lock is needed; the counts are read after the
  // joins.
  std::vector<int> differ(8, 0);
  std::vector<std::thread> crew;
  for (int t = 0; t < 8; t++)
    crew.emplace_back([&, t] {
      for (int r = 0; r < 5; r++)
        for (int k = 0; k < n; k++) {
          // 37 has no common factor with 400, so each round visits every k once, in scattered
          // order. The shift of 101 per thread makes the threads work on different arguments at
          // the same time.
          const int j = (k * 37 + t * 101) % n;
          // The comparison is exact, and a NaN in either vector would also count as a difference.
          differ[size_t(t)] += all(j) != alone[size_t(j)];
        }
    });
  for (std::thread &c : crew) c.join();
  for (int t = 0; t < 8; t++) EXPECT_EQ(differ[size_t(t)], 0) << "thread " << t;
}

TEST(StatConversions, FailedInversionIsNotAValue) {
  // A chi-square with zero degrees of freedom cannot be inverted.
  EXPECT_TRUE(std::isnan(chisq_p2t(0.05, 0.0)));
  EXPECT_TRUE(std::isnan(ftest_p2t(0.05, -1, 3)));
  // The low-level inverse reports failure as -1, outside the 0 to 1 range of a real answer, while
  // the two inversions above must give NaN.
  EXPECT_EQ(incomplete_beta_ratio_inverse(0.5, -1, 2, 0), -1.0);
}

TEST(StatConversions, AveragedTStubsPrintABoundedNumberOfTimes) {
  testing::internal::CaptureStderr();
  // Both stubs return 0 on each call, but twenty calls may leave only 9 and 3 messages. A test
  // that calls either stub earlier in the same process could use up some of them.
  for (int k = 0; k < 20; ++k) {
    EXPECT_EQ(studave_t2p(1, 10, 3), 0.0);
    EXPECT_EQ(studave_t2z(1, 10, 3), 0.0);
  }
  std::string err = testing::internal::GetCapturedStderr();
  size_t n1 = 0, n2 = 0, pos = 0;
  while ((pos = err.find("studave_t2p: NOT", pos)) != std::string::npos) ++n1, ++pos;
  // The first scan ends with pos at npos, so the second needs a fresh start.
  pos = 0;
  while ((pos = err.find("studave_t2z: NOT", pos)) != std::string::npos) ++n2, ++pos;
  EXPECT_EQ(n1, 9u);
  EXPECT_EQ(n2, 3u);
}

// The t of a two-sided p over a table of degrees of freedom and p down to
// 1e-300: scipy's tail at that t gives back p to 1e-6 relative, and where no
// double can hold t the answer is NaN.  Where t is beyond 1e15 scipy's tail
// underflows inside, so the leading term of its series (exact to far below
// 1e-6 there) is computed from scipy's betaln instead.
TEST(StatConversions, TInverseMatchesScipyTailDownToTinyP) {
  const double dofs[] = {1, 1.5, 2, 3, 5, 10, 30, 100, 1000, 1e5};
  const double ps[] = {0.9, 0.5, 0.05, 1e-3, 1e-6, 1e-10, 1e-20, 1e-50, 1e-100, 1e-200, 1e-300};
  std::ostringstream rows;
  rows.precision(17);
  for (double d : dofs)
    for (double p : ps) rows << d << " " << p << " " << ttest_p2t(p, d) << "\n";
  // The two-sided p is the incomplete beta ratio at x = d / (d + t^2) with a = d/2 and b = 1/2;
  // for small x it is close to x^a / (a B(a, 1/2)). Working in logs copes with tiny p, and d / t /
  // t avoids overflow in t * t. Each row prints the relative error of p. For a NaN t it prints 0
  // if even the largest double leaves a tail above p, and otherwise 1, which fails the bound.
  const std::string code =
      "import math, scipy.stats as st, scipy.special as sp\n"
      "def logp(t, d):\n"
      "    a = d / 2\n"
      "    if t > 1e15:\n"
      "        lx = math.log(d) - 2 * math.log(t) - math.log1p(d / t / t)\n"
      "        return a * lx - math.log(a) - sp.betaln(a, 0.5)\n"
      "    return math.log(2 * st.t.sf(t, d))\n"
      "for line in '''" +
      rows.str() +
      "'''.split('\\n'):\n"
      "    if not line: continue\n"
      "    d, p, t = map(float, line.split())\n"
      "    if math.isnan(t): print(0.0 if logp(1.7976931348623157e308, d) > math.log(p) else 1.0)\n"
      "    else: print(abs(math.expm1(logp(t, d) - math.log(p))))\n";
  const std::vector<double> err = py_numbers(code);
  ASSERT_EQ(err.size(), std::size(dofs) * std::size(ps)) << "python oracle failed";
  // k relies on these loops running in the same order as those that wrote the rows.
  size_t k = 0;
  for (double d : dofs)
    for (double p : ps) EXPECT_LE(err[k++], 1e-6) << "dof " << d << " p " << p << " t " << ttest_p2t(p, d);
  // At dof 1, t = cot(pi p / 2) ~ 2 / (pi p): beyond the largest double below p = 3.5e-309.
  EXPECT_NEAR(ttest_p2t(1e-307, 1) / (2 / (M_PI * 1e-307)), 1.0, 1e-6);
  // The t would be about 6.4e308, above the largest double of about 1.8e308.
  EXPECT_TRUE(std::isnan(ttest_p2t(1e-309, 1)));
  EXPECT_NEAR(ttest_p2t(1e-10, 1), 2.0 / (M_PI * 1e-10), 1e-6 * 6.4e9);  // Cauchy: p = 2 atan(1/t) / pi
}

// The r of a p for correlations: scipy's regularised incomplete beta of
// 1 - r^2 gives back p to 1e-6 relative wherever r is distinguishable from
// 1; past that r is 1.  Every call returns.
TEST(StatConversions, CorrelationInverseMatchesScipy) {
  const struct { double N, fit, ort; } models[] = {{30, 1, 2}, {10, 1, 1}, {100, 3, 4}, {1000, 2, 10}, {6, 2, 1}};
  // The list stops where r can still be told from 1. For N = 6, fit = 2, ort = 1 the beta
  // parameters are 1.5 and 1, so p = (1 - r^2)^1.5, and p = 1e-12 gives 1 - r^2 = 1e-8.
  const double ps[] = {0.5, 0.05, 1e-4, 1e-8, 1e-12};
  std::ostringstream rows;
  rows.precision(17);
  for (const auto& m : models)
    for (double p : ps)
      rows << (m.N - m.fit - m.ort) / 2 << " " << m.fit / 2 << " " << p << " " << correl_p2t(p, m.N, m.fit, m.ort)
           << "\n";
  // (1 - r) * (1 + r) keeps digits that 1 - r * r would lose to rounding when r is close to 1.
  const std::string code =
      "import math, scipy.special as sp\n"
      "for line in '''" +
      rows.str() +
      "'''.split('\\n'):\n"
      "    if not line: continue\n"
      "    a, b, p, r = map(float, line.split())\n"
      "    print(abs(sp.betainc(a, b, (1 - r) * (1 + r)) / p - 1))\n";
  const std::vector<double> err = py_numbers(code);
  ASSERT_EQ(err.size(), std::size(models) * std::size(ps)) << "python oracle failed";
  size_t k = 0;
  for (const auto& m : models)
    for (double p : ps) EXPECT_LE(err[k++], 1e-6) << m.N << " " << m.fit << " " << m.ort << " p " << p;
  for (double p : {1e-100, 1e-250, 1e-300}) {
    const double r = correl_p2t(p, 30, 1, 2);
    // For these models a is 13.5, so at p = 1e-250 the value of 1 - r^2 is under 1e-18, finer than
    // doubles near 1 can show; r = 1 must therefore be accepted.
    EXPECT_TRUE(r > 0.99999 && r <= 1.0) << p << " " << r;
  }
}
