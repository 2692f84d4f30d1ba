// GLM permutation: set-up checks and messages, statistics against numpy,
// the Freedman-Lane and generic drivers.
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/glm_perm.h"
#include "analysis/perm_results.h"
#include "analysis/perm_sets.h"
#include "numpy_fixtures.h"

namespace {

// Owns one matrix for the length of a scope, so a test that stops at a failed ASSERT still
// releases it. A row count of 0 leaves the matrix initialised but without elements, which is how
// the tests pass "no nuisance columns" or an output still to be filled.
struct M {
  matrix m;
  M(int r, int c) {
    matrix_initialize(&m);
    // A constructor cannot use the fatal ASSERT macros, which return from the function, so a
    // refusal is recorded and the test goes on.
    if (r > 0 && !matrix_create(r, c, &m)) ADD_FAILURE() << "matrix_create(" << r << ", " << c << ") refused";
  }
  ~M() { matrix_destroy(&m); }
};

// Draws row by row from the caller's generator. Reordering the fill calls in a test, or resizing a
// matrix, changes the data of everything drawn afterwards.
void fill(matrix &m, std::mt19937 &g) {
  std::normal_distribution<double> d;
  for (int i = 0; i < m.rows; i++)
    for (int j = 0; j < m.cols; j++) m.elts[i][j] = d(g);
}

// Asks for nperm random relabelings rather than the full enumeration. The scheme is freed once the
// set is built; the set belongs to the caller.
THD_perm_set *random_set(int n, int nperm) {
  THD_perm_scheme *s = THD_perm_scheme_new(n);
  s->prefer_exact = 0;
  s->nperm = nperm;
  THD_perm_set *set = THD_perm_set_build(s);
  THD_perm_scheme_free(s);
  return set;
}

TEST(GlmPerm, SetupDefaultsAndRefusals) {
  std::mt19937 g(2);
  M X(10, 2), Z(0, 0);
  fill(X.m, g);
  THD_perm_glm *glm = THD_perm_glm_setup(nullptr, X.m, Z.m);
  ASSERT_NE(glm, nullptr);
  // With no contrast given, each of the two X columns gets its own row. Two rows make it an F
  // test, and the error dof is 10 - 2 = 8.
  EXPECT_EQ(glm->ncon, 2);
  EXPECT_EQ(glm->ftest, 1);
  EXPECT_EQ(glm->dof, 8);
  EXPECT_EQ(glm->nnuis, 0);
  THD_perm_glm_free(glm);

  // 1 + 9 columns on 10 rows would leave 10 - 10 = 0 error dof, so the set-up has to refuse.
  M X1(10, 1), Z9(10, 9);
  fill(X1.m, g);
  fill(Z9.m, g);
  // GoogleTest allows one stderr capture at a time, so each one is collected before the next
  // begins.
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_perm_glm_setup(nullptr, X1.m, Z9.m), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("permutation GLM: 10 observations cannot support 10 regressors"), std::string::npos) << err;

  M Z8(8, 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_perm_glm_setup(nullptr, X1.m, Z8.m), nullptr);
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("permutation GLM: X has 10 rows but Z has 8"), std::string::npos) << err;

  M Xd(10, 2);
  // Both columns hold 1 to 10, hence rank 1 with 2 columns.
  for (int i = 0; i < 10; i++) Xd.m.elts[i][0] = Xd.m.elts[i][1] = i + 1.0;
  testing::internal::CaptureStderr();
  // The message is what is checked here; the returned pointer may be null or not, and the free
  // below has to take either.
  THD_perm_glm *dup = THD_perm_glm_setup(nullptr, Xd.m, Z.m);
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("design has rank 1 but 2 columns"), std::string::npos) << err;
  THD_perm_glm_free(dup);

  M L(1, 3);
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_perm_glm_setup(&L.m, X.m, Z.m), nullptr);
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("contrast has 3 columns but the design has 2"), std::string::npos) << err;
  THD_perm_glm_free(nullptr);
}

TEST(GlmPerm, StatisticsAgreeWithNumpy) {
  std::mt19937 g(6);
  const int n = 12;
  M X(n, 1), Z(n, 2), L(1, 3);
  fill(X.m, g);
  fill(Z.m, g);
  // Contrast columns follow the design, X first and then Z. The numpy t uses b[0] alone, so the
  // two Z weights must be zero.
  L.m.elts[0][0] = 1;
  std::vector<double> y(n);
  std::normal_distribution<double> d;
  for (int i = 0; i < n; i++) y[i] = 0.7 * X.m.elts[i][0] + d(g);
  THD_perm_glm *glm = THD_perm_glm_setup(&L.m, X.m, Z.m);
  ASSERT_NE(glm, nullptr);
  float aux = 0;
  const float t = THD_perm_glm_stat(glm, y.data(), nullptr, &aux);
  THD_perm_glm *glmF = THD_perm_glm_setup(nullptr, Z.m, X.m);  // 2 x 3 default contrast on Z
  float auxF = 0;
  const float F = THD_perm_glm_stat(glmF, y.data(), nullptr, &auxF);
  std::string text;
  for (int i = 0; i < n; i++) {
    char buf[200];
    // 17 significant digits carry a double through text unchanged. The script picks columns by
    // position, so the order y, X, Z0, Z1 must stay.
    snprintf(buf, sizeof buf, "%.17g %.17g %.17g %.17g\n", y[i], X.m.elts[i][0], Z.m.elts[i][0], Z.m.elts[i][1]);
    text += buf;
  }
  // The residual variance divides by 12 - 3 = 9, and F also by its 2 contrast rows. M2 reorders
  // the columns to Z0, Z1, X, matching the second model, where Z is tested and X is the nuisance.
  const char *py = R"(
import sys, numpy as np
d = np.loadtxt(sys.argv[1]); y = d[:, 0]; M = d[:, 1:]; n = len(y)
b, rss, rk, sv = np.linalg.lstsq(M, y, rcond=None)
s2 = np.sum((y - M @ b)**2) / (n - 3)
XtXi = np.linalg.inv(M.T @ M)
t = b[0] / np.sqrt(s2 * XtXi[0, 0])
M2 = d[:, [2, 3, 1]]; b2 = np.linalg.lstsq(M2, y, rcond=None)[0]
s22 = np.sum((y - M2 @ b2)**2) / (n - 3)
L = np.array([[1, 0, 0], [0, 1, 0]]); c = L @ b2
V = L @ np.linalg.inv(M2.T @ M2) @ L.T
F = c @ np.linalg.solve(V, c) / (2 * s22)
print(t, b[0], F)
)";
  std::vector<double> want = btest::run_python(py, text);
  ASSERT_EQ(want.size(), 3u);
  EXPECT_NEAR(t, want[0], 1e-4 * std::fabs(want[0]));
  EXPECT_NEAR(aux, want[1], 1e-5);
  EXPECT_NEAR(F, want[2], 1e-4 * want[2]);
  THD_perm_glm_free(glm);
  THD_perm_glm_free(glmF);
}

float mean_stat(const float *y, int n, float *aux, void *) {
  float s = 0;
  for (int i = 0; i < n; i++) s += y[i];
  if (aux) *aux = 1.0f;
  return s / n;
}

void count_progress(int, int, void *u) { ++*static_cast<int *>(u); }

// NaN for the observed data of test 1, plain means otherwise.
float nan_stat(const float *y, int n, float *aux, void *) {
  // The 42 planted in rows[0][1] identifies test 1. A relabeled column can start with 42 too, so
  // aux must also be present; calls without it get the plain mean.
  if (aux != nullptr && y[0] == 42.0f) return NAN;
  return mean_stat(y, n, nullptr, nullptr);
}

TEST(GlmPerm, DriversFindPlantedEffect) {
  std::mt19937 g(10);
  const int n = 14, ntest = 6, nperm = 300;
  M X(n, 1), Z(0, 0);
  fill(X.m, g);
  std::normal_distribution<float> d;
  std::vector<std::vector<float>> rows(n, std::vector<float>(ntest));
  std::vector<float *> data(n);
  for (int i = 0; i < n; i++) {
    for (int t = 0; t < ntest; t++) rows[i][t] = d(g) + (t == 0 ? 3.0f * (float)X.m.elts[i][0] : 0.0f);
    // data points into rows, so data[i][t] is observation i of test t, and a later change to rows
    // reaches the drivers.
    data[i] = rows[i].data();
  }
  THD_perm_glm *glm = THD_perm_glm_setup(nullptr, X.m, Z.m);
  THD_perm_set *set = random_set(n, nperm);
  unsigned char mask[ntest] = {1, 1, 1, 1, 1, 0};
  int calls = 0;
  THD_perm_result *r = THD_permute_freedman_lane(data.data(), n, ntest, mask, glm, set, 0,
                                                 count_progress, &calls);
  ASSERT_NE(r, nullptr);
  // The masked test is counted as well: 6 calls, not 5.
  EXPECT_EQ(calls, ntest);
  EXPECT_EQ(r->dof, n - 1);
  EXPECT_LT(r->p_fwe[0], 0.05f);
  EXPECT_GE(r->exceed[0], 1);  // row 0 is the identity
  // The identity row always reaches the observed value, so p cannot fall below 1/300.
  for (int t = 1; t < 5; t++) EXPECT_GE(r->p_unc[t], 1.0f / nperm);
  EXPECT_EQ(r->p_unc[5], 1.0f);
  EXPECT_EQ(r->z_unc[5], 0.0f);
  THD_perm_result_free(r);

  r = THD_permute_generic(data.data(), n, ntest, nullptr, set, mean_stat, nullptr, 0, nullptr, nullptr);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->dof, -1);
  for (int t = 0; t < ntest; t++) {
    EXPECT_GE(r->exceed[t], 1);
    EXPECT_EQ(r->aux[t], 1.0f);
  }
  THD_perm_result_free(r);

  rows[0][1] = 42.0f;
  r = THD_permute_generic(data.data(), n, ntest, nullptr, set, nan_stat, nullptr, 0, nullptr, nullptr);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->p_unc[1], 1.0f);  // a NaN statistic is never extreme
  EXPECT_EQ(r->p_fwe[1], 1.0f);
  EXPECT_EQ(r->z_unc[1], 0.0f);
  THD_perm_result_free(r);

  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_permute_generic(data.data(), n - 1, ntest, nullptr, set, mean_stat, nullptr, 0, nullptr, nullptr), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("permutation: 13 observations, but the relabeling set has 14"), std::string::npos);
  THD_perm_set_free(set);
  THD_perm_glm_free(glm);
}

TEST(GlmPerm, FreedmanLaneNullAgreesWithNumpy) {
  std::mt19937 g(21);
  const int n = 10, nperm = 40;
  M X(n, 1), Z(n, 2), L(1, 3);
  fill(X.m, g);
  fill(Z.m, g);
  L.m.elts[0][0] = 1;
  std::vector<float> y(n);
  std::normal_distribution<float> d;
  for (int i = 0; i < n; i++) y[i] = 0.5f * (float)X.m.elts[i][0] + (float)Z.m.elts[i][1] + d(g);
  std::vector<float *> data(n);
  for (int i = 0; i < n; i++) data[i] = &y[i];
  THD_perm_glm *glm = THD_perm_glm_setup(&L.m, X.m, Z.m);
  THD_perm_set *set = random_set(n, nperm);
  THD_perm_result *r = THD_permute_freedman_lane(data.data(), n, 1, nullptr, glm, set, 0, nullptr, nullptr);
  ASSERT_NE(r, nullptr);
  std::string text;
  for (int i = 0; i < n; i++) {
    char buf[200];
    snprintf(buf, sizeof buf, "%.9g %.17g %.17g %.17g\n", y[i], X.m.elts[i][0], Z.m.elts[i][0], Z.m.elts[i][1]);
    text += buf;
  }
  for (int k = 0; k < nperm; k++) {
    // Row k occupies perm[k * n] up to perm[(k + 1) * n - 1]; for k = 39 that is 390 to 399.
    std::vector<float> row(set->perm + k * n, set->perm + (k + 1) * n);
    text += btest::join(row);
  }
  // Residuals from the Z-only fit are permuted, added back to that fit, and tested under the full
  // model. e[p] puts residual p[i] at position i, which fixes the direction of a relabeling. The
  // 1e-6 slack lets the identity row count despite rounding. The literal 10s must follow n.
  const char *py = R"(
import sys, numpy as np
rows = [list(map(float, l.split())) for l in open(sys.argv[1]) if l.strip()]
d = np.array(rows[:10]); perms = np.array(rows[10:], dtype=int)
y = d[:, 0]; M = d[:, 1:]; Z = d[:, 2:]; n = 10
def t(v):
    b = np.linalg.lstsq(M, v, rcond=None)[0]; s2 = np.sum((v - M @ b)**2) / (n - 3)
    return b[0] / np.sqrt(s2 * np.linalg.inv(M.T @ M)[0, 0])
f = Z @ np.linalg.lstsq(Z, y, rcond=None)[0]; e = y - f
t0 = abs(t(y)); null = np.sort([abs(t(f + e[p])) for p in perms])
print(t(y), int(np.sum(null >= t0 - 1e-6 * t0)), ' '.join('%.9g' % v for v in null))
)";
  std::vector<double> want = btest::run_python(py, text);
  ASSERT_EQ(want.size(), 2u + nperm);
  EXPECT_NEAR(r->stat[0], want[0], 1e-4 * std::fabs(want[0]));
  EXPECT_EQ(r->exceed[0], (int)want[1]);
  // With a single test, the maximum over tests is that test's own |t|. The script sorts its
  // values, so max_null has to be in ascending order too.
  for (int k = 0; k < nperm; k++) EXPECT_NEAR(r->max_null[k], want[2 + k], 1e-3 * want[2 + k] + 1e-5);
  THD_perm_result_free(r);
  THD_perm_set_free(set);
  THD_perm_glm_free(glm);
}

TEST(GlmPerm, PartitionAndBasis) {
  std::mt19937 g(4);
  M X(10, 3), L(1, 3), Xi(0, 0), Xn(0, 0);
  fill(X.m, g);
  // The contrast picks the middle column, leaving 1 column of interest and 3 - 1 = 2 of nuisance.
  L.m.elts[0][1] = 1;
  ASSERT_EQ(THD_perm_partition_design(&Xi.m, &Xn.m, X.m, L.m), 1);
  EXPECT_EQ(Xi.m.rows, 10);
  EXPECT_EQ(Xi.m.cols, 1);
  EXPECT_EQ(Xn.m.cols, 2);
  // The nuisance basis is orthonormal.
  for (int a = 0; a < 2; a++)
    for (int b = 0; b < 2; b++) {
      double s = 0;
      for (int i = 0; i < 10; i++) s += Xn.m.elts[i][a] * Xn.m.elts[i][b];
      EXPECT_NEAR(s, a == b ? 1.0 : 0.0, 1e-9);
    }
  EXPECT_EQ(THD_perm_matrix_rank(X.m), 3);
}

}  // namespace
