// RDM record, average ranks, pattern and censored builders, vector forms.
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/rdm.h"
#include "analysis/rdm_vector.h"
#include "numpy_fixtures.h"

namespace {

// Equal values share the mean of the ranks they span: in {3, 1, 3, 2} the two 3s take places 3 and
// 4, so both get 3.5. Ranks start at 1, and a constant input of three gives 2 throughout.
TEST(RdmRank, TiesShareMeanRank) {
  struct Case {
    std::vector<float> in, want;
  } cases[] = {{{3, 1, 3, 2}, {3.5f, 1, 3.5f, 2}},
               {{7}, {1}},
               {{2, 2, 2}, {2, 2, 2}},
               {{5, 4, 3, 2, 1}, {5, 4, 3, 2, 1}}};
  for (const Case &c : cases) {
    std::vector<float> out(c.in.size());
    THD_rdm_rank((int)c.in.size(), c.in.data(), out.data());
    for (size_t i = 0; i < out.size(); i++) EXPECT_FLOAT_EQ(out[i], c.want[i]);
    // Input and output may be the same buffer; the result must equal the two-buffer one exactly.
    std::vector<float> same = c.in;  // in place
    THD_rdm_rank((int)same.size(), same.data(), same.data());
    EXPECT_EQ(same, out);
  }
  // One NaN turns the whole output to NaN, not only its own slot.
  std::vector<float> nan_in = {1, NAN, 2}, out(3);
  THD_rdm_rank(3, nan_in.data(), out.data());
  for (float v : out) EXPECT_TRUE(std::isnan(v));
}

TEST(RdmRecord, NewAndFree) {
  // A single item has no pair, so two items are the smallest record.
  EXPECT_EQ(THD_rdm_new(1), nullptr);
  THD_rdm *r = THD_rdm_new(2);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->is_dist, 0);
  for (int k = 0; k < 4; k++) EXPECT_EQ(r->mat[k], 0.0f);
  THD_rdm_free(r);
  THD_rdm_free(nullptr);
}

// Results of the four metrics are gathered in the order the script prints them: Pearson, Pearson
// on ranks, cosine, Euclidean distance. Only the last is marked as a distance.
TEST(RdmPatterns, FourMetricsAgreeWithNumpy) {
  std::mt19937 g(11);
  const int n = 6, p = 9;
  std::vector<float> pat = btest::normals(g, (size_t)n * p);
  pat[3] = pat[5];  // a tie for the rank metric
  std::vector<float> got;
  for (int metric = 1; metric <= 4; metric++) {
    THD_rdm *r = THD_rdm_from_patterns(n, p, pat.data(), metric);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->is_dist, metric == 4 ? 1 : 0);
    for (int i = 0; i < n; i++) EXPECT_EQ(r->mat[i * n + i], metric == 4 ? 0.0f : 1.0f);
    // The matrix belongs to the record, so its cells are copied out before the free.
    got.insert(got.end(), r->mat, r->mat + n * n);
    THD_rdm_free(r);
  }
  const char *py = R"(
import sys, numpy as np
from scipy.stats import rankdata
v = np.loadtxt(sys.argv[1]).reshape(6, 9).astype(float)
out = []
out.append(np.corrcoef(v))
rk = np.array([rankdata(r) for r in v]); out.append(np.corrcoef(rk))
nv = v / np.linalg.norm(v, axis=1)[:, None]; out.append(nv @ nv.T)
out.append(np.sqrt(((v[:, None, :] - v[None, :, :])**2).sum(-1)))
print(' '.join('%.9g' % x for m in out for x in m.ravel()))
)";
  std::vector<double> want = btest::run_python(py, btest::join(pat));
  ASSERT_EQ(want.size(), got.size());
  // The printed k locates a failure: k / 36 + 1 is the metric and k % 36 the cell. For example, 80
  // is metric 3, row 1, column 2.
  for (size_t k = 0; k < got.size(); k++) EXPECT_NEAR(got[k], want[k], 2e-5) << k;
}

TEST(RdmPatterns, ConstantAndBadPatterns) {
  // Item 0 constant non-zero, item 1 all zero, item 2 varying.
  std::vector<float> pat = {2, 2, 2, 0, 0, 0, 1, 2, 4};
  // One record serves all the fills below, each overwriting the last.
  THD_rdm *r = THD_rdm_new(3);
  ASSERT_EQ(THD_rdm_fill_patterns(r, 3, pat.data(), 1, nullptr, nullptr), 0);
  // Pearson with a zero-variance pattern is defined as 0, not NaN.
  EXPECT_EQ(r->mat[1], 0.0f);
  ASSERT_EQ(THD_rdm_fill_patterns(r, 3, pat.data(), 2, nullptr, nullptr), 0);
  // The ranks of a constant pattern are all 2, so they have no variance either.
  EXPECT_EQ(r->mat[2], 0.0f);
  ASSERT_EQ(THD_rdm_fill_patterns(r, 3, pat.data(), 3, nullptr, nullptr), 0);
  EXPECT_EQ(r->mat[1], 0.0f);                                       // zero pattern
  // Cosine does not centre, so a constant pattern still counts: 14 / (sqrt(12) * sqrt(21)) reduces
  // to this, about 0.882.
  EXPECT_NEAR(r->mat[2], 7.0 / std::sqrt(3.0) / std::sqrt(21.0), 1e-6);  // constant non-zero
  ASSERT_EQ(THD_rdm_fill_patterns(r, 3, pat.data(), 4, nullptr, nullptr), 0);
  // Three differences of 2 give sqrt(3 * 4).
  EXPECT_NEAR(r->mat[1], std::sqrt(12.0), 1e-6);
  // Snapshot of the distance matrix: a refused fill must leave the record as it was.
  std::vector<float> before(r->mat, r->mat + 9);
  pat[4] = INFINITY;
  EXPECT_EQ(THD_rdm_fill_patterns(r, 3, pat.data(), 1, nullptr, nullptr), 1);
  EXPECT_EQ(std::vector<float>(r->mat, r->mat + 9), before);
  EXPECT_EQ(THD_rdm_fill_patterns(r, 3, pat.data(), 5, nullptr, nullptr), 1);
  THD_rdm_free(r);
  // Patterns of one feature are refused.
  EXPECT_EQ(THD_rdm_from_patterns(3, 1, pat.data(), 1), nullptr);
}

TEST(RdmCensored, SharedPointsAndMinimum) {
  std::mt19937 g(5);
  const int n = 3, T = 8;
  std::vector<float> s = btest::normals(g, n * T);
  std::vector<unsigned char> valid(n * T, 1);
  int mn = -1;
  THD_rdm *r = THD_rdm_pairs_censored(n, T, s.data(), valid.data(), 1, &mn);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(mn, T);
  // With every point valid, the pairwise computation must reduce to the ordinary Pearson matrix.
  THD_rdm *ref = THD_rdm_from_patterns(n, T, s.data(), 1);
  for (int k = 0; k < n * n; k++) EXPECT_NEAR(r->mat[k], ref->mat[k], 1e-6);
  THD_rdm_free(r);
  THD_rdm_free(ref);
  // Subject 0 drops two points, subject 2 two others: pair (0,2) shares T - 4.
  valid[0] = valid[1] = 0;
  // Flags are stored subject by subject. Subject 0 keeps points 2 to 7 and subject 2 keeps 0 to 5,
  // so they share 2 to 5, four points; the other pairs share six.
  valid[2 * T + 6] = valid[2 * T + 7] = 0;
  s[0] = NAN;  // censored, so ignored
  r = THD_rdm_pairs_censored(n, T, s.data(), valid.data(), 2, &mn);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(mn, T - 4);
  THD_rdm_free(r);
  // A pair with only two shared points fails the call.
  std::fill(valid.begin(), valid.begin() + T, 0);
  // Subject 0 keeps only points 3 and 4, which both other subjects still have.
  valid[3] = valid[4] = 1;
  EXPECT_EQ(THD_rdm_pairs_censored(n, T, s.data(), valid.data(), 1, &mn), nullptr);
  // Failure resets the minimum to 0 rather than reporting the two shared points.
  EXPECT_EQ(mn, 0);
}

TEST(RdmVector, TriangleRoundTripAndRelabel) {
  THD_rdm *r = THD_rdm_new(2);
  r->mat[1] = r->mat[2] = 0.7f;
  r->mat[0] = r->mat[3] = 1.0f;
  float v[1];
  // The return value is the number of items, not the vector length, which is 1 here.
  EXPECT_EQ(THD_rdm_to_vector(r, v), 2);
  EXPECT_EQ(v[0], 0.7f);
  THD_rdm_from_vector(2, v, r);
  // The vector carries no diagonal, so filling from it sets the diagonal to 0, replacing the 1 set
  // above, and writes both triangles.
  EXPECT_EQ(r->mat[0], 0.0f);
  EXPECT_EQ(r->mat[2], 0.7f);
  THD_rdm_free(r);

  THD_rdm *m = THD_rdm_new(3);
  float tri[3] = {1, 2, 3};  // (0,1) (0,2) (1,2)
  THD_rdm_from_vector(3, tri, m);
  int map[3] = {2, 0, 1};
  float out[3];
  // Output pair (i, j) reads cell (map[i], map[j]), so (0,1) reads (2,0). That lies below the
  // diagonal, so the matrix must be symmetric.
  THD_rdm_to_vector_perm(m, map, out);
  EXPECT_EQ(out[0], 2.0f);  // (2,0)
  EXPECT_EQ(out[1], 3.0f);  // (2,1)
  EXPECT_EQ(out[2], 1.0f);  // (0,1)
  THD_rdm_free(m);
}

TEST(RdmVector, SecondMomentAndCosine) {
  float d = 2.0f, G[4];
  // Flag 1 subtracts the triangle's mean first; a lone pair becomes 2 - 2 = 0.
  THD_rdm_to_second_moment(2, &d, 1, G);
  for (float x : G) EXPECT_EQ(x, 0.0f);
  // Without that step, the row, column and grand means are all 1: the diagonal gives -0.5 * (0 - 1
  // - 1 + 1) = 0.5 and the rest -0.5 * (2 - 1 - 1 + 1) = -0.5.
  THD_rdm_to_second_moment(2, &d, 0, G);
  EXPECT_FLOAT_EQ(G[0], 0.5f);
  EXPECT_FLOAT_EQ(G[1], -0.5f);
  EXPECT_FLOAT_EQ(G[2], -0.5f);
  EXPECT_FLOAT_EQ(G[3], 0.5f);
  float X[4] = {1, 2, 3, 4}, Y[4] = {-1, -2, -3, -4}, Z[4] = {0, 0, 0, 0};
  EXPECT_FLOAT_EQ(THD_matrix_cosine(2, X, X), 1.0f);
  EXPECT_FLOAT_EQ(THD_matrix_cosine(2, X, Y), -1.0f);
  // A zero matrix has no direction; the cosine is 0 instead of 0 / 0.
  EXPECT_EQ(THD_matrix_cosine(2, X, Z), 0.0f);
  // The zero rule must not hide a NaN, which has to reach the result.
  Z[2] = NAN;
  EXPECT_TRUE(std::isnan(THD_matrix_cosine(2, X, Z)));

  // Double centring against numpy on a random 5-item triangle.
  std::mt19937 g(3);
  std::vector<float> tri = btest::normals(g, 10), out(25);
  THD_rdm_to_second_moment(5, tri.data(), 1, out.data());
  const char *py = R"(
import sys, numpy as np
t = np.loadtxt(sys.argv[1]); m = 5
A = np.zeros((m, m)); iu = np.triu_indices(m, 1)
A[iu] = t - t.mean(); A = A + A.T
H = np.eye(m) - 1.0 / m
print(' '.join('%.9g' % x for x in (-0.5 * H @ A @ H).ravel()))
)";
  std::vector<double> want = btest::run_python(py, btest::join(tri));
  ASSERT_EQ(want.size(), 25u);
  for (int k = 0; k < 25; k++) EXPECT_NEAR(out[k], want[k], 1e-5);
}

}  // namespace
