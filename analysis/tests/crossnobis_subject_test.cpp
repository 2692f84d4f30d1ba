// One subject's crossnobis RDM through pattern averaging, residual
// demeaning and noise normalisation, against numpy (the Ledoit-Wolf
// whitener of the crossnobis oracle).
#include "analysis/crossnobis_subject.h"

#include <random>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/tests/numpy_fixtures.h"
#include "analysis/tests/script_oracle.h"

namespace {

// Three small random runs go as the same numbers through the C functions and through a Python
// script, and the two 4 x 4 distance matrices must agree. On the C side each run's bricks become
// patterns in THD_condition_patterns and its residuals lose their mean in THD_residuals_demean;
// patterns, counts and the stacked residuals then meet in THD_rdm_crossnobis_subject. The script
// gets the raw values as text and repeats each step itself. A second test passes input that must
// give null or leave the output untouched.
const int kK = 4, kV = 5;

// Input: K V mode mapped R, then per run nb, the brick conditions, the
// nb x V bricks, T and the T x V residuals.  Prints the K x K RDM.
const char *kOracle = R"(
import quorrel_crossnobis_oracle as q
K, V, mode, mapped, R = (int(word()) for _ in range(5))
pats, pres, resid = [], [], []
for r in range(R):
    nb = int(word())
    cond = ints(nb)
    b = floats(nb * V).reshape(nb, V)
    P, cnt = np.zeros((K, V)), np.zeros(K)
    for t, c in enumerate(cond):
        P[c] += b[t]
        cnt[c] += 1
    P[cnt > 0] /= cnt[cnt > 0][:, None]
    pats.append(P)
    pres.append(cnt > 0 if mapped else np.ones(K, bool))
    T = int(word())
    e = floats(T * V).reshape(T, V)
    resid.append(e - e.mean(axis=0))
X = np.vstack(resid)
if mode == 1:
    ms = np.mean(X ** 2, axis=0)
    pos = np.sort(ms[ms > 0])
    w = 1 / np.sqrt(np.maximum(ms, pos[len(pos) // 2]))
    pats = [p * w for p in pats]
elif mode == 2:
    W = q.ledoit_wolf_whitener(X)
    pats = [p @ W.T for p in pats]
rdm = np.zeros((K, K))
for i in range(K):
    for j in range(i + 1, K):
        dl = [pats[k][i] - pats[k][j] for k in range(R) if pres[k][i] and pres[k][j]]
        L = len(dl)
        tot = sum(dl[x] @ dl[y] for x in range(L) for y in range(L) if x != y)
        rdm[i, j] = rdm[j, i] = tot / (V * L * (L - 1))
print(*rdm.ravel())
)";

struct RunData {
  // count[c] is the number of bricks of condition c and starts as kK zeros; make_runs fills it
  // from cond, so the two agree.
  std::vector<int> cond, count = std::vector<int>(kK, 0);
  std::vector<float> raw, resid;
  int T = 0;
};

// Three runs; mapped runs repeat condition 1 and run 2 lacks condition 3.
std::vector<RunData> make_runs(std::mt19937 &g, bool mapped) {
  std::vector<RunData> runs(3);
  for (int r = 0; r < 3; r++) {
    RunData &x = runs[r];
    // Run 2 of the mapped set counts {1, 2, 1, 0}. Pairs with condition 3 therefore rest on two
    // runs (divisor V * 2 * 1 in the script), the other pairs on three (V * 3 * 2).
    x.cond = mapped ? (r == 2 ? std::vector<int>{2, 1, 0, 1} : std::vector<int>{0, 1, 1, 2, 3})
                    : std::vector<int>{0, 1, 2, 3};
    for (int c : x.cond) x.count[c]++;
    x.raw = btest::normals(g, x.cond.size() * kV);
    // The runs have 6, 7 and 8 residual rows, 21 when stacked, so the rows of a run cannot be
    // taken from another run's length.
    x.T = 6 + r;
    x.resid = btest::normals(g, (size_t)x.T * kV);
    for (float &v : x.resid) v += 0.5f;  // a mean for the demeaning to remove
  }
  return runs;
}

TEST(CrossnobisSubject, NoiseModesAgreeWithNumpy) {
  std::mt19937 g(8);
  for (int mapped = 0; mapped < 2; mapped++)
    for (int mode : {THD_NOISE_NONE, THD_NOISE_DIAG, THD_NOISE_SHRINK}) {
      SCOPED_TRACE("mapped " + std::to_string(mapped) + " mode " + std::to_string(mode));
      std::vector<RunData> runs = make_runs(g, mapped);
      std::ostringstream os;
      os << kK << ' ' << kV << ' ' << mode << ' ' << mapped << ' ' << runs.size() << '\n';
      std::vector<std::vector<float>> pat(runs.size(), std::vector<float>(kK * kV));
      std::vector<float *> pp;
      std::vector<const int *> present;
      std::vector<float> stacked;
      for (size_t r = 0; r < runs.size(); r++) {
        RunData &x = runs[r];
        // Written before THD_residuals_demean changes resid in place: the script does its own
        // demeaning and needs the values with the 0.5 still in them.
        os << x.cond.size() << ' ' << atest::join(x.cond) << btest::join(x.raw) << x.T << ' ' << btest::join(x.resid);
        THD_condition_patterns((int)x.cond.size(), kK, kV, x.raw.data(), x.cond.data(), x.count.data(),
                               pat[r].data());
        // pat and runs got their final size before this loop, so the pointers collected here stay
        // valid until the call below.
        pp.push_back(pat[r].data());
        present.push_back(x.count.data());
        THD_residuals_demean(x.T, kV, x.resid.data());
        stacked.insert(stacked.end(), x.resid.begin(), x.resid.end());
      }
      std::vector<float> weights(kV), scratch(kV), whiten(kV * kV);
      const THD_crossnobis_noise_work w = {weights.data(), scratch.data(), whiten.data()};
      // 105 stacked values over 5 columns give N = 21 rows.
      const int N = (int)stacked.size() / kV;
      THD_rdm *rdm = THD_rdm_crossnobis_subject(kK, (int)pp.size(), kV, pp.data(), mapped ? present.data() : nullptr,
                                                mode, N, stacked.data(), &w);
      ASSERT_NE(rdm, nullptr);
      const std::vector<double> want = atest::run_oracle(kOracle, os.str());
      ASSERT_EQ(want.size(), (size_t)kK * kK);
      // The bound is relative for large distances and absolute near zero, where a cross-validated
      // distance may fall or even be negative: for 3 it is 8e-4, for 0 it is 2e-4.
      for (int i = 0; i < kK * kK; i++) EXPECT_NEAR(rdm->mat[i], want[i], 2e-4 * (1 + std::abs(want[i]))) << i;
      THD_rdm_free(rdm);
    }
}

// A noise mode without residuals, an unknown mode and a brick naming a
// condition that does not exist are refused.
TEST(CrossnobisSubject, RefusesWhatItCannotNormalise) {
  std::mt19937 g(3);
  std::vector<RunData> runs = make_runs(g, false);
  std::vector<float *> pp;
  // Unmapped runs hold one brick per condition in order, so the raw kK x kV bricks can serve as
  // patterns without averaging.
  for (RunData &x : runs) pp.push_back(x.raw.data());
  std::vector<float> weights(kV), scratch(kV), whiten(kV * kV);
  const THD_crossnobis_noise_work w = {weights.data(), scratch.data(), whiten.data()};
  EXPECT_EQ(THD_rdm_crossnobis_subject(kK, 3, kV, pp.data(), nullptr, THD_NOISE_DIAG, 0, nullptr, &w), nullptr);
  EXPECT_EQ(THD_rdm_crossnobis_subject(kK, 3, kV, pp.data(), nullptr, 7, 0, nullptr, &w), nullptr);
  std::vector<float> pat(kK * kV, 9.0f);
  // Index kK is one past the last condition while the first brick is valid. All values staying at
  // 9 shows that nothing is written, not even for the valid brick.
  const int cond[2] = {0, kK}, count[kK] = {1, 0, 0, 0};
  THD_condition_patterns(2, kK, kV, runs[0].raw.data(), cond, count, pat.data());
  for (float v : pat) EXPECT_EQ(v, 9.0f);
}

}  // namespace
