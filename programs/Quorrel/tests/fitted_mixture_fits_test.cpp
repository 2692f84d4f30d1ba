// One bootstrap draw of the nested mixture fit, fold by fold, against the
// numpy oracle of the fitted models (scipy's nonnegative least squares on
// the drawn subjects): a held position's folds train on no copy of its
// subject, in IS-RSA (subject pairs) and in classic RSA (subject triangles).
#include <random>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/rdm.h"
#include "analysis/tests/script_oracle.h"
#include "programs/Quorrel/fitted_mixture_fits.h"

namespace {

// Checks the cross-validated mixture fit on one fixed bootstrap draw, once for subject pairs and
// once for subject triangles. Each test simulates data as a weighted sum of two random component
// matrices plus noise, runs rsa_fit_model_cv with kDraw, and sends the same numbers as text to a
// Python oracle. The fold values must then agree position by position. The generators have fixed
// seeds, so both sides see the same data on every run.
THD_rdm *symmetric(std::mt19937 &g, int n) {
  std::normal_distribution<float> z;
  THD_rdm *r = THD_rdm_new(n);
  for (int i = 0; i < n; i++) {
    r->mat[i * n + i] = 1.0f;
    for (int j = i + 1; j < n; j++) r->mat[i * n + j] = r->mat[j * n + i] = z(g);
  }
  return r;
}

// Nine significant digits are enough to restore a float exactly, so the oracle works on the same
// values as the C++ fit and not on rounded ones.
std::string words(const float *v, size_t count) {
  std::ostringstream os;
  os.precision(9);
  for (size_t k = 0; k < count; k++) os << v[k] << ' ';
  os << '\n';
  return os.str();
}

// Subjects 1 and 4 are drawn twice and three times; 0 and 5 not at all.
const int kDraw[7] = {1, 1, 2, 4, 4, 4, 6};

// With this draw, holding position 3 (subject 4) must also keep positions 4 and 5 out of training,
// which leaves positions 0, 1, 2 and 6. A fit that left out only the held position would train on
// copies of it and miss the oracle's values.
TEST(FittedMixtureFits, OneDrawsSubjectFoldsAgreeWithNumpy) {
  const int n = 7;
  std::mt19937 g(41);
  THD_rdm *ma = symmetric(g, n), *mb = symmetric(g, n), *noise = symmetric(g, n);
  THD_rdm *neural = THD_rdm_new(n);
  for (int k = 0; k < n * n; k++) neural->mat[k] = 0.7f * ma->mat[k] + 0.5f * mb->mat[k] + 0.6f * noise->mat[k];
  const THD_rdm *models[2] = {ma, mb};
  rsa_fit fit;
  fit.comp = {0, 1};
  fit.ridge = 0.05f;
  rsa_fit_work work;
  ASSERT_TRUE(rsa_fit_work_init(work, 2, n * (n - 1) / 2, n));
  // The -9 fill marks a position the fit never wrote. The oracle's script prints -9 for NaN as
  // well (z != z holds only for NaN), so the loop below rejects -9 on the oracle's side before
  // comparing.
  std::vector<float> foldz(n, -9.0f);
  std::vector<unsigned char> ok(n, 0);
  rsa_fit_model_cv(1, n, 0, nullptr, neural, &fit, models, nullptr, nullptr, &work, nullptr, foldz.data(), ok.data(),
                   kDraw);
  std::ostringstream os;
  os << words(neural->mat, n * n) << words(ma->mat, n * n) << words(mb->mat, n * n);
  for (int s : kDraw) os << s << ' ';
  const std::vector<double> want = atest::run_oracle(R"(
import quorrel_fitted_oracle as q
n = 7
N, A, B = (floats(n * n).reshape(n, n) for _ in range(3))
src = ints(n)
print(*[-9 if z != z else z for z in q.nested(N, [A, B], list(range(n)), 0.05, src)[2]])
)", os.str());
  ASSERT_EQ(want.size(), (size_t)n);
  for (int m = 0; m < n; m++) {
    ASSERT_NE(want[m], -9) << "position " << m << " has no training dyads in the oracle";
    EXPECT_EQ(ok[m], 1) << m;
    EXPECT_NEAR(foldz[m], want[m], 2e-4) << "position " << m << " (subject " << kDraw[m] << ")";
  }
  for (THD_rdm *r : {ma, mb, noise, neural}) THD_rdm_free(r);
}

TEST(FittedMixtureFits, OneDrawsClassicFoldsAgreeWithNumpy) {
  // Six conditions give P = 15 values per triangle, so the fit's work space is sized for 7 * 15 =
  // 105 rows.
  const int S = 7, K = 6, P = K * (K - 1) / 2;
  std::mt19937 g(43);
  std::normal_distribution<float> z;
  THD_rdm *ma = symmetric(g, K), *mb = symmetric(g, K);
  std::vector<float> tri((size_t)S * P);
  for (int s = 0; s < S; s++) {
    // The weights run from 0.3 and 1.0 for subject 0 to 1.5 and 0.4 for subject 6, so which
    // subjects a fold trains on changes its fitted weights, and a wrong fold shows up in the
    // result.
    const float a = 0.3f + 0.2f * s, b = 1.0f - 0.1f * s;  // subjects weigh the components differently
    int p = 0;
    // p walks the upper triangle row by row: (0,1), (0,2) and so on to (4,5). The oracle reads the
    // rows in this order, so both sides must keep it.
    for (int i = 0; i < K; i++)
      for (int j = i + 1; j < K; j++, p++)
        tri[(size_t)s * P + p] = a * ma->mat[i * K + j] + b * mb->mat[i * K + j] + 0.5f * z(g);
  }
  const THD_rdm *models[2] = {ma, mb};
  rsa_fit fit;
  fit.comp = {0, 1};
  fit.ridge = 0.05f;
  rsa_fit_work work;
  ASSERT_TRUE(rsa_fit_work_init(work, 2, S * P, P));
  std::vector<float> foldz(S, -9.0f);
  std::vector<unsigned char> ok(S, 0);
  rsa_fit_model_cv(0, S, K, tri.data(), nullptr, &fit, models, nullptr, nullptr, &work, nullptr, foldz.data(),
                   ok.data(), kDraw);
  std::ostringstream os;
  os << words(tri.data(), tri.size()) << words(ma->mat, K * K) << words(mb->mat, K * K);
  for (int s : kDraw) os << s << ' ';
  const std::vector<double> want = atest::run_oracle(R"(
import quorrel_fitted_oracle as q
S, K = 7, 6
q.KCOND = K
tri = floats(S * K * (K - 1) // 2).reshape(S, -1)
A, B = (floats(K * K).reshape(K, K) for _ in range(2))
src = ints(S)
fz = q.classic_nested(tri, [A, B], list(range(K)), 0.05, None, src)[2]
print(*[-9 if z != z else z for z in fz[:, 0]])
)", os.str());
  ASSERT_EQ(want.size(), (size_t)S);
  for (int m = 0; m < S; m++) {
    ASSERT_NE(want[m], -9) << "position " << m;
    EXPECT_EQ(ok[m], 1) << m;
    EXPECT_NEAR(foldz[m], want[m], 2e-4) << "position " << m << " (subject " << kDraw[m] << ")";
  }
  THD_rdm_free(ma);
  THD_rdm_free(mb);
}

}  // namespace
