// Paired bootstrap superiority tests: the centred count against numpy on
// random draws, and a table of the cases that decide the count by hand (a
// clear superiority, none, ties, draws without a usable difference).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "analysis/boot_pairs.h"
#include "analysis/boot_superiority.h"
#include "analysis/mantel.h"
#include "analysis/perm_results.h"
#include "analysis/rdm_compare.h"
#include "analysis/resample_sets.h"
#include "analysis/tests/numpy_oracle.h"

namespace {

// Two families of tests share one rule: a draw counts as extreme when its difference lies at least
// |d| from the observed d, and p is (count + 1) / (N + 1). The fold tests pass scores per subject
// and fold to rsa_fit_contrast_boot with a callback that scores each draw; the RDM tests pass
// whole matrices to rsa_boot_contrast_test. Both use small hand-written draw tables first, then
// large built tables whose results a numpy script recomputes from the same indices. The last test
// checks the step beneath the RDM draws, which picks the matrix entries belonging to a resampled
// subject list.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// A draw table given row by row.
struct Rows {
  std::vector<int> index;
  THD_boot_set set{};
  // The rows are flattened before index.data() is taken, because a growing vector can move its
  // storage and leave set.index dangling. A copied Rows would still point into the vector of its
  // source, so build it in place and keep it alive while the set is in use.
  Rows(int n, std::vector<std::vector<int>> rows) {
    for (const auto &r : rows) index.insert(index.end(), r.begin(), r.end());
    set = THD_boot_set{(int)rows.size(), n, index.data()};
  }
};

struct SetDel {
  void operator()(THD_boot_set *s) const { THD_boot_set_free(s); }
};
struct RdmDel {
  void operator()(THD_rdm *r) const { THD_rdm_free(r); }
};
struct WorkDel {
  void operator()(THD_rdm_work *w) const { THD_rdm_work_free(w); }
};
using RdmPtr = std::unique_ptr<THD_rdm, RdmDel>;

// ---- Scores per subject and fold ------------------------------------------

// A refit that gives every drawn position the observed scores of its subject:
// the draws then resample fixed scores, which decides the count by hand.
rsa_fit_refit fixed_scores(int S, int F, const float *za, const unsigned char *fa, const float *zb,
                           const unsigned char *fb) {
  // The lambda captures the pointers and not the scores, so the four arrays must outlive the
  // refit.
  return [=](const int *row, float *dza, unsigned char *dfa, float *dzb, unsigned char *dfb) {
    for (int i = 0; i < S; i++)
      for (int v = 0; v < F; v++) {
        // Folds vary fastest: subject s owns the F entries from F * s on. With F = 2 and row[i] =
        // 2, position i receives entries 4 and 5.
        const size_t to = (size_t)v + (size_t)F * i, from = (size_t)v + (size_t)F * row[i];
        dza[to] = za[from], dfa[to] = fa[from], dzb[to] = zb[from], dfb[to] = fb[from];
      }
  };
}

struct FoldCase {
  const char *what;
  int F;
  std::vector<float> za, zb;
  std::vector<unsigned char> fa, fb;  // empty: every fold valid
  std::vector<std::vector<int>> rows;
  float stat;  // expected d
  int count;   // expected number of extreme draws
};

// In the table's first case d = 1 and the draw means 1.0, 1.2, 0.8 and 0.9 stray by at most 0.2,
// so nothing counts and p = 1/5. In the second, d = 0.025 and the four single-subject draws stray
// by 0.475, 0.525, 0.275 and 0.225, while the identity draw strays by 0, so the count is 4. In the
// fold case subject 0 loses its 9.0 because that fold is invalid in model b, giving d = (1 + 2 +
// 1) / 3. Draws without a usable subject still count as extreme, as the last two cases show.
std::vector<FoldCase> fold_cases() {
  return {
      {"clear superiority: no draw strays as far as d",
       1, {1.0f, 1.2f, 0.8f, 1.0f}, {0, 0, 0, 0}, {}, {},
       {{0, 1, 2, 3}, {1, 1, 1, 1}, {2, 2, 2, 2}, {0, 2, 2, 3}}, 1.0f, 0},
      {"no superiority: d near 0, most draws stray further",
       1, {0.5f, -0.5f, 0.3f, -0.2f}, {0, 0, 0, 0}, {}, {},
       {{0, 0, 0, 0}, {1, 1, 1, 1}, {0, 1, 2, 3}, {2, 2, 2, 2}, {3, 3, 3, 3}}, 0.025f, 4},
      {"ties: d = 0, every draw reaches it",
       1, {0.5f, -0.5f, 0.25f, -0.25f}, {0, 0, 0, 0}, {}, {},
       {{0, 0, 0, 0}, {0, 1, 2, 3}, {2, 3, 3, 2}}, 0.0f, 3},
      {"ties: draws exactly |d| away count",
       1, {1.0f, 0.0f, 0.5f, 0.5f}, {0, 0, 0, 0}, {}, {},
       {{1, 1, 1, 1}, {0, 0, 0, 0}, {2, 3, 2, 3}}, 0.5f, 2},
      {"folds: the mean over the folds valid in both models",
       2, {1.0f, 9.0f, 2.0f, 2.0f, 1.0f, 1.0f}, {0, 0, 0, 0, 0, 0}, {}, {1, 0, 1, 1, 1, 1},
       {{0, 1, 2}, {0, 0, 0}}, 4.0f / 3.0f, 0},
      {"a subject without a valid fold and a draw of only it",
       1, {1.0f, 1.0f, 1.0f, 1.0f}, {0, 0, 0, 0}, {1, 1, 1, 0}, {},
       {{3, 3, 3, 3}, {0, 1, 2, 3}}, 1.0f, 1},
      {"a non-finite score leaves its subject out of d and the draws",
       1, {1.0f, 1.0f, kInf, kNaN}, {0, 0, 0, 0}, {}, {},
       {{0, 1, 2, 3}, {2, 2, 3, 3}, {1, 1, 1, 2}}, 1.0f, 1},
  };
}

TEST(BootSuperiorityFolds, TableOfCounts) {
  for (const FoldCase &c : fold_cases()) {
    SCOPED_TRACE(c.what);
    const int S = (int)c.za.size() / c.F;
    const std::vector<unsigned char> all((size_t)S * c.F, 1);
    Rows r(S, c.rows);
    // The filler -7 exposes entries the call never writes: bdev is compared with an absolute value
    // below, which cannot be negative.
    std::vector<float> bmean(c.rows.size(), -7.0f), bdev(c.rows.size(), -7.0f);
    const unsigned char *fa = c.fa.empty() ? all.data() : c.fa.data(), *fb = c.fb.empty() ? all.data() : c.fb.data();
    const THD_rdm_test t = rsa_fit_contrast_boot(S, c.F, c.za.data(), fa, c.zb.data(), fb, &r.set, bmean.data(),
                                                 bdev.data(), fixed_scores(S, c.F, c.za.data(), fa, c.zb.data(), fb));
    const int N = (int)c.rows.size();
    EXPECT_FLOAT_EQ(t.stat, c.stat);
    EXPECT_EQ(t.nperm, N);
    // The added 1 in both terms counts the observed result as one of the draws, so p cannot reach
    // 0; a count of 2 in 3 draws gives 3/4.
    EXPECT_FLOAT_EQ(t.p, (float)(c.count + 1) / (float)(N + 1));
    EXPECT_FLOAT_EQ(t.z, THD_perm_p2z(0, t.p, t.stat));
    for (int k = 0; k < N; k++) {
      // Holds even for a draw in which no subject has a usable difference: its mean is a finite
      // number, not NaN, and its deviation follows from that number like any other.
      EXPECT_TRUE(std::isfinite(bmean[k])) << "draw " << k;
      EXPECT_FLOAT_EQ(bdev[k], std::fabs(bmean[k] - t.stat)) << "draw " << k;
    }
  }
}

TEST(BootSuperiorityFolds, AgreesWithNumpyOnRandomDraws) {
  const int S = 12, F = 3, N = 400;
  std::vector<float> za(S * F), zb(S * F);
  std::vector<unsigned char> fa(S * F, 1), fb(S * F, 1);
  // The two masks knock out different folds, so validity in both models matters. Every subject
  // keeps at least one common fold: subject 1 owns k = 3 to 5 and loses 3 in a and 5 in b, but
  // keeps 4. The numpy side therefore never averages an empty selection.
  for (int k = 0; k < S * F; k++) {
    za[k] = 0.3f + 0.4f * std::sin(1.3f * k), zb[k] = 0.2f + 0.4f * std::cos(0.7f * k);
    if (k % 7 == 3) fa[k] = 0;
    if (k % 11 == 5) fb[k] = 0;
  }
  std::unique_ptr<THD_boot_set, SetDel> set(THD_boot_set_build(S, N, 17));
  ASSERT_TRUE(set);
  std::vector<float> bmean(N), bdev(N);
  const THD_rdm_test t = rsa_fit_contrast_boot(S, F, za.data(), fa.data(), zb.data(), fb.data(), set.get(), bmean.data(),
                                               bdev.data(), fixed_scores(S, F, za.data(), fa.data(), zb.data(), fb.data()));
  // The drawn indices themselves go to numpy, so the script need not reproduce the random
  // generator and a mismatch points at the scoring or the count.
  std::vector<int> idx(set->index, set->index + (size_t)N * S);
  // The script reads these vectors by line number, so their order here must stay in step with L[0]
  // to L[5].
  const std::string in = atest::join(std::vector<int>{S, F, N}) + atest::join(za) + atest::join(zb) +
                         atest::join(std::vector<int>(fa.begin(), fa.end())) +
                         atest::join(std::vector<int>(fb.begin(), fb.end())) + atest::join(idx);
  const std::vector<double> ref = atest::run_python(R"(
import sys, numpy as np
L = [l.split() for l in open(sys.argv[1]) if l.strip()]
S, F, N = map(int, L[0])
za, zb = (np.array(L[i], dtype=np.float64).reshape(S, F) for i in (1, 2))
ok = (np.array(L[3], dtype=int) > 0).reshape(S, F) & (np.array(L[4], dtype=int) > 0).reshape(S, F)
d = np.array([(za[s] - zb[s])[ok[s]].mean() for s in range(S)])
idx = np.array(L[5], dtype=int).reshape(N, S)
dbar = d.mean()
m = d[idx].mean(axis=1)
count = int(np.sum(np.abs(m - dbar) >= abs(dbar)))
print(dbar, (count + 1) / (N + 1), *m)
)",
                                                    in);
  // The script prints d, then p, then one mean per draw, hence the offset of 2 when the draws are
  // compared.
  ASSERT_EQ(ref.size(), (size_t)N + 2);
  EXPECT_NEAR(t.stat, ref[0], 1e-6);
  EXPECT_FLOAT_EQ(t.p, (float)ref[1]);
  // With N = 400 the two bounds require a count of at least 2 and at most 399.
  EXPECT_GT(t.p, 2.0f / (N + 1));  // neither extreme: the count itself is tested
  EXPECT_LT(t.p, 1.0f);
  for (int k = 0; k < N; k++) EXPECT_NEAR(bmean[k], ref[2 + k], 1e-6) << "draw " << k;
}

TEST(BootSuperiorityFolds, Refusals) {
  const float z[4] = {1, 2, 3, 4}, w[4] = {0, 0, 0, 0};
  const unsigned char ok[4] = {1, 1, 1, 1}, none[4] = {0, 0, 0, 0};
  Rows r(4, {{0, 1, 2, 3}});
  float bmean[1], bdev[1];
  // A refusal shows as p = -1. The other fields still carry what could be worked out: stat and z
  // both hold d, or 0 if there is none, and nperm holds the number of draws in the set, or 0
  // without a set.
  auto same = [](THD_rdm_test t, float stat, float p, float zz, int n) {
    EXPECT_EQ(t.stat, stat);
    EXPECT_EQ(t.p, p);
    EXPECT_EQ(t.z, zz);
    EXPECT_EQ(t.nperm, n);
  };
  const rsa_fit_refit refit = fixed_scores(4, 1, z, ok, w, ok);
  // In these first three calls no d is formed at all: a single subject, a missing mask, and a mask
  // without any valid fold.
  same(rsa_fit_contrast_boot(1, 1, z, ok, w, ok, &r.set, bmean, bdev, refit), 0, -1, 0, 1);
  same(rsa_fit_contrast_boot(4, 1, z, nullptr, w, ok, &r.set, bmean, bdev, refit), 0, -1, 0, 1);
  same(rsa_fit_contrast_boot(4, 1, z, none, w, ok, &r.set, bmean, bdev, refit), 0, -1, 0, 1);
  // From here on d is known, (1 + 2 + 3 + 4) / 4 = 2.5, and is reported although the test itself
  // is refused.
  same(rsa_fit_contrast_boot(4, 1, z, ok, w, ok, nullptr, bmean, bdev, refit), 2.5f, -1, 2.5f, 0);
  same(rsa_fit_contrast_boot(4, 1, z, ok, w, ok, &r.set, nullptr, bdev, refit), 2.5f, -1, 2.5f, 1);
  same(rsa_fit_contrast_boot(4, 1, z, ok, w, ok, &r.set, bmean, bdev, nullptr), 2.5f, -1, 2.5f, 1);
  Rows three(3, {{0, 1, 2}});  // draws of another subject count
  same(rsa_fit_contrast_boot(4, 1, z, ok, w, ok, &three.set, bmean, bdev, refit), 2.5f, -1, 2.5f, 1);
  // Only subject 1 keeps a fold, so d is its own difference of 2, but one usable subject is not
  // enough to get a p value.
  const unsigned char one[4] = {0, 1, 0, 0};
  same(rsa_fit_contrast_boot(4, 1, z, one, w, ok, &r.set, bmean, bdev, refit), 2.0f, -1, 2.0f, 1);
}

// Each draw is scored by the refit, never by the observed scores: the refit
// gets every draw's row, and a draw's mean is that of the refit scores of its
// positions (here a refit that scores the copies of subject 0 differently).
TEST(BootSuperiorityFolds, DrawsAreScoredByTheRefit) {
  const int S = 4, F = 1;
  // All observed differences are 1. If the draws were scored from them, each draw mean would be 1
  // and p would be 1/4, so the 2/4 expected below proves that the refit scores were used.
  const float za[S] = {1.0f, 1.0f, 1.0f, 1.0f}, zb[S] = {0, 0, 0, 0};
  const unsigned char ok[S] = {1, 1, 1, 1};
  Rows r(S, {{0, 1, 2, 3}, {0, 0, 1, 2}, {3, 3, 3, 3}});
  std::vector<std::vector<int>> seen;
  const rsa_fit_refit refit = [&](const int *row, float *dza, unsigned char *dfa, float *dzb, unsigned char *dfb) {
    // The row is copied, so the check after the call does not depend on how long the pointer stays
    // valid.
    seen.emplace_back(row, row + S);
    int copies = 0;
    for (int i = 0; i < S; i++) copies += row[i] == 0;
    // Subject 0 scores 1 plus its number of copies, so the same subject gets 2 in draw 0 and 3 in
    // draw 1, where it is drawn twice.
    for (int i = 0; i < S; i++) dza[i] = row[i] == 0 ? 1.0f + copies : 1.0f, dzb[i] = 0.0f, dfa[i] = dfb[i] = 1;
    dfa[S - 1] = 0;  // the last position has no fold valid in both
  };
  float bmean[3], bdev[3];
  const THD_rdm_test t = rsa_fit_contrast_boot(S, F, za, ok, zb, ok, &r.set, bmean, bdev, refit);
  // One refit call per draw, in table order; the observed d does not trigger a further call.
  ASSERT_EQ(seen.size(), 3u);
  for (int k = 0; k < 3; k++)
    EXPECT_EQ(seen[k], std::vector<int>(r.index.begin() + k * S, r.index.begin() + (k + 1) * S));
  EXPECT_FLOAT_EQ(t.stat, 1.0f);
  EXPECT_FLOAT_EQ(bmean[0], 4.0f / 3.0f);  // (2 + 1 + 1) / 3
  EXPECT_FLOAT_EQ(bmean[1], 7.0f / 3.0f);  // (3 + 3 + 1) / 3
  EXPECT_FLOAT_EQ(bmean[2], 1.0f);
  EXPECT_FLOAT_EQ(t.p, 2.0f / 4.0f);       // only draw 1 strays |d| = 1 from d
}

// ---- Contrast of two model RDMs -------------------------------------------

const int kN = 8;

// Passing the smaller index first makes the matrix symmetric even though the model functions are
// not symmetric in i and j. It also puts the NaN of holed_a at both (2, 5) and (5, 2).
RdmPtr make_rdm(float (*f)(int, int)) {
  RdmPtr r(THD_rdm_new(kN));
  for (int i = 0; i < kN; i++)
    for (int j = 0; j < kN; j++) r->mat[(size_t)i * kN + j] = i == j ? 0.0f : f(std::min(i, j), std::max(i, j));
  return r;
}

float model_a(int i, int j) { return std::fabs(std::sin(0.9f * i + 1.7f * j)); }
float model_b(int i, int j) { return std::fabs(std::cos(2.3f * i - 0.4f * j)); }
// The ripple is at most 0.05 in size, so the data follow model_a closely without matching it
// exactly.
float near_a(int i, int j) { return model_a(i, j) + 0.05f * std::sin(5.1f * i * j + 0.3f); }
float holed_a(int i, int j) { return i == 2 && j == 5 ? std::nanf("") : model_a(i, j); }

struct RdmFixture {
  RdmPtr neural = make_rdm(near_a), a = make_rdm(model_a), b = make_rdm(model_b), c = make_rdm(holed_a);
  std::unique_ptr<THD_rdm_work, WorkDel> work{THD_rdm_work_new(kN, 3)};
};

TEST(BootSuperiorityRdm, TableOfCases) {
  RdmFixture fx;
  ASSERT_TRUE(fx.neural && fx.work);
  // In half, positions i and i + 4 hold the same subject. Those 4 self pairs drop out, which
  // leaves 24 of the 28 position pairs.
  const std::vector<int> id = {0, 1, 2, 3, 4, 5, 6, 7}, half = {0, 1, 2, 3, 0, 1, 2, 3};
  // With one, no pair of different subjects remains and the draw is undefined. With two, 16 pairs
  // remain but all are the pair (3, 6), so the vectors are constant, both correlations are 0 and
  // the draw lies exactly |d| from d.
  const std::vector<int> one = {5, 5, 5, 5, 5, 5, 5, 5}, two = {3, 6, 3, 6, 3, 6, 3, 6};
  struct Case {
    const char *what;
    const THD_rdm *A, *B;
    std::vector<std::vector<int>> rows;
    bool finite_d;
    int count;  // -1: only that p < 1 / 2 is required
  } cases[] = {
      {"clear superiority of the model the data follow", fx.a.get(), fx.b.get(), {id, half, id, half}, true, 0},
      {"none: the same model twice, every draw ties with d = 0", fx.a.get(), fx.a.get(), {id, half, id}, true, 3},
      {"draws of one subject have no pairs and never count", fx.a.get(), fx.a.get(), {one, id, one}, true, 1},
      {"draws of two subjects repeat one pair: d_b = 0, a tie at |d|", fx.a.get(), fx.b.get(), {two, id}, true, 1},
      {"a model with a missing entry: d is undefined, never extreme", fx.a.get(), fx.c.get(), {id, half}, false, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Rows r(kN, c.rows);
    // Undefined draws stay in N although they never count: the case {one, id, one} has one tie in
    // three draws, so p = 2/4.
    const int N = (int)c.rows.size();
    std::vector<float> draws(N, -7.0f), centred(N, -7.0f);
    std::vector<int> flag(kN);
    const THD_rdm_test t = rsa_boot_contrast_test(fx.neural.get(), c.A, c.B, RDM_CMP_PEARSON, &r.set,
                                                    fx.work.get(), draws.data(), flag.data(), centred.data());
    // The observed contrast is recomputed with the same metric and workspace, which is why stat
    // can be compared for exact equality below.
    const float d = THD_rdm_contrast(fx.neural.get(), c.A, c.B, RDM_CMP_PEARSON, fx.work.get(), nullptr, nullptr);
    EXPECT_EQ(t.nperm, N);
    // Without a finite d nothing can be called extreme, so the result is the neutral p = 1 and z =
    // 0 and not the -1 of a refusal.
    if (!c.finite_d) {
      EXPECT_FALSE(std::isfinite(t.stat));
      EXPECT_EQ(t.p, 1.0f);
      EXPECT_EQ(t.z, 0.0f);
      continue;
    }
    EXPECT_EQ(t.stat, d);
    EXPECT_FLOAT_EQ(t.p, (float)(c.count + 1) / (float)(N + 1));
    EXPECT_FLOAT_EQ(t.z, THD_perm_p2z(0, t.p, d));
    for (int b = 0; b < N; b++) {
      if (std::isfinite(draws[b])) {
        EXPECT_EQ(centred[b], std::fabs(draws[b] - d)) << "draw " << b;
      } else {
        EXPECT_FALSE(std::isfinite(centred[b])) << "draw " << b;
      }
    }
  }
}

TEST(BootSuperiorityRdm, AgreesWithNumpyOnRandomDraws) {
  RdmFixture fx;
  ASSERT_TRUE(fx.neural && fx.work);
  const int N = 300;
  std::unique_ptr<THD_boot_set, SetDel> set(THD_boot_set_build(kN, N, 5));
  ASSERT_TRUE(set);
  // A neural RDM between the two models, so that some draws count.
  RdmPtr mixed(THD_rdm_new(kN));
  for (int k = 0; k < kN * kN; k++) mixed->mat[k] = 0.5f * fx.a->mat[k] + 0.45f * fx.b->mat[k];
  std::vector<float> draws(N), centred(N);
  std::vector<int> flag(kN);
  // The last argument, the array of centred draws, is optional: the count and p must come out the
  // same without it.
  const THD_rdm_test t = rsa_boot_contrast_test(mixed.get(), fx.a.get(), fx.b.get(), RDM_CMP_PEARSON, set.get(),
                                                fx.work.get(), draws.data(), flag.data(), nullptr);
  std::string in = atest::join(std::vector<int>{kN, N});
  for (const THD_rdm *m : {(const THD_rdm *)mixed.get(), (const THD_rdm *)fx.a.get(), (const THD_rdm *)fx.b.get()})
    in += atest::join(std::vector<float>(m->mat, m->mat + kN * kN));
  in += atest::join(std::vector<int>(set->index, set->index + (size_t)N * kN));
  // The script pairs positions through the upper triangle and drops pairs that hold the same
  // subject twice. A draw with fewer than two pairs left yields NaN, and since a comparison with
  // NaN is false it adds nothing to the count, while the divisor stays N + 1.
  const std::vector<double> ref = atest::run_python(R"(
import sys, numpy as np
L = [l.split() for l in open(sys.argv[1]) if l.strip()]
n, N = map(int, L[0])
Y, A, B = (np.array(L[i], dtype=np.float64).reshape(n, n) for i in (1, 2, 3))
idx = np.array(L[4], dtype=int).reshape(N, n)
def diff(s, t):
    if len(s) < 2: return np.nan
    r = lambda M: np.corrcoef(Y[s, t], M[s, t])[0, 1]
    return r(A) - r(B)
iu = np.triu_indices(n, 1)
d = diff(*iu)
out, count = [], 0
for row in idx:
    s, t = row[iu[0]], row[iu[1]]
    keep = s != t
    db = diff(s[keep], t[keep])
    count += abs(db - d) >= abs(d)
    out.append(db)
print(d, (count + 1) / (N + 1), *out)
)",
                                                    in);
  ASSERT_EQ(ref.size(), (size_t)N + 2);
  EXPECT_NEAR(t.stat, ref[0], 1e-5);
  EXPECT_FLOAT_EQ(t.p, (float)ref[1]);
  EXPECT_GT(t.p, 2.0f / (N + 1));
  EXPECT_LT(t.p, 1.0f);
  for (int b = 0; b < N; b++) {
    // EXPECT_NEAR fails on NaN, so draws that are undefined for numpy are left out here; their
    // effect on the count is already covered by p.
    if (!std::isfinite(ref[2 + b])) continue;
    EXPECT_NEAR(draws[b], ref[2 + b], 1e-5) << "draw " << b;
  }
}

TEST(BootSuperiorityRdm, Refusals) {
  RdmFixture fx;
  Rows r(kN, {{0, 1, 2, 3, 4, 5, 6, 7}});
  std::vector<float> draws(1);
  std::vector<int> flag(kN);
  THD_rdm_test t = rsa_boot_contrast_test(nullptr, fx.a.get(), fx.b.get(), RDM_CMP_PEARSON, &r.set,
                                          fx.work.get(), draws.data(), flag.data(), nullptr);
  EXPECT_TRUE(std::isnan(t.stat));
  EXPECT_EQ(t.p, -1.0f);
  EXPECT_EQ(t.nperm, 1);
  // Without the draws array d is still computed and returned in both stat and z; only the p value
  // is withheld.
  t = rsa_boot_contrast_test(fx.neural.get(), fx.a.get(), fx.b.get(), RDM_CMP_PEARSON, &r.set, fx.work.get(),
                             nullptr, flag.data(), nullptr);
  EXPECT_TRUE(std::isfinite(t.stat));
  EXPECT_EQ(t.p, -1.0f);
  EXPECT_EQ(t.z, t.stat);
  t = rsa_boot_contrast_test(fx.neural.get(), fx.a.get(), fx.b.get(), RDM_CMP_PEARSON, &r.set, fx.work.get(),
                             draws.data(), nullptr, nullptr);  // no flag array
  EXPECT_EQ(t.p, -1.0f);
  Rows small(4, {{0, 1, 2, 3}});  // a set of another size
  t = rsa_boot_contrast_test(fx.neural.get(), fx.a.get(), fx.b.get(), RDM_CMP_PEARSON, &small.set, fx.work.get(),
                             draws.data(), flag.data(), nullptr);
  EXPECT_EQ(t.p, -1.0f);
}

// ---- Pair vectors of a draw -----------------------------------------------

TEST(BootPairs, KeptPairsAndDistinctSubjects) {
  RdmPtr m(THD_rdm_new(4));
  // The entry 10 * i + j spells out its own row and column, and the matrix is deliberately not
  // symmetric, so a swapped lookup would show: positions (0, 1) of draw 0 hold subjects 2 and 0
  // and must read 20, not 2.
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) m->mat[i * 4 + j] = (float)(10 * i + j);
  Rows r(4, {{2, 0, 2, 3}, {1, 1, 1, 1}, {3, -1, 9, 3}});
  // Four positions give at most 6 pairs. Draw 0 keeps 5, packed without a gap, so the last -1 must
  // survive.
  std::vector<float> v(6, -1.0f);
  const THD_rdm *rs[1] = {m.get()};
  float *out[1] = {v.data()};
  int flag[4];
  // Positions (0,1) (0,3) (1,2) (1,3) (2,3): the repeated subject 2 pairs with itself at (0,2).
  ASSERT_EQ(THD_boot_pairs(&r.set, 0, 1, rs, out), 5);
  EXPECT_EQ(v, (std::vector<float>{20, 23, 2, 3, 23, -1}));
  EXPECT_EQ(THD_boot_distinct(&r.set, 0, flag), 3);
  EXPECT_EQ(THD_boot_pairs(&r.set, 1, 1, rs, out), 0);
  EXPECT_EQ(THD_boot_distinct(&r.set, 1, flag), 1);
  EXPECT_EQ(THD_boot_distinct(&r.set, 2, flag), 1);  // indices outside the subjects are not counted
}

}  // namespace
