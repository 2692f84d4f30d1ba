// Nonnegative ridge: scipy's bounded least squares on the augmented system
// gives the same weights; negative directions are held at 0; no spread
// refuses the fit.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/nn_ridge.h"
#include "analysis/tests/numpy_oracle.h"

namespace {

// A workspace is sized by THD_nn_ridge_work_init, filled by load and solved by rsa_nn_ridge, which
// returns 1 with the weights in w.w, or 0 when it refuses. load starts column k at k * w.cap, not
// k * N: with a cap of 40 and N = 30, column 1 begins at 40. It checks no sizes, so N and the
// columns must fit the workspace.
void load(THD_nn_ridge_work &w, int N, const std::vector<float> &y, const std::vector<std::vector<float>> &cols) {
  for (int i = 0; i < N; i++) w.y[i] = y[i];
  for (size_t k = 0; k < cols.size(); k++)
    for (int i = 0; i < N; i++) w.x[k * w.cap + i] = cols[k][i];
}

TEST(NnRidge, MatchesBoundedLeastSquaresOfTheAugmentedSystem) {
  const int N = 30, K = 3;
  std::vector<float> y(N);
  std::vector<std::vector<float>> c(K, std::vector<float>(N));
  for (int i = 0; i < N; i++) {
    c[0][i] = std::sin(0.7f * i), c[1][i] = std::cos(0.3f * i) + 0.2f * i / N, c[2][i] = (float)((i * 7) % 5);
    // The third column enters with -0.5, so that its weight is pushed against the bound at 0.
    y[i] = 0.8f * c[0][i] + 0.3f * c[1][i] - 0.5f * c[2][i] + 0.1f * std::sin(2.1f * i);
  }
  const float lambda = 0.05f;
  THD_nn_ridge_work w;
  ASSERT_TRUE(THD_nn_ridge_work_init(w, K, 40));
  load(w, N, y, c);
  ASSERT_EQ(rsa_nn_ridge(N, K, &w, lambda), 1);
  std::string in = atest::join(std::vector<float>{lambda}) + atest::join(y);
  for (const auto &col : c) in += atest::join(col);
  // The K extra rows add lam * N * |w|^2 to the squared error; for lambda 0.05 and N = 30 their
  // diagonal is sqrt(1.5). Columns and targets are standardised first, with the s.d. taken over N.
  const std::vector<double> ref = atest::run_python(R"(
import sys, numpy as np
from scipy.optimize import lsq_linear
rows = [np.array(l.split(), dtype=np.float64) for l in open(sys.argv[1]) if l.strip()]
lam, y, X = rows[0][0], rows[1], np.array(rows[2:]).T
z = lambda v: (v - v.mean()) / v.std()
y = z(y); X = np.column_stack([z(X[:, k]) for k in range(X.shape[1])])
N, K = X.shape
A = np.vstack([X, np.sqrt(lam * N) * np.eye(K)])
b = np.concatenate([y, np.zeros(K)])
print(' '.join(repr(v) for v in lsq_linear(A, b, bounds=(0, np.inf), tol=1e-12).x))
)",
                                                    in);
  ASSERT_EQ(ref.size(), (size_t)K);
  for (int k = 0; k < K; k++) EXPECT_NEAR(w.w[k], ref[k], 1e-4) << k;
  EXPECT_EQ(w.w[2], 0.0f);  // the negative direction is held at the bound
}

TEST(NnRidge, RefusesWithoutSpreadOrOutsideTheWorkspace) {
  THD_nn_ridge_work w;
  ASSERT_TRUE(THD_nn_ridge_work_init(w, 2, 5));
  load(w, 5, {1, 2, 3, 4, 5}, {{2, 2, 2, 2, 2}, {1, 0, 1, 0, 1}});
  EXPECT_EQ(rsa_nn_ridge(5, 2, &w, 0.01f), 0);  // constant column
  load(w, 5, {3, 3, 3, 3, 3}, {{1, 2, 3, 4, 5}, {1, 0, 1, 0, 1}});
  EXPECT_EQ(rsa_nn_ridge(5, 2, &w, 0.01f), 0);  // constant targets
  // One row more than the 5 made room for, then one column more than the 2.
  EXPECT_EQ(rsa_nn_ridge(6, 2, &w, 0.01f), 0);
  EXPECT_EQ(rsa_nn_ridge(5, 3, &w, 0.01f), 0);
  EXPECT_EQ(rsa_nn_ridge(5, 2, nullptr, 0.01f), 0);
  EXPECT_FALSE(THD_nn_ridge_work_init(w, 0, 5));
}

}  // namespace
