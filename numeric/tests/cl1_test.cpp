/*
 * Checks least-absolute-deviation fitting at three levels: small cases with answers worked out by
 * hand, rejected arguments, and random problems solved again as linear programs by scipy. The
 * random test writes one Python script while it runs its own solves, then executes the script once
 * and compares the two lists by position. Each problem must therefore add exactly one call to the
 * script and one entry to the result list, in the same order.
 */
#include "numeric/cl1.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "numeric/tests/py_oracle.h"

namespace {

// One fit through cl1_solve_with_residuals (or cl1_solve when no residual
// codes are given), with the expected result, coefficients and residuals.
struct L1Case {
  // The coefficient and residual arrays serve both ways: they carry sign codes into the solver and
  // results out. cony and conr say whether those codes count. A want_e of -1 stands for a problem
  // without a solution.
  const char* what;
  std::vector<float> z;
  std::vector<std::vector<float>> refs;
  std::vector<float> y_in;
  int cony;
  std::vector<float> rez_in;  // empty: cl1_solve
  int conr;
  float want_e;
  std::vector<float> want_y;    // empty: not checked
  std::vector<float> want_rez;  // empty: not checked
};

std::vector<float> ones(int n) { return std::vector<float>(n, 1.0f); }

}  // namespace

TEST(L1Regression, EdgeCases) {
  const std::vector<float> ramp4 = {0, 1, 2, 3};
  // With a column of ones the fit is a single level. Residuals >= 0 force it down to the smallest
  // value 1, so E = 0+1+2+3+9 = 15; residuals <= 0 force it up to 10, so E = 9+8+7+6+0 = 30. The
  // infeasible case needs a level of at least 3 and at most 0, and its codes are expected back
  // unchanged. For the line, the residuals 0.25, 0, -0.25, 0 sum to 0.5.
  const std::vector<L1Case> cases = {
      {"exact combination", {2, 5, 8, 11}, {ones(4), ramp4}, {0, 0}, 0, {}, 0, 0, {2, 3}, {}},
      {"median", {1, 2, 3, 4, 10}, {ones(5)}, {0}, 0, {0, 0, 0, 0, 0}, 0, 11, {3}, {-2, -1, 0, 1, 7}},
      {"negative data, free", {-1, -2, -3}, {ones(3)}, {0}, 0, {}, 0, 2, {-2}, {}},
      {"codes ignored without cony", {-1, -2, -3}, {ones(3)}, {1}, 0, {}, 0, 2, {-2}, {}},
      {"coefficient >= 0", {-1, -2, -3}, {ones(3)}, {1}, 1, {}, 0, 6, {0}, {}},
      {"coefficient <= 0", {-1, -2, -3}, {ones(3)}, {-1}, 1, {}, 0, 2, {-2}, {}},
      {"residuals >= 0", {1, 2, 3, 4, 10}, {ones(5)}, {0}, 0, {1, 1, 1, 1, 1}, 1, 15, {1}, {0, 1, 2, 3, 9}},
      {"residuals <= 0", {1, 2, 3, 4, 10}, {ones(5)}, {0}, 0, {-1, -1, -1, -1, -1}, 1, 30, {10}, {}},
      {"infeasible", {1, 2, 3}, {ones(3)}, {-1}, 1, {-1, -1, -1}, 1, -1, {-1}, {-1, -1, -1}},
      {"line", {1, 3, 5, 7.5f}, {ones(4), ramp4}, {0, 0}, 0, {}, 0, 0.5f, {0.75f, 2.25f}, {}},
      // The free slope is -1; held at >= 0 it stops at 0 and E rises from 0.
      {"slope held >= 0", {4, 3, 2, 1}, {ones(4), ramp4}, {0, 1}, 1, {}, 0, 4, {}, {}},
  };
  for (const L1Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int n = static_cast<int>(c.z.size()), p = static_cast<int>(c.refs.size());
    std::vector<float*> A;
    // The solver takes non-const column pointers, so each case works on its own copy of the
    // references.
    std::vector<std::vector<float>> refs = c.refs;
    for (auto& r : refs) A.push_back(r.data());
    // Copies again, since the solver replaces the codes with its results.
    std::vector<float> y = c.y_in, rez = c.rez_in;
    const float e = c.rez_in.empty() ? cl1_solve(n, p, c.z.data(), A.data(), y.data(), c.cony)
                                     : cl1_solve_with_residuals(n, p, c.z.data(), A.data(), y.data(), c.cony,
                                                                rez.data(), c.conr);
    EXPECT_NEAR(e, c.want_e, 1e-5f);
    for (size_t j = 0; j < c.want_y.size(); ++j) EXPECT_NEAR(y[j], c.want_y[j], 1e-5f);
    for (size_t i = 0; i < c.want_rez.size(); ++i) EXPECT_NEAR(rez[i], c.want_rez[i], 1e-5f);
    if (std::string(c.what) == "slope held >= 0") {
      EXPECT_GE(y[1], 0.0f);
    }
  }
  // An even count: the simplex ends on a vertex, one of the middle values.
  std::vector<float> z6 = {1, 2, 3, 4, 5, 6}, o6 = ones(6);
  float* B[1] = {o6.data()};
  float y6[1] = {0};
  // Any level from 3 to 4 gives the same E; at 3 it is 2+1+0+1+2+3 = 9.
  EXPECT_FLOAT_EQ(cl1_solve(6, 1, z6.data(), B, y6, 0), 9.0f);
  EXPECT_TRUE(y6[0] == 3.0f || y6[0] == 4.0f);
}

TEST(L1Regression, IllegalInputs) {
  float o4[4] = {1, 1, 1, 1}, z[4] = {1, 2, 3, 4}, y[2] = {7, 8}, rez[4];
  // The null second column is an error only when p is 2, so the calls with p = 1 fail for another
  // reason.
  float* A[2] = {o4, nullptr};
  testing::internal::CaptureStderr();
  EXPECT_EQ(cl1_solve(4, 0, z, nullptr, y, 0), -4.0f);
  EXPECT_EQ(cl1_solve(4, 2, z, A, y, 0), -4.0f);
  EXPECT_EQ(cl1_solve(0, 1, z, A, y, 0), -4.0f);
  EXPECT_EQ(cl1_solve_with_residuals(4, 1, z, A, y, 0, nullptr, 0), -4.0f);
  EXPECT_EQ(cl1_solve_with_residuals(4, 1, nullptr, A, y, 0, rez, 0), -4.0f);
  const std::string err = testing::internal::GetCapturedStderr();
  size_t count = 0;
  for (size_t at = err.find("** cl1_solve ERROR: illegal inputs!\n"); at != std::string::npos;
       at = err.find("** cl1_solve ERROR: illegal inputs!\n", at + 1))
    ++count;
  // One message for each of the five calls above. The coefficients must also keep their starting
  // values 7 and 8.
  EXPECT_EQ(count, 5u);
  EXPECT_EQ(y[0], 7.0f);
  EXPECT_EQ(y[1], 8.0f);
}

// Random fits, free and under sign codes on coefficients and residuals, and
// direct calls of cl1 with equality and inequality constraints, held against
// the same linear programs solved by scipy (E only: ties may differ in y).
TEST(L1Regression, OptimaMatchLinearProgramsFromScipy) {
  std::mt19937 rng(31);
  std::normal_distribution<float> g;
  std::uniform_int_distribution<int> code(-1, 1);
  std::ostringstream py;
  // Nine significant digits carry a float through text unchanged, so scipy solves the same
  // problem.
  py.precision(9);
  auto list = [&](const std::vector<float>& v) {
    py << "[";
    for (float x : v) py << x << ",";
    py << "]";
  };
  // The program splits each residual into u - v with both parts >= 0 and minimises their sum,
  // which equals the sum of absolute residuals at the optimum. A positive residual code pins v to
  // 0 and a negative one pins u to 0. An unsolved program prints -1, matching cl1_solve's result
  // for infeasible constraints.
  py << "from scipy.optimize import linprog\n"
     << "def l1(A,z,yc,rc,Aeq=None,beq=None,Aub=None,bub=None):\n"
     << "  A=np.array(A,float).T; n,p=A.shape\n"
     << "  c=np.r_[np.zeros(p),np.ones(2*n)]\n"
     << "  M=np.c_[A,np.eye(n),-np.eye(n)]\n"
     << "  yb=[(0,None) if s>0 else (None,0) if s<0 else (None,None) for s in yc]\n"
     << "  ub=[(0,0) if s<0 else (0,None) for s in rc]; vb=[(0,0) if s>0 else (0,None) for s in rc]\n"
     << "  kw={}\n"
     << "  if Aeq is not None: M=np.r_[M,np.c_[np.array(Aeq,float),np.zeros((len(Aeq),2*n))]]; z=np.r_[z,beq]\n"
     << "  if Aub is not None: kw=dict(A_ub=np.c_[np.array(Aub,float),np.zeros((len(Aub),2*n))],b_ub=bub)\n"
     << "  r=linprog(c,A_eq=M,b_eq=z,bounds=yb+ub+vb,method='highs',**kw)\n"
     << "  print(r.fun if r.status==0 else -1)\n";
  std::vector<float> got;
  for (int t = 0; t < 36; ++t) {
    const int kind = t % 3;  // 0 free, 1 sign codes, 2 cl1 with l = 1, m = 2
    const int n = 8 + static_cast<int>(rng() % 25), p = 1 + static_cast<int>(rng() % 4);
    std::vector<std::vector<float>> refs(p, std::vector<float>(n));
    std::vector<float> z(n), yc(p, 0.0f), rc(n, 0.0f);
    for (int i = 0; i < n; ++i) {
      refs[0][i] = 1.0f;
      for (int j = 1; j < p; ++j) refs[j][i] = std::round(10 * g(rng)) / 10;
      // Every fifth point gets four times the noise, which plants outliers.
      z[i] = std::round(10 * (1 + g(rng) * (i % 5 == 0 ? 4.0f : 1.0f))) / 10;
    }
    if (kind == 1) {
      for (float& v : yc) v = static_cast<float>(code(rng));
      // A quarter of the residuals draw a code and a third of those draws are 0, so about one
      // residual in six is constrained.
      for (int i = 0; i < n; ++i) rc[i] = (rng() % 4 == 0) ? static_cast<float>(code(rng)) : 0.0f;
    }
    py << "l1([";
    for (auto& r : refs) {
      list(r);
      py << ",";
    }
    py << "],";
    list(z);
    py << ",";
    list(yc);
    py << ",";
    list(rc);
    if (kind != 2) {
      py << ")\n";
      std::vector<float*> A;
      for (auto& r : refs) A.push_back(r.data());
      std::vector<float> y = yc, rez = rc;
      // kind is 0 or 1 here and doubles as the switch for both sets of codes.
      got.push_back(cl1_solve_with_residuals(n, p, z.data(), A.data(), y.data(), kind, rez.data(), kind));
      if (got.back() >= 0) {
        // The returned fit reproduces E and keeps the codes.
        double e = 0;
        for (int i = 0; i < n; ++i) {
          double fit = 0;
          for (int j = 0; j < p; ++j) fit += double(refs[j][i]) * y[j];
          EXPECT_NEAR(rez[i], z[i] - fit, 1e-3);
          // One product covers both signs: a code of 1 asks for rez >= 0, -1 for rez <= 0, and 0
          // passes trivially.
          EXPECT_GE(rez[i] * rc[i], -1e-3f);
          e += std::fabs(z[i] - fit);
        }
        EXPECT_NEAR(e, got.back(), 1e-3 * (1 + e));
        for (int j = 0; j < p; ++j) EXPECT_GE(y[j] * yc[j], -1e-4f);
      }
      continue;
    }
    // Equality: the coefficients sum to 1.5; inequalities: y[0] <= 1 and
    // y[0] - y[1] <= 0.5 (the second binding only when p > 1).
    const int l = 1, m = 2, klm = n + l + m;
    const int klm2d = klm + 2, n2d = p + 2;
    std::vector<float> q(static_cast<size_t>(klm2d) * n2d, 0.0f);
    // Column-major storage with stride klm2d. The first n rows hold the fit, the next l the
    // equality and the last m the inequalities; column p holds the right-hand sides.
    auto Q = [&](int i, int j) -> float& { return q[static_cast<size_t>(j) * klm2d + i]; };
    for (int j = 0; j < p; ++j) {
      for (int i = 0; i < n; ++i) Q(i, j) = refs[j][i];
      Q(n, j) = 1;
      Q(n + 1, j) = j == 0 ? 1.0f : 0.0f;
      Q(n + 2, j) = j == 0 ? 1.0f : (j == 1 ? -1.0f : 0.0f);
    }
    for (int i = 0; i < n; ++i) Q(i, p) = z[i];
    Q(n, p) = 1.5f;
    Q(n + 1, p) = 1.0f;
    Q(n + 2, p) = 0.5f;
    // For p = 3 this appends [[1]*3], [1.5], [[1]+[0]*2, [1,-1]+[0]*1], [1,0.5]. For p = 1 the
    // rows ask for y[0] = 1.5 and y[0] <= 0.5 together, so scipy prints -1 and cl1 must return
    // kode 1.
    py << ",[[1]*" << p << "],[1.5],[[1]+[0]*" << (p - 1) << ",[1" << (p > 1 ? ",-1" : "") << "]+[0]*"
       << (p > 1 ? p - 2 : 0) << "],[1,0.5])\n";
    std::vector<float> x(n2d, 0.0f), res(klm, 0.0f), cu(2 * static_cast<size_t>(p + klm));
    std::vector<int> iu(2 * static_cast<size_t>(p + klm)), s(klm);
    int kode = 0, iter = 10 * klm;
    float error = 0;
    cl1(n, l, m, p, klm, klm2d, p + klm, n2d, q.data(), &kode, 1e-4f, &iter, x.data(), res.data(), &error,
        cu.data(), iu.data(), s.data());
    // A failure code is stored negated, so kode 1 meets the -1 expected for an infeasible program.
    got.push_back(kode == 0 ? error : -static_cast<float>(kode));
    if (kode == 0) {
      double sum = 0;
      for (int j = 0; j < p; ++j) sum += x[j];
      EXPECT_NEAR(sum, 1.5, 1e-4);
      EXPECT_NEAR(res[n], 0.0f, 1e-4f);
      EXPECT_LE(x[0], 1.0f + 1e-4f);
      // The residual of an inequality row is its slack, right-hand side minus left, so it may not
      // be negative.
      EXPECT_GE(res[n + 1], -1e-4f);
      EXPECT_GE(res[n + 2], -1e-4f);
    }
  }
  const std::vector<double> want = py_numbers(py.str());
  ASSERT_EQ(want.size(), got.size());
  for (size_t t = 0; t < got.size(); ++t) {
    SCOPED_TRACE("problem " + std::to_string(t));
    if (want[t] < 0)
      EXPECT_EQ(got[t], -1.0f);
    else
      EXPECT_NEAR(got[t], want[t], 1e-4 * (1 + want[t]));
  }
}
