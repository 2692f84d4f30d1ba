/*
 * Tests the leading eigenvector and singular vector routines, then the covariance code that
 * prepares matrices for such an analysis. References come from numpy or from matrices whose answer
 * is known in closed form. An eigenvector's sign is arbitrary, so the tests compare absolute
 * values, pass a hint vector that fixes the sign, or flip the result themselves. Routines that
 * take a three-number random state get a fresh array per run where results must repeat.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "numeric/covariance.h"
#include "numeric/principal_vector.h"
#include "numeric/tests/py_oracle.h"

TEST(Ritz, DiagonalAndRandomMatrices) {
  float a[16] = {4, 0, 0, 0, 0, 3, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
  // The workspace holds 6 * n floats, here 24, as in the larger case below.
  float v[4] = {1, 1, 1, 1}, ws[24];
  unsigned short st[3] = {1, 2, 3};
  float l = symeig_top_vector(4, a, v, ws, st);
  EXPECT_NEAR(l, 4.0f, 1e-5);
  EXPECT_NEAR(std::fabs(v[0]), 1.0f, 1e-4);
  // Random symmetric 30x30 against numpy, pair variant included.
  const int n = 30;
  std::mt19937 rng(4);
  std::normal_distribution<float> g;
  std::vector<float> m(n * n);
  // Each draw is written to both triangles, which keeps the matrix exactly symmetric.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) m[i * n + j] = m[j * n + i] = g(rng);
  for (int i = 0; i < n; ++i) m[i * n + i] += 12.0f;  // positive definite, clear gap
  std::ostringstream code;
  code.precision(9);
  // eigvalsh sorts in ascending order, so e[-1] is the largest eigenvalue and e[-2] the runner-up.
  code << "a=np.array([";
  for (float x : m) code << x << ",";
  code << "]).reshape(" << n << ",-1)\ne=np.linalg.eigvalsh(a)\nprint(e[-1],e[-2])";
  auto want = py_numbers(code.str());
  ASSERT_EQ(want.size(), 2u);
  // u goes in as the starting vector and comes out as the result; all zeros gives the routine no
  // direction to start from.
  std::vector<float> u(n, 0.0f), u2(n), w(6 * n);
  unsigned short s1[3] = {7, 8, 9};
  float top = symeig_top_vector(n, m.data(), u.data(), w.data(), s1);
  EXPECT_NEAR(top, want[0], 1e-3 * want[0]);
  std::vector<float> p1(n, 1.0f);
  unsigned short s2[3] = {7, 8, 9};
  float_pair pr = symeig_top_pair(n, m.data(), p1.data(), u2.data(), w.data(), s2);
  EXPECT_NEAR(pr.a, want[0], 1e-3 * want[0]);
  EXPECT_NEAR(pr.b, want[1], 1e-3 * want[1]);
  // Same state, same result.
  std::vector<float> again(n, 0.0f);
  // A new array with the same numbers is needed because a call may advance the state it is given.
  // With equal state and equal start the match is exact.
  unsigned short s3[3] = {7, 8, 9};
  EXPECT_EQ(symeig_top_vector(n, m.data(), again.data(), w.data(), s3), top);
  EXPECT_EQ(again, u);
  // The start (1, 0) is itself an eigenvector, for eigenvalue 1, yet the answer must be 5. This
  // size also runs without workspace or state.
  float a2[4] = {1, 0, 0, 5}, v2[2] = {1, 0};
  EXPECT_EQ(symeig_top_vector(2, a2, v2, nullptr, nullptr), 5.0f);
  EXPECT_EQ(v2[1], 1.0f);
  EXPECT_EQ(symeig_top_vector(0, a2, v2, nullptr, nullptr), -666.0f);
}

TEST(PrincipalVector, SmallCasesAndHint) {
  // A single column needs no iteration: its length is 5 and u is x / 5. The hint points along -x,
  // so the sign flips and 3 / 5 becomes -0.6.
  float x[3] = {3, 0, 4}, u[3], hint[3] = {-1, 0, 0};
  EXPECT_FLOAT_EQ(principal_vector(3, 1, 0, x, u, hint, nullptr, nullptr), 5.0f);
  EXPECT_FLOAT_EQ(u[0], -0.6f);
  float z[3] = {0, 0, 0};
  EXPECT_EQ(principal_vector(3, 1, 0, z, u, nullptr, nullptr, nullptr), 0.0f);
  // With no direction in the data, u is still a unit vector, with equal components.
  EXPECT_FLOAT_EQ(u[0], std::sqrt(1.0f / 3));
  // One row of four: the value is sqrt(1 + 4 + 4 + 16) = 5 and u can be just 1 or -1. The hint
  // lends its sign, not its size.
  float s[4] = {1, 2, 2, 4}, one[1], nh[1] = {-2};
  EXPECT_FLOAT_EQ(principal_vector(1, 4, 0, s, one, nh, nullptr, nullptr), 5.0f);
  EXPECT_EQ(one[0], -1.0f);
  // Two equal columns of length 3 form a rank one matrix, so the singular value is 3 * sqrt(2) and
  // u is (1, 2, 2) / 3 up to sign.
  float two[6] = {1, 2, 2, 1, 2, 2}, uu[3];
  unsigned short st[3] = {1, 1, 1};
  EXPECT_NEAR(principal_vector(3, 2, 0, two, uu, nullptr, nullptr, st), std::sqrt(2.0f) * 3, 1e-5);
  EXPECT_NEAR(std::fabs(uu[1]), 2.0f / 3, 1e-6);
  // The data is 2 by 4, but the message speaks of 2 x 2, the square matrix on the shorter side.
  float zeros[8] = {0};
  testing::internal::CaptureStderr();
  EXPECT_EQ(principal_vector(2, 4, 0, zeros, uu, nullptr, nullptr, st), 0.0f);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("PV -- 2 x 2 matrix is all zero :("), std::string::npos);
  float mv[6] = {1, 1, 1, 3, 3, 3}, mean[3];
  EXPECT_NEAR(mean_vector(3, 2, 0, mv, mean), 4.0f / std::sqrt(3.0f), 1e-6);
  EXPECT_FLOAT_EQ(mean[0], 4.0f / 3);
  float* w1 = pv_workspace_alloc(3, 100);
  float* w2 = pv_workspace_alloc(100, 3);
  EXPECT_NE(w1, nullptr);
  free(w1);
  free(w2);
}

TEST(PrincipalVector, MatchesSvdOfTheDataMatrix) {
  std::mt19937 rng(12);
  std::normal_distribution<float> g;
  // One shape is wide and one tall, so the smaller dimension is once the vector length and once
  // the vector count.
  for (auto [n, m] : {std::pair{6, 40}, {40, 6}}) {
    std::vector<float> x(n * m);
    for (auto& v : x) v = g(rng);
    // Vector j starts at x[j * n], so this shifts the first component of each one and sets the top
    // singular value apart from the second.
    for (int j = 0; j < m; ++j) x[j * n] += 4.0f;  // a dominant direction
    std::ostringstream code;
    code.precision(9);
    code << "x=np.array([";
    for (float v : x) code << v << ",";
    code << "]).reshape(" << m << "," << n << ").T\nu,s,vt=np.linalg.svd(x)\n"
         << "print(s[0],s[1],' '.join(str(v) for v in u[:,0]*np.sign(u[0,0])))";
    auto want = py_numbers(code.str());
    // The layout is two singular values, then the n components of the first left vector with its
    // first component made positive. The hint below asks for that same sign.
    ASSERT_EQ(static_cast<int>(want.size()), 2 + n);
    // Room for 16 times the larger dimension plus the square of the smaller: 676 floats for both
    // shapes.
    std::vector<float> u(n), v(n), ws(16 * std::max(n, m) + std::min(n, m) * std::min(n, m));
    std::vector<float> hint(n, 0.0f);
    hint[0] = 1.0f;
    unsigned short st[3] = {3, 4, 5};
    float sv = principal_vector(n, m, 0, x.data(), u.data(), hint.data(), ws.data(), st);
    EXPECT_NEAR(sv, want[0], 1e-3 * want[0]);
    for (int l = 0; l < n; ++l) EXPECT_NEAR(u[l], want[2 + l], 2e-3);
    unsigned short st2[3] = {3, 4, 5};
    float_pair pp = principal_vector_pair(n, m, 0, x.data(), u.data(), v.data(), hint.data(), ws.data(), st2);
    EXPECT_NEAR(pp.a, want[0], 1e-3 * want[0]);
    EXPECT_NEAR(pp.b, want[1], 1e-3 * want[1]);
    // first_principal_vectors agrees too.
    std::vector<float> sval(2), uv(2 * n);
    EXPECT_EQ(first_principal_vectors(n, m, x.data(), 2, sval.data(), uv.data()), 2);
    EXPECT_NEAR(sval[0], want[0], 1e-4 * want[0]);
    EXPECT_NEAR(sval[1], want[1], 1e-4 * want[1]);
    // This routine takes no hint, so the sign is matched here.
    float sgn = uv[0] < 0 ? -1.0f : 1.0f;
    for (int l = 0; l < n; ++l) EXPECT_NEAR(sgn * uv[l], want[2 + l], 1e-4);
  }
  float dummy[4] = {1, 2, 3, 4}, sv[4];
  EXPECT_EQ(first_principal_vectors(2, 2, dummy, 0, sv, nullptr), -33333);
  // Five vectors are requested, but a 2 by 2 matrix yields two, and the return value is the number
  // delivered.
  EXPECT_EQ(first_principal_vectors(2, 2, dummy, 5, sv, nullptr), 2);
  EXPECT_EQ(first_principal_vectors(0, 2, dummy, 1, sv, nullptr), -666);
}

TEST(Covariance, NormsMasksAndDiagonalReport) {
  float d[6] = {1, 2, 3, 2, 4, 7};  // two vectors of three samples
  double cov[4];
  double tr = compute_covariance(d, cov, nullptr, 3, 2, 0, 1, 1);
  // The means are 2 and 13/3 and the divisor is n - 1 = 2, giving 2 / 2, 5 / 2 and (38 / 3) / 2.
  // The return value is the trace.
  EXPECT_NEAR(cov[0], 1.0, 1e-12);
  EXPECT_NEAR(cov[1], 2.5, 1e-12);
  EXPECT_NEAR(cov[3], 19.0 / 3, 1e-6);
  EXPECT_NEAR(tr, cov[0] + cov[3], 1e-12);
  // A mask selects samples and the divisor counts only those.
  float e[8] = {1, 100, 3, 5, 2, -50, 6, 10};
  // The selected 1, 3, 5 have squared deviations summing to 8, divided by 3 - 1; counting the
  // masked sample would divide by 3.
  const char mask[4] = {1, 0, 1, 1};
  compute_covariance(e, cov, mask, 4, 2, 0, 1, 1);
  EXPECT_NEAR(cov[0], 4.0, 1e-6);  // var of 1,3,5
  EXPECT_EQ(e[1], 100.0f);         // unselected sample kept
  testing::internal::CaptureStderr();
  // The first vector is constant, so its variance is 0 and triggers both messages.
  float c[4] = {2, 2, 1, 3};
  compute_covariance(c, cov, nullptr, 2, 2, 0, 1, 1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("*** covariance diagonal (1,1) = 0"), std::string::npos);
  EXPECT_NE(err.find("*** Warning 1 zero or negative covariance on diagonals!"), std::string::npos);
  testing::internal::CaptureStderr();
  EXPECT_EQ(compute_covariance(c, cov, nullptr, 2, 2, 5, 1, 1), -1.0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("*** norm value of 5 is not acceptable."), std::string::npos);
  // Points on the line x = y = z.
  float xyz[15];
  // Coordinates are stored as five x, then five y, then five z.
  for (int k = 0; k < 5; ++k) xyz[k] = xyz[5 + k] = xyz[10 + k] = float(k);
  double axes[9], ev[3];
  pca_xyz_3d(xyz, 5, 1, axes, ev);
  // Each coordinate has variance 10 / 4 = 2.5, and all 7.5 of the total lies along the line,
  // leaving 0 for the next axis.
  EXPECT_NEAR(ev[0], 3 * 2.5, 1e-6);
  EXPECT_NEAR(ev[1], 0, 1e-6);
  // The first axis is read down column 0 of the 3 by 3 result, and its sign is free.
  for (int r = 0; r < 3; ++r) EXPECT_NEAR(std::fabs(axes[3 * r]), 1 / std::sqrt(3.0), 1e-6);
}
