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
    for (int s = 0; s < n; s++)
      for (int t = 0; t < T; t++) block.push_back(float(std::sin(0.7 * t + s) + 0.1 * ((s * 7 + t * 3) % 5)));
  }
  std::string block_text() const {
    std::ostringstream o;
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
  ASSERT_EQ(want.size(), 8u);

  isc_workspace ws;
  ASSERT_EQ(isc_workspace_init(&ws, f.n, f.T, 0), 0);
  EXPECT_EQ(ws.rank1, nullptr);
  isc_corr_work cw;
  std::vector<float> mat(size_t(f.n) * f.n);
  ASSERT_EQ(isc_corr_fill(f.n, f.T, f.block.data(), 1, mat.data(), cw), 0);
  int k = 0;
  for (int label : {1, 2}) {
    for (int kind : {1, 2}) {
      int N = -1;
      const float loo = isc_loo_label_pearson(f.n, f.T, f.block.data(), f.labels.data(), label, kind, ws.meanbuf,
                                              ws.membuf, &N);
      EXPECT_NEAR(loo, want[size_t(k + kind - 1)], 2e-6) << "loo label " << label << " summary " << kind;
      EXPECT_EQ(N, label == 1 ? 3 : 2);
      const float pw = isc_pairwise_label(f.n, mat.data(), f.labels.data(), label, kind, ws.pairbuf, &N);
      EXPECT_NEAR(pw, want[size_t(k + 2 + kind - 1)], 2e-6) << "pairwise label " << label << " summary " << kind;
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
  EXPECT_TRUE(std::isnan(isc_loo_label(f.n, 1, f.block.data(), f.labels.data(), 1, 1, 1, ws.meanbuf, ws.membuf,
                                       nullptr, nullptr, &N)));
  isc_workspace_free(&ws);
  EXPECT_EQ(ws.mat, nullptr);
}
