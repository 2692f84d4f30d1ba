// Mantel tests, the relabelling cache and model contrasts: exact
// relabelling sets against numpy, cached against uncached, and the
// counting and z conventions.
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/mantel.h"
#include "analysis/perm_sets.h"
#include "analysis/rdm_vector.h"
#include "dataset/series/correlation.h"
#include "numpy_fixtures.h"

namespace {

// The set stays usable after its scheme is freed, so only the set is handed back and the caller
// must free it. A failed build comes through as null, which most callers assert on before use.
THD_perm_set *exact_set(int n) {
  THD_perm_scheme *s = THD_perm_scheme_new(n);
  THD_perm_set *set = THD_perm_set_build(s);
  THD_perm_scheme_free(s);
  return set;
}

// Writes the n(n-1)/2 entries above the diagonal as one line of text. Two results joined together
// therefore load in numpy as two rows, the neural triangle first and the model second.
std::string tri_text(const THD_rdm *r) {
  std::vector<float> v(r->n * (r->n - 1) / 2);
  THD_rdm_to_vector(r, v.data());
  return btest::join(v);
}

TEST(Mantel, ExactSetAgreesWithNumpy) {
  std::mt19937 g(77);
  const int n = 6;
  THD_rdm *neural = btest::random_rdm(g, n), *model = btest::random_rdm(g, n);
  // Make the model related to the neural matrix so p is not trivial.
  for (int k = 0; k < n * n; k++) model->mat[k] = 0.6f * neural->mat[k] + model->mat[k];
  // Six items have 6! = 720 orders, so the set holds every relabelling and p can be compared with
  // a plain enumeration, without sampling error.
  THD_perm_set *set = exact_set(n);
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->nperm, 720);
  THD_rdm_work *w = THD_rdm_work_new(n, 1);
  // The script permutes rows and columns of the model together and counts each order whose
  // absolute statistic reaches the observed one. The 1e-9 slack keeps the identity and exact ties
  // in the count despite rounding. It prints r and p for codes 1, 2, 3 and 7 in that order, hence
  // eight numbers, read below as want[2c] and want[2c + 1].
  const char *py = R"(
import sys, itertools, numpy as np
from scipy.stats import spearmanr, pearsonr, kendalltau, rankdata
d = np.loadtxt(sys.argv[1]); y, m = d[0], d[1]; n = 6
M = np.zeros((n, n)); iu = np.triu_indices(n, 1); M[iu] = m; M = M + M.T
def rhoa(a, b):
    P = len(a); c = (P + 1) / 2
    return 12 * np.sum((rankdata(a) - c) * (rankdata(b) - c)) / ((P * P - 1) * P)
fs = {1: lambda a, b: spearmanr(a, b)[0], 2: lambda a, b: pearsonr(a, b)[0],
      3: lambda a, b: kendalltau(a, b)[0], 7: rhoa}
out = []
for code, f in fs.items():
    r = f(y, m); cnt = 0
    for p in itertools.permutations(range(n)):
        p = np.array(p)
        if abs(f(y, M[np.ix_(p, p)][iu])) >= abs(r) - 1e-9: cnt += 1
    out += [r, cnt / 720.0]
print(' '.join('%.9g' % v for v in out))
)";
  std::vector<double> want = btest::run_python(py, tri_text(neural) + tri_text(model));
  ASSERT_EQ(want.size(), 8u);
  const int codes[] = {1, 2, 3, 7};
  for (int c = 0; c < 4; c++) {
    THD_rdm_test t = THD_rdm_mantel(neural, model, codes[c], set, w, nullptr);
    EXPECT_NEAR(t.stat, want[2 * c], 1e-5) << codes[c];
    // The slack of 1.5 / 720 lets the counts differ by one relabelling, as may happen when a null
    // lies within float rounding of the observed value, but not by two.
    EXPECT_NEAR(t.p, want[2 * c + 1], 1.5 / 720) << codes[c];
    EXPECT_EQ(t.nperm, 720);
    EXPECT_NEAR(t.z, THD_p2z_signed(t.p, t.stat), 1e-6);
  }
  THD_rdm_work_free(w);
  THD_perm_set_free(set);
  THD_rdm_free(neural);
  THD_rdm_free(model);
}

TEST(Mantel, CachedEqualsUncached) {
  std::mt19937 g(5);
  const int n = 7;
  THD_rdm *neural = btest::random_rdm(g, n), *A = btest::random_rdm(g, n),
          *B = btest::random_rdm(g, n);
  for (int k = 0; k < n * n; k++) A->mat[k] += 0.5f * neural->mat[k];
  THD_perm_scheme *s = THD_perm_scheme_new(n);
  // Seven items have 5040 orders. Turning the exact preference off and asking for 500 gives a
  // sampled set, so the loops and the null buffers below can rely on 500 rows.
  s->prefer_exact = 0;
  s->nperm = 500;
  THD_perm_set *set = THD_perm_set_build(s);
  THD_perm_scheme_free(s);
  ASSERT_NE(set, nullptr);
  THD_rdm_work *w = THD_rdm_work_new(n, 2);
  THD_rdm *models[] = {A, B};
  std::vector<float> n1(500), n2(500);
  for (int metric : {1, 2, 7}) {
    THD_rdm_mantel_cache *c = THD_rdm_mantel_cache_new(2, models, metric, set);
    ASSERT_NE(c, nullptr);
    // Seven items have 7 * 6 / 2 = 21 pairs, so the expected size is 4 * 2 * 500 * 22 + 48 = 88048
    // bytes. A change to the cache layout has to be matched here.
    EXPECT_EQ(THD_rdm_mantel_cache_bytes(c), 4LL * 2 * 500 * (21 + 1) + 48);
    for (int slot = 0; slot < 2; slot++) {
      THD_rdm_test u = THD_rdm_mantel(neural, models[slot], metric, set, w, n1.data());
      THD_rdm_test k = THD_rdm_mantel_cached(neural, models[slot], c, slot, w, n2.data());
      // The statistic and p must match exactly, while single nulls may differ by 1e-5. The two
      // paths may round differently, but that must never move a null across the observed value and
      // change the count.
      EXPECT_EQ(u.stat, k.stat);
      EXPECT_EQ(u.p, k.p) << metric;
      // The identity reproduces the observed statistic and so counts as extreme, which keeps p at
      // 1/500 = 0.002 or above and never at zero.
      EXPECT_GE(u.p, 1.0f / 500);  // row 0 is the identity
      for (int r = 0; r < 500; r++) EXPECT_NEAR(n1[r], n2[r], 1e-5);
      if (metric != 1) continue;
      // The uncached nulls are exactly those of ranking each relabelled triangle anew.
      std::vector<float> yv(21), prep(21), rel(21);
      THD_rdm_to_vector(neural, yv.data());
      prep = yv;
      // The neural side is prepared once, in place, and its S is passed to every correlation,
      // while rel is refilled from the model for each row. Nulls are stored as absolute values,
      // hence the fabs in the comparison.
      const float S = THD_spearman_prepare(21, prep.data());
      for (int r = 0; r < 500; r++) {
        THD_rdm_to_vector_perm(models[slot], set->perm + r * n, rel.data());
        EXPECT_EQ(n1[r], std::fabs(THD_spearman_corr_prepared(21, rel.data(), prep.data(), S)));
      }
    }
    // Slot -1 falls back to the uncached test with the cache's metric and set.
    THD_rdm_test f = THD_rdm_mantel_cached(neural, A, c, -1, w, nullptr);
    THD_rdm_test u = THD_rdm_mantel(neural, A, metric, set, w, nullptr);
    EXPECT_EQ(f.stat, u.stat);
    EXPECT_EQ(f.p, u.p);
    EXPECT_EQ(f.z, u.z);
    // Contrast, cached and not.
    THD_rdm_test cu = THD_rdm_contrast_permtest(neural, A, B, metric, set, w, n1.data());
    THD_rdm_test ck = THD_rdm_contrast_cached(neural, A, B, c, 0, 1, w, n2.data());
    EXPECT_NEAR(cu.stat, ck.stat, 1e-6);
    EXPECT_EQ(cu.p, ck.p) << metric;
    float rA, rB;
    // The contrast returns the difference and also hands out both single statistics. The negated
    // cases below build their expected values from rA and rB, so these must come from the models
    // as they stand.
    const float d = THD_rdm_contrast(neural, A, B, metric, w, &rA, &rB);
    EXPECT_FLOAT_EQ(d, rA - rB);
    EXPECT_EQ(cu.stat, d);
    // B entering negated (a model of the other sense): the cached test of
    // its negated copy from the slots as cached is the uncached test of the
    // copy, its difference rA + rB; both negated, rB - rA.
    THD_rdm *nA = THD_rdm_new(n), *nB = THD_rdm_new(n);
    for (int k = 0; k < n * n; k++) nA->mat[k] = -A->mat[k], nB->mat[k] = -B->mat[k];
    const THD_rdm *enter[][2] = {{A, nB}, {nA, nB}};
    for (int both = 0; both < 2; both++) {
      THD_rdm_test nu = THD_rdm_contrast_permtest(neural, enter[both][0], enter[both][1], metric, set, w, n1.data());
      // The last two flags say which of the entering matrices is the negative of its slot: here
      // the first only when both is 1, the second in either case. The cache c is the one built
      // from A and B, so no slot is rebuilt for a negated model.
      THD_rdm_test nk =
          THD_rdm_contrast_cached_negated(neural, enter[both][0], enter[both][1], c, 0, 1, both, 1, w, n2.data());
      // Negating a model flips the sign of its statistic, also for the rank metrics, because
      // reversed average ranks mirror the old ones. So A against nB gives rA - (-rB) = rA + rB,
      // and nA against nB gives -rA + rB.
      EXPECT_NEAR(nk.stat, both ? rB - rA : rA + rB, 1e-6) << metric;
      EXPECT_EQ(nu.stat, nk.stat);
      EXPECT_EQ(nu.p, nk.p) << metric << " " << both;
      for (int r = 0; r < 500; r++) EXPECT_NEAR(n1[r], n2[r], 1e-5);
    }
    THD_rdm_free(nA);
    THD_rdm_free(nB);
    THD_rdm_mantel_cache_free(c);
  }
  // Metric 3, the Kendall statistic, has no cached form: the request yields null, and such a model
  // has to go through the uncached test.
  EXPECT_EQ(THD_rdm_mantel_cache_new(2, models, 3, set), nullptr);
  EXPECT_EQ(THD_rdm_mantel_cache_bytes(nullptr), 0);
  // Missing inputs give a result marked p = -1 and nperm = 0, the same marks as a test run without
  // a permutation set, so a caller can tell it from a real p.
  THD_rdm_test z = THD_rdm_mantel_cached(nullptr, A, nullptr, 0, w, nullptr);
  EXPECT_EQ(z.p, -1.0f);
  EXPECT_EQ(z.nperm, 0);
  THD_rdm_work_free(w);
  THD_perm_set_free(set);
  THD_rdm_free(neural);
  THD_rdm_free(A);
  THD_rdm_free(B);
}

// A tied model kept slightly asymmetric as read: each relabelled triangle
// takes entries from both triangles, so its ties break differently from the
// model's upper triangle.  Every null path (uncached, cached, contrast)
// ranks the relabelled entries M[perm i][perm j] themselves (scipy).
TEST(Mantel, AsymmetricModelNullsRankTheRelabelledEntries) {
  std::mt19937 g(31);
  const int n = 6;
  THD_rdm *neural = btest::random_rdm(g, n), *A = THD_rdm_new(n), *B = btest::random_rdm(g, n);
  std::uniform_real_distribution<float> tiny(-1e-6f, 1e-6f);
  for (int i = 0; i < n; i++)
    for (int j = i + 1; j < n; j++) {
      // The fifteen pairs above the diagonal fall into three levels of five ties each. Only the
      // lower triangle gets the tiny offsets, so a relabelling that swaps items 0 and 1 reads
      // A[1][0] for pair (0,1) and breaks a tie that the upper triangle keeps.
      A->mat[i * n + j] = (float)((i + j) % 3);
      A->mat[j * n + i] = A->mat[i * n + j] + tiny(g);
    }
  THD_perm_set *set = exact_set(n);
  ASSERT_NE(set, nullptr);
  THD_rdm_work *w = THD_rdm_work_new(n, 2);
  std::vector<float> full(A->mat, A->mat + n * n), fullb(B->mat, B->mat + n * n), rows;
  // The script gets the relabellings in the set's own order, and full matrices instead of
  // triangles, because nulls are compared row by row and draw on entries from both sides of the
  // diagonal.
  for (int k = 0; k < set->nperm * n; k++) rows.push_back((float)set->perm[k]);
  const char *py = R"(
import sys, numpy as np
from scipy.stats import spearmanr, rankdata
L = open(sys.argv[1]).read().split('\n')
y = np.array(L[0].split(), float); A = np.array(L[1].split(), float).reshape(6, 6)
B = np.array(L[2].split(), float).reshape(6, 6)
perms = np.array(L[3].split(), float).astype(int).reshape(-1, 6); iu = np.triu_indices(6, 1)
def rhoa(a, b):
    P = len(a); c = (P + 1) / 2
    return 12 * np.sum((rankdata(a) - c) * (rankdata(b) - c)) / ((P * P - 1) * P)
out = []
for f in (lambda a, b: spearmanr(a, b)[0], rhoa):
    for p in perms:
        ga = f(y, A[np.ix_(p, p)][iu]); gb = f(y, B[np.ix_(p, p)][iu])
        out += [abs(ga), abs(ga - gb)]
print(' '.join('%.9g' % v for v in out))
)";
  std::vector<double> want =
      btest::run_python(py, tri_text(neural) + btest::join(full) + btest::join(fullb) + btest::join(rows));
  // Two statistics, 720 relabellings and two values for each, the absolute null of A and the
  // absolute contrast null, make 2880 numbers.
  ASSERT_EQ(want.size(), 4u * 720);
  THD_rdm *models[] = {A, B};
  std::vector<float> nu(720), nc(720), cu(720), cc(720);
  // This order must follow the tuple of functions in the script, Spearman and then rho-a. Each
  // metric fills 1440 values, so row 5 of metric 7 is found at 1440 + 10 and 1440 + 11.
  const int metrics[] = {1, 7};
  for (int mi = 0; mi < 2; mi++) {
    const int metric = metrics[mi];
    THD_rdm_mantel_cache *c = THD_rdm_mantel_cache_new(2, models, metric, set);
    ASSERT_NE(c, nullptr);
    THD_rdm_mantel(neural, A, metric, set, w, nu.data());
    THD_rdm_mantel_cached(neural, A, c, 0, w, nc.data());
    THD_rdm_contrast_permtest(neural, A, B, metric, set, w, cu.data());
    THD_rdm_contrast_cached(neural, A, B, c, 0, 1, w, cc.data());
    for (int k = 0; k < 720; k++) {
      const double wa = want[(size_t)mi * 1440 + 2 * k], wd = want[(size_t)mi * 1440 + 2 * k + 1];
      EXPECT_NEAR(nu[k], wa, 2e-6) << metric << " row " << k;
      EXPECT_NEAR(nc[k], wa, 2e-6) << metric << " row " << k;
      // A contrast null is the difference of two statistics, each with its own rounding error, so
      // it gets twice the tolerance of a single one.
      EXPECT_NEAR(cu[k], wd, 4e-6) << metric << " row " << k;
      EXPECT_NEAR(cc[k], wd, 4e-6) << metric << " row " << k;
    }
    THD_rdm_mantel_cache_free(c);
  }
  THD_rdm_work_free(w);
  THD_perm_set_free(set);
  THD_rdm_free(neural);
  THD_rdm_free(A);
  THD_rdm_free(B);
}

TEST(Mantel, ConventionsWithoutAndWithSet) {
  const int n = 4;
  THD_rdm *a = THD_rdm_new(n), *b = THD_rdm_new(n);
  THD_rdm_work *w = THD_rdm_work_new(n, 1);
  // No set: Fisher z, clamped beyond 0.999329.
  float va[6] = {1, 2, 3, 4, 5, 6};
  THD_rdm_from_vector(n, va, a);
  THD_rdm_from_vector(n, va, b);
  THD_rdm_test t = THD_rdm_mantel(a, b, 2, nullptr, w, nullptr);
  EXPECT_FLOAT_EQ(t.stat, 1.0f);
  // Equal triangles correlate at 1, where the Fisher transform is infinite. The clamp applies from
  // 0.999329, whose transform is about 4, so z stays finite. Without a set, p = -1 and nperm = 0
  // say that nothing was permuted.
  EXPECT_EQ(t.z, 4.0f);
  EXPECT_EQ(t.p, -1.0f);
  EXPECT_EQ(t.nperm, 0);
  EXPECT_EQ(THD_p2z_signed(1.0f, 0.3f), 0.0f);
  EXPECT_NEAR(THD_p2z_signed(0.0f, -0.3f), -5.73072, 2e-3);  // p' = 1e-8
  // p is read as two-sided: 0.05 leaves 0.025 in the upper tail, which gives 1.96. The second
  // argument lends only its sign, as the negative result for -0.3 above shows.
  EXPECT_NEAR(THD_p2z_signed(0.05f, 0.3f), 1.95996, 1e-4);
  // A constant neural triangle: stat 0, every null 0, p = 1, z = 0.
  float cst[6] = {2, 2, 2, 2, 2, 2};
  THD_rdm_from_vector(n, cst, a);
  THD_perm_set *set = exact_set(n);
  for (int metric : {1, 2}) {
    t = THD_rdm_mantel(a, b, metric, set, w, nullptr);
    EXPECT_EQ(t.stat, 0.0f);
    // All 24 relabellings give 0, and 0 is as large as the observed 0, so all of them count and p
    // is 24/24. A strict comparison would give 0 instead.
    EXPECT_EQ(t.p, 1.0f);
    EXPECT_EQ(t.z, 0.0f);
  }
  // A statistic that is NaN is never extreme.
  float bad[6] = {1, 2, NAN, 4, 5, 6};
  THD_rdm_from_vector(n, bad, a);
  t = THD_rdm_mantel(a, b, 2, set, w, nullptr);
  EXPECT_TRUE(std::isnan(t.stat));
  // Comparisons with NaN are false, so counting alone would find no extreme relabelling. The
  // result has to be the harmless p = 1, not a count of zero that would look highly significant.
  EXPECT_EQ(t.p, 1.0f);
  EXPECT_EQ(t.z, 0.0f);
  THD_perm_set_free(set);
  THD_rdm_work_free(w);
  THD_rdm_free(a);
  THD_rdm_free(b);
  EXPECT_EQ(THD_rdm_work_new(2, 1), nullptr);
}

// The reported size is what the cache holds: a float per model, permutation
// and item pair, plus little else, so it grows with the number of models.
TEST(Mantel, CacheBytesForTwentyItems) {
  THD_perm_scheme *s = THD_perm_scheme_new(20);
  // Twenty items have far too many orders to enumerate, so the set is sampled and the size is
  // worked out for 1000 rows.
  s->nperm = 1000;
  THD_perm_set *set = THD_perm_set_build(s);
  THD_perm_scheme_free(s);
  ASSERT_NE(set, nullptr);
  std::mt19937 g(1);
  THD_rdm *m[] = {btest::random_rdm(g, 20), btest::random_rdm(g, 20)};
  THD_rdm_mantel_cache *c = THD_rdm_mantel_cache_new(2, m, 1, set);
  // Twenty items have 190 pairs, so two models need 4 * 2 * 1000 * 190 = 1520000 bytes. The bounds
  // below allow up to a tenth more for everything else. The 64-bit type keeps larger products of
  // this kind from overflowing.
  const int64_t payload = int64_t{4} * 2 * 1000 * (20 * 19 / 2);
  const int64_t bytes = THD_rdm_mantel_cache_bytes(c);
  EXPECT_GE(bytes, payload);
  EXPECT_LT(bytes, payload + payload / 10);
  THD_rdm_mantel_cache *one = THD_rdm_mantel_cache_new(1, m, 1, set);
  ASSERT_NE(one, nullptr);
  EXPECT_LT(THD_rdm_mantel_cache_bytes(one), bytes / 2 + payload / 20);
  EXPECT_GE(THD_rdm_mantel_cache_bytes(one), payload / 2);
  EXPECT_EQ(THD_rdm_mantel_cache_bytes(nullptr), 0);
  THD_rdm_mantel_cache_free(one);
  THD_rdm_mantel_cache_free(c);
  THD_rdm_free(m[0]);
  THD_rdm_free(m[1]);
  THD_perm_set_free(set);
}

}  // namespace
