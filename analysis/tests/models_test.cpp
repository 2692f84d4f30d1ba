// Model RDMs from table columns, crossnobis RDMs, noise normalisation and
// lagged-pair tables.
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/crossnobis.h"
#include "analysis/lagged.h"
#include "analysis/model_rdm.h"
#include "numpy_fixtures.h"

namespace {

float at(const THD_rdm *r, int i, int j) { return r->mat[i * r->n + j]; }

TEST(ModelRdm, ColumnRules) {
  float v1[] = {10, 20, 30};
  THD_rdm *r = THD_rdm_from_column(3, v1, 1);
  ASSERT_NE(r, nullptr);
  // The expected numbers for rule 1 are the pair's mean rank over three: ranks 1 and 2 give 1.5 /
  // 3 = 0.5, ranks 2 and 3 give 2.5 / 3. Two high items thus count as more alike than two low ones
  // at the same spacing.
  EXPECT_FLOAT_EQ(at(r, 0, 1), 0.5f);
  EXPECT_FLOAT_EQ(at(r, 1, 2), 2.5f / 3.0f);
  EXPECT_FLOAT_EQ(at(r, 0, 2), 2.0f / 3.0f);
  EXPECT_EQ(at(r, 1, 1), 1.0f);
  THD_rdm_free(r);
  float v2[] = {5, 5, 9};
  r = THD_rdm_from_column(3, v2, 2);
  // Rule 2 asks only for equality: 1 for the same value and 0 otherwise, however close the values
  // are.
  EXPECT_FLOAT_EQ(at(r, 0, 1), 1.0f);
  EXPECT_FLOAT_EQ(at(r, 0, 2), 0.0f);
  THD_rdm_free(r);
  float v3[] = {4, 4, 4};
  r = THD_rdm_from_column(3, v3, 3);
  // A column without spread must give 1 everywhere under rule 3, not the NaN that dividing by a
  // zero range would produce.
  for (int k = 0; k < 9; k++) EXPECT_EQ(r->mat[k], 1.0f);
  THD_rdm_free(r);
  float v4[] = {1, 4, 9};
  r = THD_rdm_from_column(3, v4, 4);
  // Rule 4 is the absolute difference and the one rule here checked to be a distance, so its
  // diagonal is 0 where the similarities have 1. An unknown rule or a NaN in the column gives
  // null.
  EXPECT_EQ(r->is_dist, 1);
  EXPECT_EQ(at(r, 0, 0), 0.0f);
  EXPECT_EQ(at(r, 0, 2), 8.0f);
  EXPECT_EQ(at(r, 2, 1), 5.0f);
  THD_rdm_free(r);
  EXPECT_EQ(THD_rdm_from_column(3, v4, 5), nullptr);
  v4[1] = NAN;
  EXPECT_EQ(THD_rdm_from_column(3, v4, 4), nullptr);
}

TEST(ModelRdm, EuclidIgnoresConstantColumn) {
  float a[] = {1, 2, 4, 8}, c[] = {3, 3, 3, 3};
  const float *one[] = {a}, *two[] = {a, c};
  THD_rdm *r1 = THD_rdm_from_columns_euclid(4, 1, one), *r2 = THD_rdm_from_columns_euclid(4, 2, two);
  ASSERT_NE(r1, nullptr);
  ASSERT_NE(r2, nullptr);
  // A constant column has zero spread, so standardising it would divide zero by zero. It has to
  // drop out and leave the distances of the other column as they were.
  for (int k = 0; k < 16; k++) EXPECT_FLOAT_EQ(r1->mat[k], r2->mat[k]);
  EXPECT_FLOAT_EQ(at(r1, 0, 3), 0.0f);  // the farthest pair
  THD_rdm_free(r1);
  THD_rdm_free(r2);
}

TEST(ModelRdm, MahalanobisAgainstNumpy) {
  std::mt19937 g(9);
  const int n = 7, k = 3;
  std::vector<float> all = btest::normals(g, n * k);
  // Columns lie one after another, n values each, so this adds part of the first column to the
  // third. Without correlation the inverse covariance would hardly differ from the identity, and
  // the test would say little about it.
  for (int i = 0; i < n; i++) all[2 * n + i] += 0.8f * all[i];  // correlated columns
  const float *cols[] = {all.data(), all.data() + n, all.data() + 2 * n};
  float lam = -1;
  int rank = -1;
  THD_rdm *r = THD_rdm_from_columns_mahal(n, k, cols, &lam, &rank);
  ASSERT_NE(r, nullptr);
  // The reference standardises with the population deviation (division by n), shrinks the
  // correlation matrix towards the identity by lam, and turns distances into 1 - D / max. The
  // printed lam comes first, so the matrix entries start at want[1].
  const char *py = R"(
import sys, numpy as np
X = np.loadtxt(sys.argv[1]).reshape(3, 7).T.astype(float); n, k = X.shape
Z = (X - X.mean(0)) / X.std(0)
S = Z.T @ Z / n; I = np.eye(k)
d2 = ((S - I)**2).sum()
b2 = sum(((np.outer(z, z) - S)**2).sum() for z in Z) / n**2
lam = min(1.0, max(0.0, min(b2, d2) / d2))
Ss = (1 - lam) * S + lam * I
Q = np.linalg.inv(Ss)
D = np.array([[np.sqrt(max((Z[i]-Z[j]) @ Q @ (Z[i]-Z[j]), 0)) for j in range(n)] for i in range(n)])
M = 1 - D / D.max()
print(lam, ' '.join('%.9g' % x for x in M.ravel()))
)";
  std::vector<double> want = btest::run_python(py, btest::join(all));
  ASSERT_EQ(want.size(), 1u + n * n);
  EXPECT_NEAR(lam, want[0], 1e-5);
  EXPECT_EQ(rank, 3);
  for (int q = 0; q < n * n; q++) EXPECT_NEAR(r->mat[q], want[1 + q], 1e-4) << q;
  THD_rdm_free(r);

  // Two identical columns: singular before shrinkage, rank 1.
  const float *same[] = {all.data(), all.data()};
  r = THD_rdm_from_columns_mahal(n, 2, same, &lam, &rank);
  ASSERT_NE(r, nullptr);
  // The correlation matrix of two equal columns is all ones and has no inverse, so some shrinkage
  // is needed here. The reported rank is that of the matrix before it.
  EXPECT_GT(lam, 0.0f);
  EXPECT_EQ(rank, 1);
  THD_rdm_free(r);
  float cst[] = {1, 1, 1, 1, 1, 1, 1};
  const float *withc[] = {all.data(), cst};
  // Unlike the Euclidean model, this one refuses a constant column outright instead of dropping
  // it. The next call shows that two items are refused as well.
  EXPECT_EQ(THD_rdm_from_columns_mahal(n, 2, withc, nullptr, nullptr), nullptr);
  EXPECT_EQ(THD_rdm_from_columns_mahal(2, 2, same, nullptr, nullptr), nullptr);
}

TEST(Crossnobis, TwoRunsIsDotOfDifferences) {
  std::mt19937 g(4);
  const int K = 3, V = 5;
  std::vector<float> r0 = btest::normals(g, K * V), r1 = btest::normals(g, K * V);
  const float *runs[] = {r0.data(), r1.data()};
  THD_rdm *r = THD_rdm_crossnobis(K, 2, V, runs);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->is_dist, 1);
  for (int i = 0; i < K; i++)
    for (int j = i + 1; j < K; j++) {
      // Each factor comes from a different run, so independent noise does not add up as it would
      // in a squared difference. The sum may be negative and is expected as it is, without
      // clipping, divided by the V features.
      double dot = 0;
      for (int v = 0; v < V; v++)
        dot += (double)(r0[i * V + v] - r0[j * V + v]) * (r1[i * V + v] - r1[j * V + v]);
      EXPECT_NEAR(at(r, i, j), dot / V, 1e-5);
      EXPECT_EQ(at(r, i, j), at(r, j, i));
    }
  THD_rdm_free(r);

  // Mapped: a third run lacking condition 2 is skipped for pairs with 2.
  std::vector<float> r2 = btest::normals(g, K * V);
  const float *runs3[] = {r0.data(), r1.data(), r2.data()};
  int p0[] = {1, 1, 1}, p1[] = {1, 1, 1}, p2[] = {1, 1, 0};
  const int *pres[] = {p0, p1, p2};
  THD_rdm *m = THD_rdm_crossnobis_mapped(K, 3, V, runs3, pres);
  THD_rdm *two = THD_rdm_crossnobis(K, 2, V, runs);
  ASSERT_NE(m, nullptr);
  // Run 2 lacks condition 2, so pairs (0,2) and (1,2) rest on runs 0 and 1 and must equal the
  // two-run result. Pair (0,1) uses all three runs and is left out of the comparison.
  EXPECT_NEAR(at(m, 0, 2), at(two, 0, 2), 1e-6);
  EXPECT_NEAR(at(m, 1, 2), at(two, 1, 2), 1e-6);
  THD_rdm_free(m);
  THD_rdm_free(two);
  // A cross-run product needs two runs that hold both conditions. One pair short of that makes the
  // whole matrix null, and a presence of -1 does not count as present either.
  p1[2] = 0;  // pair with condition 2 now shares only one run
  EXPECT_EQ(THD_rdm_crossnobis_mapped(K, 3, V, runs3, pres), nullptr);
  p1[2] = -1;
  EXPECT_EQ(THD_rdm_crossnobis_mapped(K, 3, V, runs3, pres), nullptr);
}

TEST(NoiseNormalisation, DiagonalWeights) {
  // Mean squares 1, 4, 9, 0 over one residual row.
  float res[] = {1, 2, 3, 0}, w[4];
  THD_noise_diag_weights(4, 1, res, w);
  // The numbers fit one over the root mean square with a floor of 4, the median of the nonzero 1,
  // 4 and 9. So 1 and 0 are both raised to 4 and give 0.5, while 9 gives 1/3.
  EXPECT_FLOAT_EQ(w[0], 0.5f);
  EXPECT_FLOAT_EQ(w[1], 0.5f);
  EXPECT_FLOAT_EQ(w[2], 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(w[3], 0.5f);
  res[1] = NAN;
  THD_noise_diag_weights(4, 1, res, w);
  // A single NaN sets all the weights to 1, which leaves the data unscaled, instead of spoiling
  // one feature.
  for (float x : w) EXPECT_EQ(x, 1.0f);
}

TEST(NoiseNormalisation, WhiteningInvertsShrunkCovariance) {
  std::mt19937 g(8);
  const int V = 4, N = 30;
  std::vector<float> res = btest::normals(g, N * V), W(V * V);
  float lam = -1;
  int rank = -1;
  ASSERT_EQ(THD_noise_shrink_whiten(V, N, res.data(), W.data(), &lam, &rank), 0);
  // The reference shrinks towards the mean variance times the identity and takes the symmetric
  // inverse square root. Eigenvector signs cancel in U diag U', so the entries can be compared
  // directly.
  const char *py = R"(
import sys, numpy as np
R = np.loadtxt(sys.argv[1]).reshape(30, 4).astype(float); N, V = R.shape
S = R.T @ R / N; mu = np.trace(S) / V
d2 = ((S - mu * np.eye(V))**2).sum()
b2 = max(sum((r @ r)**2 for r in R) - N * (S**2).sum(), 0) / N**2
lam = min(1, max(0, min(b2, d2) / d2))
Ss = (1 - lam) * S + lam * mu * np.eye(V)
e, U = np.linalg.eigh(Ss)
W = U @ np.diag(e**-0.5) @ U.T
print(lam, ' '.join('%.9g' % x for x in W.ravel()))
)";
  std::vector<double> want = btest::run_python(py, btest::join(res));
  ASSERT_EQ(want.size(), 1u + V * V);
  EXPECT_NEAR(lam, want[0], 1e-5);
  EXPECT_EQ(rank, V);
  for (int q = 0; q < V * V; q++) EXPECT_NEAR(W[q], want[1 + q], 1e-4);
  // One residual row: finite output thanks to the eigenvalue floor.
  ASSERT_EQ(THD_noise_shrink_whiten(V, 1, res.data(), W.data(), &lam, &rank), 0);
  // With one row r, the sum of squares of S equals (r.r)^2, so the estimate of lam comes out at
  // about 0 and shrinkage does not help. Three of the four eigenvalues are then near zero, and
  // only the floor keeps their inverse roots finite.
  EXPECT_GE(lam, 0.0f);
  EXPECT_LE(lam, 1.0f);
  for (float x : W) EXPECT_TRUE(std::isfinite(x));
  res[3] = INFINITY;
  EXPECT_EQ(THD_noise_shrink_whiten(V, N, res.data(), W.data(), nullptr, nullptr), 1);
}

TEST(LaggedPairs, LookupsMatchDirectComputation) {
  std::mt19937 g(12);
  const int n = 4, T = 10, np = n * (n - 1) / 2;
  // The table has one row of T lags per pair, so pair p at lag L sits at p * T + L.
  std::vector<float> s = btest::normals(g, n * T), work(n * T), ss(n), table(np * T);
  for (int metric = 1; metric <= 4; metric++) {
    ASSERT_EQ(THD_rdm_lagged_pairs(n, T, s.data(), metric, nullptr, table.data(), work.data(),
                                   ss.data()),
              0);
    // Equal shifts give the unshifted RDM.
    THD_rdm *direct = THD_rdm_from_patterns(n, T, s.data(), metric);
    THD_rdm *look = THD_rdm_new(n);
    // The lookup is given no metric, so this flag is all that tells it whether the matrix holds
    // distances. It has to be set before the call.
    look->is_dist = direct->is_dist;
    int shift0[] = {2, 2, 2, 2};
    ASSERT_EQ(THD_rdm_from_lagged_pairs(look, T, table.data(), shift0), 0);
    for (int q = 0; q < n * n; q++) EXPECT_NEAR(look->mat[q], direct->mat[q], 1e-5) << metric;
    // Shifts 3 and 1 for subjects 0 and 1: lag (1 - 3) mod 10 = 8.
    int shift[] = {3, 1, 0, 7};
    THD_rdm_from_lagged_pairs(look, T, table.data(), shift);
    std::vector<float> rot(2 * T);
    for (int t = 0; t < T; t++) {
      // Builds the two shifted series directly, wrapping at T, so that the looked-up entry is
      // checked against a calculation that does not use the table.
      rot[t] = s[(t + 3) % T];
      rot[T + t] = s[T + (t + 1) % T];
    }
    THD_rdm *pair = THD_rdm_from_patterns(2, T, rot.data(), metric);
    EXPECT_NEAR(look->mat[1], pair->mat[1], 1e-5) << metric;
    EXPECT_NEAR(look->mat[1], table[0 * T + 8], 0) << metric;
    THD_rdm_free(pair);
    THD_rdm_free(direct);
    THD_rdm_free(look);
  }
  // Masked entries keep their old value.
  std::vector<unsigned char> mask(np * T, 1);
  // Entry 5 is pair (0,1) at lag 5. The sentinel 123 shows that a masked entry is skipped, not
  // computed and not zeroed.
  mask[5] = 0;
  table[5] = 123.0f;
  ASSERT_EQ(THD_rdm_lagged_pairs(n, T, s.data(), 1, mask.data(), table.data(), work.data(), ss.data()), 0);
  EXPECT_EQ(table[5], 123.0f);
  // A constant subject gives 0 at every lag under corr.
  for (int t = 0; t < T; t++) s[t] = 2.0f;
  THD_rdm_lagged_pairs(n, T, s.data(), 1, nullptr, table.data(), work.data(), ss.data());
  for (int L = 0; L < T; L++) EXPECT_EQ(table[L], 0.0f);
}

}  // namespace
