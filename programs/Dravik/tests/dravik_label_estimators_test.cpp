/*
 * Checks the ISC estimators that pick their subjects by label, first against numpy and then
 * against the group routine that takes index lists. A small deterministic block feeds every test,
 * and each test initialises an isc_workspace, lends its buffers to the calls and frees it at the
 * end. Pairwise forms read a correlation matrix that must be filled beforehand, while
 * leave-one-out forms read the series themselves. Inputs with too few subjects or points must
 * yield NaN together with a count of 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "programs/Dravik/dravik_estimators.h"
#include "tests/support/oracle.h"

namespace {

// Six subjects of 12 points; labels 1 and 2 interleaved, one subject 3.
struct Fixture {
  static constexpr int n = 6, T = 12;
  std::vector<float> block;
  std::vector<int> labels{1, 2, 1, 2, 1, 3};
  Fixture() {
    // Values are laid out subject by subject, so series s starts at s * T. The modulo term adds a
    // small uneven part to the sines: s = 1, t = 2 gives 13 % 5 = 3, hence 0.3.
    for (int s = 0; s < n; s++)
      for (int t = 0; t < T; t++) block.push_back(float(std::sin(0.7 * t + s) + 0.1 * ((s * 7 + t * 3) % 5)));
  }
  std::string block_text() const {
    std::ostringstream o;
    // Nine significant digits bring every float back unchanged when numpy parses the text as
    // float32.
    o.precision(9);
    for (float v : block) o << v << ' ';
    return o.str();
  }
};

}  // namespace

TEST(DravikLabelForms, LeaveOneOutAndPairwiseMatchNumpyOnTheLabelledSubjects) {
  Fixture f;
  // numpy: per labelled subject the Pearson with the mean of the others;
  // pairwise from the subject correlation matrix; median and Fisher mean.
  const std::string code = R"(
import sys, numpy as np
x = np.array(sys.argv[1].split(), dtype=np.float32).reshape(6, 12).astype(np.float64)
lab = np.array([1, 2, 1, 2, 1, 3])
c = np.corrcoef(x)
for L in (1, 2):
    m = np.where(lab == L)[0]
    loo = [np.corrcoef(x[i], x[[k for k in m if k != i]].mean(0))[0, 1] for i in m]
    pw = [c[i, j] for a, i in enumerate(m) for j in m[a + 1:]]
    for v in (loo, pw):
        print(np.median(v), np.tanh(np.mean(np.arctanh(v))))
)";
  const auto r = ornu_test::run_python(code, {f.block_text()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<double> want = ornu_test::parse_numbers(r.out);
  // Two labels, two estimators and two summaries make eight numbers, in the order the script
  // prints them.
  ASSERT_EQ(want.size(), 8u);

  isc_workspace ws;
  ASSERT_EQ(isc_workspace_init(&ws, f.n, f.T, 0), 0);
  // Initialised with a last argument of 0, the workspace has no rank buffers; the Pearson calls
  // below do without them.
  EXPECT_EQ(ws.rank1, nullptr);
  std::vector<float> mat(size_t(f.n) * f.n);
  ASSERT_EQ(isc_corr_fill(f.n, f.T, f.block.data(), 1, mat.data()), 0);
  int k = 0;
  for (int label : {1, 2}) {
    for (int kind : {1, 2}) {
      int N = -1;
      const float loo = isc_loo_label_pearson(f.n, f.T, f.block.data(), f.labels.data(), label, kind, ws.meanbuf,
                                              ws.membuf, &N);
      // Each label owns four numbers: leave-one-out median and Fisher mean, then the pairwise two.
      // For label 2, k is 4, so its pairwise Fisher mean is want[4 + 2 + 1] = want[7].
      EXPECT_NEAR(loo, want[size_t(k + kind - 1)], 2e-6) << "loo label " << label << " summary " << kind;
      EXPECT_EQ(N, label == 1 ? 3 : 2);
      const float pw = isc_pairwise_label(f.n, mat.data(), f.labels.data(), label, kind, ws.pairbuf, &N);
      EXPECT_NEAR(pw, want[size_t(k + 2 + kind - 1)], 2e-6) << "pairwise label " << label << " summary " << kind;
      // The pairwise count is of pairs, not subjects: three subjects form 3 pairs, two form 1.
      EXPECT_EQ(N, label == 1 ? 3 : 1);
    }
    k += 4;
  }
  isc_workspace_free(&ws);
}

TEST(DravikLabelForms, TooFewLabelledSubjectsOrMissingArraysGiveNaNAndNoCount) {
  Fixture f;
  isc_workspace ws;
  ASSERT_EQ(isc_workspace_init(&ws, f.n, f.T, 1), 0);
  ASSERT_NE(ws.rank2, nullptr);
  std::vector<float> mat(size_t(f.n) * f.n, 0.5f);
  int N = 7;
  // Label 3 has one subject, label 9 none.
  for (int label : {3, 9}) {
    // N is set to 7 before the call so that a 0 afterwards proves the call wrote it.
    N = 7;
    EXPECT_TRUE(std::isnan(isc_loo_label(f.n, f.T, f.block.data(), f.labels.data(), label, 1, 2, ws.meanbuf,
                                         ws.membuf, ws.rank1, ws.rank2, &N)));
    EXPECT_EQ(N, 0);
    N = 7;
    EXPECT_TRUE(std::isnan(isc_pairwise_label(f.n, mat.data(), f.labels.data(), label, 1, ws.pairbuf, &N)));
    EXPECT_EQ(N, 0);
  }
  N = 7;
  EXPECT_TRUE(std::isnan(isc_pairwise_label(f.n, mat.data(), nullptr, 1, 1, ws.pairbuf, &N)));
  EXPECT_EQ(N, 0);
  // A series of one point has no variance to correlate, so even label 1 with its three subjects
  // gives NaN.
  EXPECT_TRUE(std::isnan(isc_loo_label(f.n, 1, f.block.data(), f.labels.data(), 1, 1, 1, ws.meanbuf, ws.membuf,
                                       nullptr, nullptr, &N)));
  isc_workspace_free(&ws);
  EXPECT_EQ(ws.mat, nullptr);
}

// The group routine on its workspace: the label forms' values for the same
// subjects (pairwise from the workspace matrix, leave-one-out from the
// block), and NaN with N = 0 for every group at T = 2.
TEST(DravikSeriesGroups, WorkspaceGroupsMatchTheLabelFormsAndShortSeriesGiveNaN) {
  Fixture f;
  // These lists name the same subjects as labels 1 and 2, so group g corresponds to label g + 1.
  const std::vector<int> g1{0, 2, 4}, g2{1, 3};
  const int sizes[2] = {3, 2};
  const int *lists[2] = {g1.data(), g2.data()};
  for (int corr : {1, 2})
    for (int est : {1, 2}) {
      isc_workspace ws;
      ASSERT_EQ(isc_workspace_init(&ws, f.n, f.T, corr == 2), 0);
      float isc[2];
      int N[2];
      isc_series_groups(f.block.data(), f.n, f.T, corr, est, 1, 2, sizes, lists, &ws, isc, N);
      // The reference calls get their own matrix and buffers, apart from the workspace the group
      // routine used.
      std::vector<float> mat(size_t(f.n) * f.n), buf(64), mean(f.T), mem(f.n), r1(f.T), r2(f.T);
      ASSERT_EQ(isc_corr_fill(f.n, f.T, f.block.data(), corr, mat.data()), 0);
      for (int g = 0; g < 2; g++) {
        int want_n = 0;
        const float want = est == 1 ? isc_pairwise_label(f.n, mat.data(), f.labels.data(), g + 1, 1, buf.data(), &want_n)
                                    : isc_loo_label(f.n, f.T, f.block.data(), f.labels.data(), g + 1, 1, corr,
                                                    mean.data(), mem.data(), r1.data(), r2.data(), &want_n);
        // Equality is exact, with no tolerance.
        EXPECT_EQ(isc[g], want) << "corr " << corr << " estimator " << est << " group " << g;
        EXPECT_EQ(N[g], want_n);
      }
      isc_series_groups(f.block.data(), f.n, 2, corr, est, 1, 2, sizes, lists, &ws, isc, N);
      for (int g = 0; g < 2; g++) {
        EXPECT_TRUE(std::isnan(isc[g]));
        EXPECT_EQ(N[g], 0);
      }
      isc_workspace_free(&ws);
    }
}
