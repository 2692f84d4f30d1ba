// Bootstrap interval of leave-one-subject-out accuracies against the numpy
// prediction oracle: neighbour predictions of one and of two measures, held
// fixed while the evaluated subjects are resampled.
#include "analysis/loso_interval.h"

#include <random>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/loso.h"
#include "analysis/tests/numpy_fixtures.h"
#include "analysis/tests/script_oracle.h"

namespace {

// Prints lo, hi for the first measure alone, then for both measures, with
// predictions rebuilt from the similarity matrix.
const char *kOracle = R"(
import quorrel_loso_oracle as q
n, B, ci = int(word()), int(word()), float(word())
tab = ints(n * B).reshape(B, n)
C = floats(n * n).reshape(n, n)
ys = [floats(n), floats(n)]
W = q.neighbour_weights(C)
preds = [q.predict_neighbour(W, y) for y in ys]
alpha = 1 - ci / 100.0
for k in (1, 2):
    vals = sorted(np.mean([q.compare("spearman", p[idx], y[idx]) for p, y in zip(preds[:k], ys[:k])])
                  for idx in tab if len(set(idx)) >= 3)
    print(q.quantile(vals, alpha / 2), q.quantile(vals, 1 - alpha / 2))
)";

TEST(LosoInterval, AgreesWithNumpyPredictions) {
  const int n = 9, B = 200;
  std::mt19937 g(5);
  THD_rdm *sim = btest::random_rdm(g, n);
  std::vector<float> y1 = btest::normals(g, n), y2 = btest::normals(g, n);
  THD_boot_set *bs = THD_boot_set_build(n, B, 17);
  THD_rdm_work *w = THD_rdm_work_new(n, 1);
  ASSERT_NE(bs, nullptr);
  ASSERT_NE(w, nullptr);
  const double alpha = 1.0 - 90.0 / 100.0;
  const float *cols[2] = {y1.data(), y2.data()};
  std::vector<float> preds(2 * n), got;
  THD_rdm_loo_neighbor(sim, y1.data(), 1, nullptr, w, nullptr, preds.data());
  float lo = 0, hi = 0;
  EXPECT_EQ(THD_rdm_loo_boot_interval(n, 1, preds.data(), cols, 1, bs, alpha, w, &lo, &hi), 0);
  got.push_back(lo), got.push_back(hi);
  THD_rdm_loo_profile(sim, 2, cols, 1, nullptr, w, nullptr, preds.data());
  EXPECT_EQ(THD_rdm_loo_boot_interval(n, 2, preds.data(), cols, 1, bs, alpha, w, &lo, &hi), 0);
  got.push_back(lo), got.push_back(hi);

  std::ostringstream os;
  os << n << ' ' << B << " 90\n";
  for (int i = 0; i < n * B; i++) os << bs->index[i] << ' ';
  os << '\n' << btest::join(std::vector<float>(sim->mat, sim->mat + n * n)) << btest::join(y1) << btest::join(y2);
  const std::vector<double> want = atest::run_oracle(kOracle, os.str());
  ASSERT_EQ(want.size(), got.size());
  for (size_t i = 0; i < got.size(); i++) EXPECT_NEAR(got[i], want[i], 5e-5) << "bound " << i;
  EXPECT_LT(got[0], got[1]);

  // No draw with three distinct subjects: both bounds 0.  An index outside
  // the subjects is refused.
  for (int i = 0; i < n * B; i++) bs->index[i] = i % 2;
  lo = hi = 7;
  EXPECT_EQ(THD_rdm_loo_boot_interval(n, 1, preds.data(), cols, 1, bs, alpha, w, &lo, &hi), 0);
  EXPECT_EQ(lo, 0.0f);
  EXPECT_EQ(hi, 0.0f);
  bs->index[3] = n;
  lo = hi = 7;
  EXPECT_EQ(THD_rdm_loo_boot_interval(n, 1, preds.data(), cols, 1, bs, alpha, w, &lo, &hi), 1);
  EXPECT_EQ(lo, 0.0f);
  EXPECT_EQ(hi, 0.0f);
  THD_boot_set_free(bs);
  THD_rdm_work_free(w);
  THD_rdm_free(sim);
}

}  // namespace
