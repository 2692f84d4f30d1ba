// Subject-bootstrap intervals of model comparisons, contrasts, joint fits
// and commonality parts against the numpy bootstrap oracle.
#include "analysis/boot_intervals.h"

#include <cmath>
#include <random>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/model_rdm.h"
#include "analysis/tests/numpy_fixtures.h"
#include "analysis/tests/script_oracle.h"

namespace {

std::string mat_text(const THD_rdm *r) {
  return btest::join(std::vector<float>(r->mat, r->mat + (size_t)r->n * r->n));
}

struct Fixture {
  int n = 8, B = 300;
  std::mt19937 g{41};
  THD_rdm *neural = btest::random_rdm(g, n), *a = btest::random_rdm(g, n), *b = btest::random_rdm(g, n);
  THD_boot_set *bs = THD_boot_set_build(n, B, 11);
  THD_rdm_work *work = THD_rdm_work_new(n, 3);
  ~Fixture() {
    THD_rdm_free(neural), THD_rdm_free(a), THD_rdm_free(b);
    THD_boot_set_free(bs);
    THD_rdm_work_free(work);
  }
  std::string text() const {
    std::ostringstream os;
    os << n << ' ' << B << '\n';
    for (int i = 0; i < n * B; i++) os << bs->index[i] << ' ';
    os << '\n' << mat_text(neural) << mat_text(a) << mat_text(b);
    return os.str();
  }
};

// The oracle prints lo, hi of: the Spearman comparison with A; the Pearson
// contrast A - B; both coefficients of the joint rank fit; the five parts
// of the two-model commonality (rank mode 2: no ranks); then, with A an nn
// model of tied values ranked anew in every draw, the Spearman comparison,
// the contrast of B with the negated annak model of the same values, the
// joint rank fit and the commonality parts (rank mode 1).  Every interval
// is the group's estimate less and plus the larger of the draws' two tails
// from their median, within the statistic's range.
const char *kOracle = R"(
import quorrel_boot_oracle as q
n, B = int(word()), int(word())
idx = ints(n * B).reshape(B, n)
N, A, M = (floats(n * n).reshape(n, n) for _ in range(3))
x = floats(n)
iu = np.triu_indices(n, 1)
draws = [q.pair_index(r) for r in idx]
usable = [len(set(r.tolist())) >= 3 and len(p[0]) > 2 for r, p in zip(idx, draws)]
out = []
def interval(f, lo=-np.inf, hi=np.inf):
    est = f(-1, *iu)
    out.extend(q.centred_bounds([f(d, s, t) for d, ((s, t), ok) in enumerate(zip(draws, usable)) if ok], 95, est,
                                lo, hi))
def coef(w, k):
    return np.nan if w is None else w[k]
a = lambda d, s, t: A[s, t]
m = lambda d, s, t: M[s, t]
def once(f):
    memo = {}
    return lambda d, s, t: memo[d] if d in memo else memo.setdefault(d, f(d, s, t))
def run(a, m, rank, mb=None):
    mb = mb or m
    interval(lambda d, s, t: q.compare(N[s, t], a(d, s, t), "spearman"), -1, 1)
    interval(lambda d, s, t: q.compare(N[s, t], a(d, s, t), "pearson") - q.compare(N[s, t], mb(d, s, t), "pearson"),
             -2, 2)
    w = once(lambda d, s, t: q.fit(N[s, t], [a(d, s, t), m(d, s, t)], True))
    for k in range(2):
        interval(lambda d, s, t: coef(w(d, s, t), k))
    c = once(lambda d, s, t: q.commonality2(N[s, t], a(d, s, t), m(d, s, t), rank))
    for k in range(5):
        interval(lambda d, s, t: c(d, s, t)[k], -1 if k == 2 else 0, 1)
run(a, m, False)
nnA, akA = q.rule_model(x, "nn"), q.rule_model(x, "annak")
nn_draws = [q.draw_model(x, "nn", r) for r in idx]
ak_draws = [-q.draw_model(x, "annak", r) for r in idx]
run(lambda d, s, t: nnA[s, t] if d < 0 else nn_draws[d], m, True,
    lambda d, s, t: -akA[s, t] if d < 0 else ak_draws[d])
print(*out)
)";

// The bounds of every interval in the oracle's order for model A (with its
// rank source ra when given) and B, the contrast's second side Bc (with
// source rb).
std::vector<float> all_bounds(const Fixture &f, THD_rdm *A, int rank_mode, THD_boot_ranks *ra, const THD_rdm *Bc,
                              THD_boot_ranks *rb) {
  const int n = f.n, B = f.B, P = n * (n - 1) / 2;
  const float alpha = 1.0f - 95.0f / 100.0f;
  std::vector<int> flag(n);
  std::vector<float> draws(B), ybuf(P), c0(P), c1(P), c2(P), coefs(2 * B), coef_out(2), vals(5 * B);
  std::vector<float> got;
  float lo = 0, hi = 0;
  rsa_boot_ci_model(f.neural, A, 1, f.bs, f.work, draws.data(), alpha, flag.data(), &lo, &hi, ra);
  got.push_back(lo), got.push_back(hi);
  rsa_boot_ci_contrast(f.neural, A, Bc, 2, f.bs, f.work, alpha, draws.data(), flag.data(), &lo, &hi, ra, rb);
  got.push_back(lo), got.push_back(hi);
  THD_rdm *models[2] = {A, f.b};
  THD_boot_ranks *src[2] = {ra, nullptr};
  float *cols[3] = {c0.data(), c1.data(), c2.data()};
  float flo[2][1], fhi[2][1];
  float *plo[2] = {flo[0], flo[1]}, *phi[2] = {fhi[0], fhi[1]};
  rsa_boot_ci_fit(f.neural, 2, models, 0, nullptr, 1, alpha, 1, f.bs, f.work, ybuf.data(), cols, coefs.data(),
                  coef_out.data(), flag.data(), plo, phi, 0, src);
  for (int k = 0; k < 2; k++) got.push_back(flo[k][0]), got.push_back(fhi[k][0]);
  float klo[5], khi[5];
  const THD_rdm *cm[2] = {A, f.b};
  THD_rdm_boot_ci_commonality(f.neural, 2, cm, rank_mode, f.bs, f.work, alpha, ybuf.data(), cols, vals.data(),
                              flag.data(), klo, khi, src);
  for (int k = 0; k < 5; k++) got.push_back(klo[k]), got.push_back(khi[k]);
  return got;
}

TEST(BootIntervals, AgreeWithNumpyBootstrap) {
  Fixture f;
  ASSERT_NE(f.bs, nullptr);
  ASSERT_NE(f.work, nullptr);
  const int n = f.n;
  std::vector<float> got = all_bounds(f, f.a, 2, nullptr, f.b, nullptr);
  // Then A is the nn model of values with a tie, ranked anew in every draw
  // (the matrix handed over is that model, as Quorrel's is), and the
  // contrast's B the negated annak model of the same values.
  const std::vector<float> x = {3, 1, 4, 1, 5, 9, 2, 6};
  THD_rdm *nn = THD_rdm_from_column(n, x.data(), RDM_RULE_NN), *ak = THD_rdm_from_column(n, x.data(), RDM_RULE_ANNAK);
  THD_boot_ranks *ra = THD_boot_ranks_new(n, x.data(), RDM_RULE_NN, 0);
  THD_boot_ranks *rb = THD_boot_ranks_new(n, x.data(), RDM_RULE_ANNAK, 1);
  ASSERT_TRUE(nn != nullptr && ak != nullptr && ra != nullptr && rb != nullptr);
  for (int k = 0; k < n * n; k++) ak->mat[k] = -ak->mat[k];
  const std::vector<float> ranked = all_bounds(f, nn, 1, ra, ak, rb);
  got.insert(got.end(), ranked.begin(), ranked.end());
  THD_boot_ranks_free(ra), THD_boot_ranks_free(rb);
  THD_rdm_free(nn), THD_rdm_free(ak);

  const std::vector<double> want = atest::run_oracle(kOracle, f.text() + btest::join(x));
  ASSERT_EQ(want.size(), got.size());
  for (size_t i = 0; i < got.size(); i++) {
    const size_t j = i % 18;
    const double tol = j >= 4 && j < 8 ? 5e-4 : 5e-5;  // single-precision fits
    EXPECT_NEAR(got[i], want[i], tol) << "bound " << i;
    if (i % 2 == 1) {
      EXPECT_LE(got[i - 1], got[i]) << "interval " << i / 2;
    }
  }
}

// A rank source gives the model's own entries on the identity draw (minus
// the rank gap for nn, the sum of the ranks for annak), and on a draw with
// copies the rule's values at the ranks among the other subjects'
// positions and the pair's two subjects once each.
TEST(BootIntervals, RankSourcesRebuildEveryDraw) {
  const int n = 6;
  const float x[n] = {2, 3, 2, 5, 3, 3};
  THD_boot_set set{2, n, nullptr};
  int rows[2 * n] = {0, 1, 2, 3, 4, 5, 1, 1, 3, 0, 5, 5};
  set.index = rows;
  for (int rule : {RDM_RULE_NN, RDM_RULE_ANNAK})
    for (int negate : {0, 1}) {
      THD_rdm *m = THD_rdm_from_column(n, x, rule);
      THD_boot_ranks *src = THD_boot_ranks_new(n, x, rule, negate);
      ASSERT_NE(src, nullptr);
      std::vector<float> v(15);
      float *out[1] = {v.data()};
      const THD_rdm *rd[1] = {m};
      ASSERT_EQ(THD_boot_pairs_ranked(&set, 0, 1, rd, &src, out), 15);
      // The group's ranks 1.5 4 1.5 6 4 4 give nn its largest gap, 4.5.
      const float sign = negate ? -1.0f : 1.0f;
      auto entry = [&](float v) { return rule == RDM_RULE_NN ? 1.0f + sign * v / 4.5f : sign * v * 0.5f / n; };
      for (int l = 0, c = 0; l < n; l++)
        for (int k = l + 1; k < n; k++, c++) EXPECT_EQ(entry(v[c]), m->mat[l * n + k]) << l << ' ' << k;
      // Draw 1 = subjects 1 1 3 0 5 5: pairs of positions with different subjects.
      const int c = THD_boot_pairs_ranked(&set, 1, 1, rd, &src, out);
      ASSERT_EQ(c, 13);
      // subject 1 (x 3) and 3 (x 5) among the others 0 (2) and 5, 5 (3, 3): values 2 3 3 3 5, ranks 1 3 3 3 5
      const float u1 = 3.0f, u3 = 5.0f;
      EXPECT_EQ(v[0], sign * (rule == RDM_RULE_NN ? -std::fabs(u1 - u3) : u1 + u3));  // positions (0, 2): subjects 1, 3
      THD_boot_ranks_free(src);
      THD_rdm_free(m);
    }
  const float bad[3] = {1, NAN, 2};
  EXPECT_EQ(THD_boot_ranks_new(3, bad, RDM_RULE_NN, 0), nullptr);
  EXPECT_EQ(THD_boot_ranks_new(n, x, RDM_RULE_ABSDIFF, 0), nullptr);
  THD_boot_ranks *other = THD_boot_ranks_new(4, x, RDM_RULE_NN, 0);
  std::vector<float> v(15);
  float *out[1] = {v.data()};
  const THD_rdm *rd[1] = {nullptr};
  EXPECT_EQ(THD_boot_pairs_ranked(&set, 0, 1, rd, &other, out), 0);  // a source of other subjects
  THD_boot_ranks_free(other);
}

// Unusable inputs give both bounds 0 and nothing else: no subjects in
// common with the set, a set whose draws never reach three subjects.
TEST(BootIntervals, UnusableInputsGiveZeroBounds) {
  Fixture f;
  std::vector<int> flag(f.n);
  std::vector<float> draws(f.B);
  float lo = 7, hi = 7;
  THD_boot_set *small = THD_boot_set_build(5, 10, 3);
  rsa_boot_ci_model(f.neural, f.a, 1, small, f.work, draws.data(), 0.05f, flag.data(), &lo, &hi);
  EXPECT_EQ(lo, 0.0f);
  EXPECT_EQ(hi, 0.0f);
  THD_boot_set_free(small);
  // Every draw repeats one subject: no draw has three distinct subjects.
  for (int i = 0; i < f.n * f.B; i++) f.bs->index[i] = i % 2;
  lo = hi = 7;
  rsa_boot_ci_contrast(f.neural, f.a, f.b, 2, f.bs, f.work, 0.05f, draws.data(), flag.data(), &lo, &hi);
  EXPECT_EQ(lo, 0.0f);
  EXPECT_EQ(hi, 0.0f);
}

}  // namespace
