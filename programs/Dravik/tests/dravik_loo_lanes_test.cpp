#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/pearson_dsum.h"
#include "programs/Dravik/dravik_estimators.h"
#include "programs/Dravik/dravik_loo_lanes.h"
#include "tests/support/oracle.h"

// Four members at a time give, bit for bit, each member's correlation with
// the float mean of the others as THD_pearson_corr_dsum forms it, for any
// member count, series length and member order, a constant member (NaN)
// among them, each member held once or several times in the list.
TEST(DravikLooLanes, MatchTheOneMemberCorrelation) {
  std::mt19937 rng(11);
  std::normal_distribution<float> g(0.0f, 1.0f);
  for (bool repeats : {false, true})
    for (int T : {3, 4, 7, 33, 300})
      for (int nmem : {2, 3, 5, 8, 11}) {
        const int nsubj = nmem + 2;
        std::vector<float> block(size_t(nsubj) * T);
        for (auto &v : block) v = 100.0f + g(rng);
        for (int t = 0; t < T; t++) block[size_t(T) + t] = 4.0f;  // subject 1 constant
        std::vector<int> members, copies;
        for (int k = nsubj - 1; k >= 0 && int(members.size()) < nmem; k -= 1) members.push_back(k == 0 ? 1 : k);
        int len = 0;  // the list: member k held copies[k] times
        for (int k = 0; k < nmem; k++) len += copies.emplace_back(repeats ? 1 + k % 3 : 1);
        std::vector<double> total(size_t(T), 0.0);
        for (int k = 0; k < nmem; k++)
          for (int t = 0; t < T; t++) total[size_t(t)] += copies[size_t(k)] * double(block[size_t(members[k]) * T + t]);
        for (int first = 0; first < nmem; first += kIscLooLanes) {
          const int nl = std::min(kIscLooLanes, nmem - first);
          float got[kIscLooLanes];
          if (!isc_loo_exact_lanes(T, block.data(), members.data() + first, nl, total.data(),
                                   repeats ? copies.data() + first : nullptr, len, got))
            GTEST_SKIP() << "no AVX2";
          for (int l = 0; l < nl; l++) {
            const int k = first + l;
            const float *x = block.data() + size_t(members[size_t(k)]) * T;
            const double c = copies[size_t(k)], den = len - c;
            std::vector<float> mean(static_cast<size_t>(T));
            for (int t = 0; t < T; t++) mean[size_t(t)] = float((total[size_t(t)] - c * x[t]) / den);
            const float want = THD_pearson_corr_dsum(T, x, mean.data());
            EXPECT_EQ(std::memcmp(&want, &got[l], sizeof want), 0)
                << "T " << T << " nmem " << nmem << " member " << k << " copies " << c << ": " << want << " vs "
                << got[l];
          }
        }
      }
}

namespace {

// Seven subjects of 20 points; with wide the values span too many binary
// orders for exact sums, so the others' mean is summed member by member.
std::vector<float> loo_block(bool wide) {
  std::mt19937 rng(5);
  std::normal_distribution<float> g(0.0f, 1.0f);
  std::vector<float> b(7 * 20);
  for (size_t k = 0; k < b.size(); k++) b[k] = (wide && k % 9 == 4 ? 1e-9f : 10.0f) * g(rng);
  return b;
}

std::string words(const std::vector<float> &v) {
  std::ostringstream o;
  o.precision(9);
  for (float x : v) o << x << ' ';
  return o.str();
}

}  // namespace

// A member list holding a subject more than once (a bootstrap draw): each
// position is correlated with the mean of the positions that hold other
// subjects, so no subject takes part in its own mean.  numpy forms the same
// means; the summaries, N and every member's value agree for Pearson and
// Spearman, on exact and member-by-member sums.  A list of one subject gives
// NaN with N = 0.
TEST(DravikLooLanes, RepeatedSubjectsLeaveEveryCopyOutOfTheirMean) {
  const std::vector<std::vector<int>> lists{{0, 1, 0}, {2, 2, 3, 4, 2, 5}, {6, 1, 1, 0, 6, 3, 1}, {4, 5, 6, 0}};
  const std::string code = R"(
import sys, numpy as np
from scipy.stats import rankdata
x = np.array(sys.argv[1].split(), dtype=np.float32).reshape(7, 20)
for arg in sys.argv[2:]:
    mem = [int(w) for w in arg.split(',')]
    for rank in (False, True):
        for s in mem:
            m = np.mean(x[[k for k in mem if k != s]].astype(np.float64), axis=0).astype(np.float32)
            a, b = (rankdata(x[s]), rankdata(m)) if rank else (x[s], m)
            print(np.corrcoef(a, b)[0, 1])
)";
  for (bool wide : {false, true}) {
    const std::vector<float> block = loo_block(wide);
    std::vector<std::string> args{words(block)};
    for (const auto &l : lists) {
      std::string a;
      for (int s : l) {
        if (!a.empty()) a += ',';
        a += std::to_string(s);
      }
      args.push_back(a);
    }
    const auto r = ornu_test::run_python(code, args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<double> want = ornu_test::parse_numbers(r.out);
    isc_workspace ws;
    ASSERT_EQ(isc_workspace_init(&ws, 7, 20, 1), 0);
    size_t k = 0;
    for (const auto &l : lists)
      for (int corr : {1, 2}) {
        const int n = int(l.size());
        ASSERT_LE(k + size_t(n), want.size());
        int N = -1;
        isc_loo(7, 20, block.data(), n, l.data(), 2, corr, ws.meanbuf, ws.membuf, ws.rank1, ws.rank2, &N);
        EXPECT_EQ(N, n);
        for (int i = 0; i < n; i++)
          EXPECT_NEAR(ws.membuf[i], want[k + size_t(i)], 2e-6) << "wide " << wide << " corr " << corr << " list of "
                                                               << n << " position " << i;
        // The ISC of the list is the median of the values numpy formed.
        std::vector<double> v(want.begin() + std::ptrdiff_t(k), want.begin() + std::ptrdiff_t(k) + n);
        std::sort(v.begin(), v.end());
        const double med = n % 2 ? v[size_t(n / 2)] : (v[size_t(n / 2 - 1)] + v[size_t(n / 2)]) / 2;
        EXPECT_NEAR(isc_loo(7, 20, block.data(), n, l.data(), 1, corr, ws.meanbuf, ws.membuf, ws.rank1, ws.rank2, &N),
                    med, 2e-6);
        k += size_t(n);
      }
    EXPECT_EQ(k, want.size());
    const int one[] = {3, 3, 3};
    int N = -1;
    EXPECT_TRUE(std::isnan(isc_loo(7, 20, block.data(), 3, one, 1, 1, ws.meanbuf, ws.membuf, ws.rank1, ws.rank2, &N)));
    EXPECT_EQ(N, 0);
    isc_workspace_free(&ws);
  }
}
