// Subject-bootstrap intervals of model comparisons, contrasts, joint fits
// and commonality parts against the numpy bootstrap oracle.
#include "analysis/boot_intervals.h"

#include <random>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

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
// of the two-model commonality (rank mode 2: no ranks).
const char *kOracle = R"(
import quorrel_boot_oracle as q
n, B = int(word()), int(word())
idx = ints(n * B).reshape(B, n)
N, A, M = (floats(n * n).reshape(n, n) for _ in range(3))
draws = [q.pair_index(r) for r in idx]
usable = [len(set(r.tolist())) >= 3 and len(p[0]) > 2 for r, p in zip(idx, draws)]
out = []
def interval(f):
    out.extend(q.bounds([f(s, t) for (s, t), ok in zip(draws, usable) if ok], 95))
def coef(w, k):
    return np.nan if w is None else w[k]
interval(lambda s, t: q.compare(N[s, t], A[s, t], "spearman"))
interval(lambda s, t: q.compare(N[s, t], A[s, t], "pearson") - q.compare(N[s, t], M[s, t], "pearson"))
for k in range(2):
    interval(lambda s, t: coef(q.fit(N[s, t], [A[s, t], M[s, t]], True), k))
for k in range(5):
    interval(lambda s, t: q.commonality2(N[s, t], A[s, t], M[s, t], False)[k])
print(*out)
)";

TEST(BootIntervals, AgreeWithNumpyBootstrap) {
  Fixture f;
  ASSERT_NE(f.bs, nullptr);
  ASSERT_NE(f.work, nullptr);
  const int n = f.n, B = f.B, P = n * (n - 1) / 2;
  const float alpha = 1.0f - 95.0f / 100.0f;
  std::vector<int> flag(n);
  std::vector<float> draws(B), ybuf(P), c0(P), c1(P), c2(P), coefs(2 * B), coef_out(2), vals(5 * B);
  std::vector<float> got;
  float lo = 0, hi = 0;
  rsa_boot_ci_model(f.neural, f.a, 1, f.bs, f.work, draws.data(), alpha, flag.data(), &lo, &hi);
  got.push_back(lo), got.push_back(hi);
  rsa_boot_ci_contrast(f.neural, f.a, f.b, 2, f.bs, f.work, alpha, draws.data(), flag.data(), &lo, &hi);
  got.push_back(lo), got.push_back(hi);
  THD_rdm *models[2] = {f.a, f.b};
  float *cols[3] = {c0.data(), c1.data(), c2.data()};
  float flo[2][1], fhi[2][1];
  float *plo[2] = {flo[0], flo[1]}, *phi[2] = {fhi[0], fhi[1]};
  rsa_boot_ci_fit(f.neural, 2, models, 0, nullptr, 1, alpha, 1, f.bs, f.work, ybuf.data(), cols, coefs.data(),
                  coef_out.data(), flag.data(), plo, phi, 0);
  for (int k = 0; k < 2; k++) got.push_back(flo[k][0]), got.push_back(fhi[k][0]);
  float klo[5], khi[5];
  const THD_rdm *cm[2] = {f.a, f.b};
  THD_rdm_boot_ci_commonality(f.neural, 2, cm, 2, f.bs, f.work, alpha, ybuf.data(), cols, vals.data(), flag.data(),
                              klo, khi);
  for (int k = 0; k < 5; k++) got.push_back(klo[k]), got.push_back(khi[k]);

  const std::vector<double> want = atest::run_oracle(kOracle, f.text());
  ASSERT_EQ(want.size(), got.size());
  for (size_t i = 0; i < got.size(); i++) {
    const double tol = i >= 4 && i < 8 ? 5e-4 : 5e-5;  // single-precision fits
    EXPECT_NEAR(got[i], want[i], tol) << "bound " << i;
    if (i % 2 == 1) {
      EXPECT_LE(got[i - 1], got[i]) << "interval " << i / 2;
    }
  }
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
