#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "programs/Dravik/dravik_loo_jackknife.h"

namespace {

// A list's leave-one-out values as the studentised statistic forms them:
// inner products of m centred random series (subject 0 with a larger gain),
// their row sums, each subject's correlation with the others' sum, its z
// and slope, and for a median the indicators and kernel weights at the z's
// middle value (a tie: one subject's z equals it).  Padding past m is NaN,
// so that a lane form that let it count would fail.
struct loo_case {
  int m = 0, mp = 0;
  std::vector<double> gt, gii, R, z, r, slope, ind, kw;
  double total = 0.0;
};

loo_case make_case(int m, std::mt19937 &rng) {
  const int T = 40;
  std::normal_distribution<double> g(0.0, 1.0);
  std::vector<double> shared(T), x(size_t(m) * T);
  for (double &v : shared) v = g(rng);
  for (int i = 0; i < m; i++) {
    double mean = 0.0;
    for (int t = 0; t < T; t++) mean += x[size_t(i) * T + t] = (i == 0 ? 3.0 : 1.0) * shared[t] + g(rng);
    for (int t = 0; t < T; t++) x[size_t(i) * T + t] -= mean / T;
  }
  loo_case c;
  c.m = m;
  c.mp = (m + 3) / 4 * 4;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  c.gt.assign(size_t(m) * c.mp, nan);
  for (int k = 0; k < m; k++)
    for (int i = 0; i < m; i++) {
      double s = 0.0;
      for (int t = 0; t < T; t++) s += x[size_t(i) * T + t] * x[size_t(k) * T + t];
      c.gt[size_t(k) * c.mp + i] = s;
    }
  for (auto *v : {&c.gii, &c.R, &c.z, &c.r, &c.slope, &c.ind, &c.kw}) v->assign(size_t(c.mp), nan);
  for (int i = 0; i < m; i++) {
    c.gii[i] = c.gt[size_t(i) * c.mp + i];
    c.R[i] = 0.0;
    for (int j = 0; j < m; j++) c.R[i] += c.gt[size_t(j) * c.mp + i];
    c.total += c.R[i];
  }
  for (int i = 0; i < m; i++) {
    const double r = std::clamp((c.R[i] - c.gii[i]) / std::sqrt(c.gii[i] * (c.total - 2.0 * c.R[i] + c.gii[i])), -1.0, 1.0);
    c.r[i] = r;
    c.z[i] = std::atanh(std::clamp(r, -0.999999, 0.999999));
    c.slope[i] = 1.0 / (1.0 - std::min(r * r, 0.999999 * 0.999999));
  }
  std::vector<double> sorted(c.z.begin(), c.z.begin() + m);
  std::sort(sorted.begin(), sorted.end());
  const double med = sorted[size_t(m / 2)], bw = 0.3;
  for (int i = 0; i < m; i++) {
    const double u = (c.z[i] - med) / bw;
    c.ind[i] = c.z[i] > med ? 1.0 : (c.z[i] == med ? 0.5 : 0.0);
    c.kw[i] = (std::fabs(u) < 1.0 ? 0.75 * (1.0 - u * u) : 0.0) / bw;
  }
  return c;
}

// The one-subject form: subject i's z with k left out, to first order, and
// its term, added over i != k in the list's order.
bool one_by_one(const loo_case &c, int summary, std::vector<double> &lin) {
  lin.assign(size_t(c.m), 0.0);
  for (int k = 0; k < c.m; k++) {
    double acc = 0.0;
    for (int i = 0; i < c.m; i++) {
      if (i == k) continue;
      const double gii = c.gii[i], Ri = c.R[i] - c.gt[size_t(k) * c.mp + i];
      const double tot = c.total - (2.0 * c.R[k] - c.gt[size_t(k) * c.mp + k]);
      const double den2 = gii * (tot - 2.0 * Ri + gii);
      if (!(den2 > 0.0)) return false;
      const double zl = c.z[i] + ((Ri - gii) / std::sqrt(den2) - c.r[i]) * c.slope[i];
      if (!std::isfinite(zl)) return false;
      acc += summary == 2 ? zl : c.ind[i] + c.kw[i] * (zl - c.z[i]);
    }
    lin[size_t(k)] = acc / (c.m - 1);
  }
  return true;
}

}  // namespace

// Four subjects at a time give each leave-out mean of the jackknife, bit for
// bit, as the one-subject form does, for lists of 3 to 13 subjects (every
// padding), the Fisher mean and the median (a tied indicator among them),
// and refuse a list whose leave-out value cannot be formed (a flat series);
// the row sums are the list's own.
TEST(DravikLooJackknife, FourSubjectsAtOnceMatchOneByOne) {
  if (!isc_loo_jackknife_ok()) GTEST_SKIP() << "no AVX2";
  std::mt19937 rng(3);
  for (int m = 3; m <= 13; m++)
    for (int summary : {1, 2})
      for (bool flat : {false, true}) {
        loo_case c = make_case(m, rng);
        if (flat) {
          // A subject without variance: its products are all 0.
          for (int i = 0; i < m; i++) c.gt[size_t(m - 1) * c.mp + i] = c.gt[size_t(i) * c.mp + m - 1] = 0.0;
          c.gii[m - 1] = 0.0;
        }
        std::vector<double> R(static_cast<size_t>(c.mp));
        isc_loo_row_sums_lanes(m, c.mp, c.gt.data(), R.data());
        for (int i = 0; i < m && !flat; i++) EXPECT_EQ(std::memcmp(&R[i], &c.R[i], sizeof(double)), 0) << "m " << m;
        std::vector<double> want, got(static_cast<size_t>(m)), terms(static_cast<size_t>(c.mp));
        const bool ok = one_by_one(c, summary, want);
        EXPECT_EQ(ok, !flat) << "m " << m;
        ASSERT_EQ(isc_loo_jackknife_lanes(m, c.mp, c.gt.data(), c.gii.data(), c.R.data(), c.total, c.z.data(),
                                          c.r.data(), c.slope.data(), summary, c.ind.data(), c.kw.data(),
                                          terms.data(), got.data()),
                  ok)
            << "m " << m << " summary " << summary;
        for (int k = 0; k < m && ok; k++)
          EXPECT_EQ(std::memcmp(&want[size_t(k)], &got[size_t(k)], sizeof(double)), 0)
              << "m " << m << " summary " << summary << " k " << k;
      }
}
