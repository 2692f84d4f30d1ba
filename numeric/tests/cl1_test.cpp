#include "numeric/cl1.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "numeric/tests/py_oracle.h"

TEST(L1Regression, MediansAndConstraints) {
  float ones[5] = {1, 1, 1, 1, 1};
  float* A[1] = {ones};
  float z[5] = {1, 2, 3, 4, 10}, y[1] = {0}, rez[5];
  EXPECT_FLOAT_EQ(cl1_solve_with_residuals(5, 1, z, A, y, 0, rez, 0), 11.0f);
  EXPECT_FLOAT_EQ(y[0], 3.0f);
  const float wr[5] = {-2, -1, 0, 1, 7};
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(rez[i], wr[i]);
  float zn[3] = {-1, -2, -3};
  y[0] = 0;
  EXPECT_FLOAT_EQ(cl1_solve(3, 1, zn, A, y, 0), 2.0f);
  EXPECT_FLOAT_EQ(y[0], -2.0f);
  y[0] = 1;
  EXPECT_FLOAT_EQ(cl1_solve(3, 1, zn, A, y, 1), 6.0f);
  EXPECT_FLOAT_EQ(y[0], 0.0f);
  y[0] = -1;
  EXPECT_FLOAT_EQ(cl1_solve(3, 1, zn, A, y, 1), 2.0f);
  EXPECT_FLOAT_EQ(y[0], -2.0f);
  // Residual signs: all >= 0 forces the minimum, all <= 0 the maximum.
  float r[5];
  for (float& v : r) v = 1;
  y[0] = 0;
  EXPECT_FLOAT_EQ(cl1_solve_with_residuals(5, 1, z, A, y, 0, r, 1), 15.0f);
  EXPECT_FLOAT_EQ(y[0], 1.0f);
  for (float& v : r) v = -1;
  EXPECT_FLOAT_EQ(cl1_solve_with_residuals(5, 1, z, A, y, 0, r, 1), 30.0f);
  EXPECT_FLOAT_EQ(y[0], 10.0f);
  // Infeasible: y <= 0 and z - y <= 0 with z > 0.
  float z3[3] = {1, 2, 3}, r3[3] = {-1, -1, -1}, y3[1] = {-1};
  EXPECT_EQ(cl1_solve_with_residuals(3, 1, z3, A, y3, 1, r3, 1), -1.0f);
  EXPECT_EQ(y3[0], -1.0f);
  EXPECT_EQ(r3[0], -1.0f);
}

TEST(L1Regression, LinesAndIllegalInputs) {
  float ones[4] = {1, 1, 1, 1}, ramp[4] = {0, 1, 2, 3};
  float* A[2] = {ones, ramp};
  float z[4] = {1, 3, 5, 7.5f}, y[2];
  EXPECT_FLOAT_EQ(cl1_solve(4, 2, z, A, y, 0), 0.5f);
  EXPECT_NEAR(y[0], 0.75f, 1e-6);
  EXPECT_NEAR(y[1], 2.25f, 1e-6);
  // An even count: the simplex ends on a vertex, one of the middle values.
  float z6[6] = {1, 2, 3, 4, 5, 6}, o6[6] = {1, 1, 1, 1, 1, 1}, y6[1];
  float* B[1] = {o6};
  EXPECT_FLOAT_EQ(cl1_solve(6, 1, z6, B, y6, 0), 9.0f);
  EXPECT_TRUE(y6[0] == 3.0f || y6[0] == 4.0f);
  float exact[4] = {2, 5, 8, 11};
  EXPECT_NEAR(cl1_solve(4, 2, exact, A, y, 0), 0.0f, 1e-5);
  EXPECT_NEAR(y[0], 2.0f, 1e-5);
  EXPECT_NEAR(y[1], 3.0f, 1e-5);
  // A negative free slope constrained to be >= 0.
  float down[4] = {4, 3, 2, 1};
  float yf[2] = {0, 0};
  float efree = cl1_solve(4, 2, down, A, yf, 0);
  float yc[2] = {0, 1};
  float econ = cl1_solve(4, 2, down, A, yc, 1);
  EXPECT_GE(yc[1], -1e-6f);
  EXPECT_GT(econ, efree);
  testing::internal::CaptureStderr();
  EXPECT_EQ(cl1_solve(4, 0, z, A, y, 0), -4.0f);
  float* Anull[2] = {ones, nullptr};
  EXPECT_EQ(cl1_solve(4, 2, z, Anull, y, 0), -4.0f);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("** cl1_solve ERROR: illegal inputs!"), std::string::npos);
}

TEST(L1Regression, OptimumMatchesLinearProgramFromScipy) {
  std::mt19937 rng(31);
  std::normal_distribution<float> g;
  const int n = 60, p = 3;
  std::vector<float> a0(n, 1.0f), a1(n), a2(n), z(n);
  for (int i = 0; i < n; ++i) {
    a1[i] = float(i) / n;
    a2[i] = std::sin(0.3f * i);
    z[i] = 1 + 2 * a1[i] - a2[i] + g(rng) * (i % 7 == 0 ? 5.0f : 0.3f);
  }
  float* A[3] = {a0.data(), a1.data(), a2.data()};
  float y[3];
  float E = cl1_solve(n, p, z.data(), A, y, 0);
  std::ostringstream code;
  code.precision(9);
  auto list = [&](const std::vector<float>& v) {
    code << "[";
    for (float x : v) code << x << ",";
    code << "]";
  };
  code << "from scipy.optimize import linprog\nA=np.array([";
  list(a0);
  code << ",";
  list(a1);
  code << ",";
  list(a2);
  code << "]).T\nz=np.array(";
  list(z);
  code << ")\nn,p=A.shape\nc=np.r_[np.zeros(2*p),np.ones(2*n)]\n"
       << "Aeq=np.c_[A,-A,np.eye(n),-np.eye(n)]\n"
       << "r=linprog(c,A_eq=Aeq,b_eq=z,bounds=(0,None),method='highs')\nprint(r.fun)";
  auto want = py_numbers(code.str());
  ASSERT_EQ(want.size(), 1u);
  EXPECT_NEAR(E, want[0], 1e-4 * want[0]);
}
