/*
 * Checks the symmetric eigenvalue solvers, the EISPACK-style routines and the singular value
 * decompositions against numpy, hand-worked matrices and their defining equations. Eigenvectors
 * and singular vectors are fixed only up to sign, and within a repeated value only up to rotation,
 * so the tests mostly verify A v = e v, orthonormality or reconstruction instead of single
 * entries. Solvers may overwrite their input, so an untouched copy of the matrix is kept for these
 * checks. Random matrices come from fixed seeds, which makes a failure repeatable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "numeric/eispack.h"
#include "numeric/svd_check.h"
#include "numeric/symeig.h"
#include "numeric/tests/py_oracle.h"

namespace {

// Draws the lower triangle and mirrors each value in the same statement, so the result is exactly
// symmetric and reads the same by rows or by columns.
std::vector<double> random_symmetric(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> g;
  std::vector<double> a(static_cast<size_t>(n) * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) a[i * n + j] = a[j * n + i] = g(rng);
  return a;
}

std::string py_list(const std::vector<double>& v) {
  std::ostringstream s;
  // Seventeen significant digits carry a double through text exactly.
  s.precision(17);
  s << "[";
  for (double x : v) s << x << ",";
  s << "]";
  return s.str();
}

// Checks A v_k = e_k v_k and orthonormality for vectors stored at a[k*n].
void expect_eigenpairs(int n, const std::vector<double>& A, const std::vector<double>& vec,
                       const std::vector<double>& e, int count, double tol) {
  // Only the first count pairs are examined, so vec and e may be larger than a partial
  // decomposition fills.
  for (int k = 0; k < count; ++k) {
    for (int r = 0; r < n; ++r) {
      double s = 0;
      for (int c = 0; c < n; ++c) s += A[r * n + c] * vec[k * n + c];
      EXPECT_NEAR(s, e[k] * vec[k * n + r], tol) << "pair " << k << " row " << r;
    }
    // Each vector is tested against itself and the earlier ones; the product is symmetric, so l <=
    // k covers every pair.
    for (int l = 0; l <= k; ++l) {
      double d = 0;
      for (int r = 0; r < n; ++r) d += vec[k * n + r] * vec[l * n + r];
      EXPECT_NEAR(d, k == l ? 1.0 : 0.0, tol);
    }
  }
}

}  // namespace

TEST(SymEig, AgreesWithNumpyAcrossOrders) {
  // Orders 1 to 3 take the closed forms and the rest the general path. Tolerances grow with n.
  for (int n : {1, 2, 3, 4, 7, 20, 60}) {
    auto A = random_symmetric(n, 100 + n);
    auto want = py_numbers("a=np.array(" + py_list(A) + ").reshape(" + std::to_string(n) +
                           ",-1)\nprint(' '.join(repr(float(x)) for x in np.linalg.eigvalsh(a)))");
    ASSERT_EQ(static_cast<int>(want.size()), n);
    auto V = A;
    std::vector<double> e(n);
    ASSERT_EQ(symeig_double(n, V.data(), e.data()), 0);
    for (int k = 0; k < n; ++k) EXPECT_NEAR(e[k], want[k], 1e-10 * n) << n << " " << k;
    expect_eigenpairs(n, A, V, e, n, 1e-9 * n);
    // A fresh copy is needed, because V now holds eigenvectors.
    auto W = A;
    std::vector<double> ev(n);
    ASSERT_EQ(symeigval_double(n, W.data(), ev.data()), 0);
    for (int k = 0; k < n; ++k) EXPECT_NEAR(ev[k], want[k], 1e-10 * n);
  }
}

TEST(SymEig, ClosedFormsOfOrderThree) {
  // Diagonal input shows the sorting and the handedness. For diag(3, 1, 2) the vectors become e2,
  // e3, e1, a cyclic order that is already right-handed. For diag(2, 1, 3) they are e2, e1, e3, an
  // odd permutation, so the last one is negated. The off-diagonal 1e-12 entries of the fourth
  // matrix must give results equal to those of its diagonal alone.
  struct Case {
    double a[9];
    double e[3];
    double v[9];
  } cases[] = {
      {{0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {{3, 0, 0, 0, 1, 0, 0, 0, 2}, {1, 2, 3}, {0, 1, 0, 0, 0, 1, 1, 0, 0}},
      {{2, 0, 0, 0, 1, 0, 0, 0, 3}, {1, 2, 3}, {0, 1, 0, 1, 0, 0, 0, 0, -1}},
      {{1, 1e-12, 1e-12, 1e-12, 1.5, 1e-12, 1e-12, 1e-12, 0.5}, {0.5, 1, 1.5}, {0, 0, 1, 1, 0, 0, 0, 1, 0}},
  };
  for (auto& c : cases) {
    double a[9], e[3];
    std::copy(c.a, c.a + 9, a);
    symeig_3(a, e, 1);
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(e[k], c.e[k]);
    for (int k = 0; k < 9; ++k) EXPECT_DOUBLE_EQ(a[k], c.v[k]) << k;
  }
  // All ones: degenerate pair 0, 0 and 3 with (1,1,1)/sqrt3 last.
  double a[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1}, e[3];
  symeig_3(a, e, 1);
  EXPECT_NEAR(e[0], 0, 1e-12);
  EXPECT_NEAR(e[1], 0, 1e-12);
  EXPECT_NEAR(e[2], 3, 1e-12);
  // Only the vector of eigenvalue 3 is unique, up to sign, so its entries are compared by size.
  // The pair belonging to 0 may be any basis of its plane.
  for (int k = 6; k < 9; ++k) EXPECT_NEAR(std::fabs(a[k]), 1 / std::sqrt(3.0), 1e-9);
  // The determinant of the three rows is +1 for a right-handed orthonormal set and -1 for a
  // left-handed one.
  double det = a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) + a[2] * (a[3] * a[7] - a[4] * a[6]);
  EXPECT_NEAR(det, 1.0, 1e-9);
  // Descending variant on a random matrix, and a right-handed result.
  auto A = random_symmetric(3, 5);
  double b[9], d[3];
  std::copy(A.begin(), A.end(), b);
  symeig_3D(b, d);
  EXPECT_GE(d[0], d[1]);
  EXPECT_GE(d[1], d[2]);
  expect_eigenpairs(3, A, std::vector<double>(b, b + 9), std::vector<double>(d, d + 3), 3, 1e-9);
}

TEST(SymEig, OrderTwoAndOne) {
  double a[4] = {5, 0, 0, 2}, e[2];
  symeig_2(a, e, 1);
  // diag(5, 2) sorts to 2, 5 and the unit vectors swap with the values.
  EXPECT_EQ(e[0], 2);
  EXPECT_EQ(e[1], 5);
  EXPECT_EQ(a[0], 0);
  EXPECT_EQ(a[1], 1);
  EXPECT_EQ(a[2], 1);
  EXPECT_EQ(a[3], 0);
  double b[1] = {4.5}, f[1];
  EXPECT_EQ(symeig_double(1, b, f), 0);
  EXPECT_EQ(f[0], 4.5);
  EXPECT_EQ(b[0], 1.0);
  EXPECT_EQ(symeig_double(0, b, f), -1);
}

TEST(SymEig, IndexRangeMatchesFullDecomposition) {
  const int n = 12;
  auto A = random_symmetric(n, 77);
  auto F = A;
  std::vector<double> ef(n);
  symeig_double(n, F.data(), ef.data());
  // The ranges cover each end alone, an inner group, the full set and a range that stops short of
  // both ends.
  for (auto [bot, top] : {std::pair{0, 0}, {3, 5}, {11, 11}, {0, 11}, {2, 10}}) {
    auto B = A;
    std::vector<double> e(n);
    ASSERT_EQ(symeig_index_range(n, B.data(), e.data(), bot, top, 0), 0);
    // Both bounds are inclusive: 3..5 gives m = 3, and result k corresponds to full eigenvalue bot
    // + k.
    int m = top - bot + 1;
    for (int k = 0; k < m; ++k) EXPECT_NEAR(e[k], ef[bot + k], 1e-10);
    expect_eigenpairs(n, A, B, e, m, 1e-8);
  }
  std::vector<double> e(n);
  auto B = A;
  // Index n is one past the last valid one; the call after it has bot above top.
  EXPECT_EQ(symeig_index_range(n, B.data(), e.data(), 0, n, 0), -66666);
  EXPECT_EQ(symeig_index_range(n, B.data(), e.data(), 4, 3, 0), -66666);
}

// A triple eigenvalue: inverse iteration finds the three vectors of one
// group, which only their orthogonalisation against each other keeps apart;
// they must span the planted eigenspace, not merely satisfy A v = 2 v.
TEST(SymEig, IndexRangeRepeatedEigenvalueGivesOrthonormalVectors) {
  const int n = 6;
  const std::vector<double> lambda = {1, 2, 2, 2, 5, 7};
  for (unsigned seed : {3u, 11u, 29u}) {
    SCOPED_TRACE(seed);
    // Q: Gram-Schmidt of a random matrix; A = Q diag(lambda) Q^T.
    std::mt19937 rng(seed);
    std::normal_distribution<double> g;
    std::vector<double> q(n * n);  // column k at q[k*n ..]
    for (int k = 0; k < n; ++k) {
      for (int r = 0; r < n; ++r) q[k * n + r] = g(rng);
      // The second pass removes the components along earlier columns that rounding left behind in
      // the first, so q is orthonormal to working precision.
      for (int pass = 0; pass < 2; ++pass)
        for (int l = 0; l < k; ++l) {
          double d = 0;
          for (int r = 0; r < n; ++r) d += q[k * n + r] * q[l * n + r];
          for (int r = 0; r < n; ++r) q[k * n + r] -= d * q[l * n + r];
        }
      double s = 0;
      for (int r = 0; r < n; ++r) s += q[k * n + r] * q[k * n + r];
      for (int r = 0; r < n; ++r) q[k * n + r] /= std::sqrt(s);
    }
    std::vector<double> A(n * n, 0.0);
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c)
        for (int k = 0; k < n; ++k) A[r * n + c] += q[k * n + r] * lambda[k] * q[k * n + c];
    // The second range takes exactly the triple eigenvalue, so its whole group must be found
    // without the neighbours 1, 5 and 7.
    for (auto [bot, top] : {std::pair{0, 5}, {1, 3}}) {
      SCOPED_TRACE(bot);
      auto B = A;
      std::vector<double> e(n);
      ASSERT_EQ(symeig_index_range(n, B.data(), e.data(), bot, top, 0), 0);
      const int m = top - bot + 1;
      for (int k = 0; k < m; ++k) EXPECT_NEAR(e[k], lambda[bot + k], 1e-12);
      expect_eigenpairs(n, A, B, e, m, 1e-9);
      // The projector onto the returned vectors of eigenvalue 2 is the
      // planted one, Q1 Q1^T over columns 1..3 of Q.
      for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
          double got = 0, want = 0;
          // Maps result k back to its place in lambda, where positions 1 to 3 hold the value 2.
          // The sum of v v^T over an eigenspace does not depend on the basis chosen in it, so it
          // can be compared where single vectors cannot.
          for (int k = 0; k < m; ++k)
            if (bot + k >= 1 && bot + k <= 3) got += B[k * n + r] * B[k * n + c];
          for (int k = 1; k <= 3; ++k) want += q[k * n + r] * q[k * n + c];
          EXPECT_NEAR(got, want, 1e-9) << r << "," << c;
        }
    }
  }
}

TEST(Eispack, TridiagonalSplitAndHelpers) {
  // Tridiagonal with a zero off-diagonal: two blocks.
  int n = 4, m11 = 1, m = 4, ierr = 0;
  // e[k] couples rows k-1 and k, and e[0] is not used. The zero in e[2] cuts the matrix between
  // rows 1 and 2.
  double d[4] = {2, 3, 1, 5}, e[4] = {0, 1, 0, 0.5}, e2[4];
  for (int k = 0; k < 4; ++k) e2[k] = e[k] * e[k];
  double w[4], rv4[4], rv5[4], eps1 = 0, lb, ub;
  int ind[4];
  // m11 = 1 and m = 4 ask for four eigenvalues starting from the smallest. Ranks and block numbers
  // in ind count from 1.
  tridib_(&n, &eps1, d, e, e2, &lb, &ub, &m11, &m, w, ind, &ierr, rv4, rv5);
  ASSERT_EQ(ierr, 0);
  // Block 1: [[2,1],[1,3]], block 2: [[1,.5],[.5,5]].
  std::vector<double> expect = {1 + 5 - std::sqrt(17.0), 2.5 - std::sqrt(1.25), 0, 0};
  // Half the trace plus or minus a root: block 1 has trace 5 and determinant 5, giving about 1.382
  // and 3.618. Block 2 has trace 6 and determinant 4.75, giving about 0.938 and 5.062. The sorted
  // values thus alternate between blocks.
  double b1lo = 2.5 - std::sqrt(1.25), b1hi = 2.5 + std::sqrt(1.25);
  double b2lo = 3 - std::sqrt(4.25), b2hi = 3 + std::sqrt(4.25);
  std::vector<double> all = {b1lo, b1hi, b2lo, b2hi};
  std::sort(all.begin(), all.end());
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(w[k], all[k], 1e-12);
  double z[16];
  double rv1[4], rv2[4], rv3[4], rv6[4];
  // Must follow tridib_, whose w and ind tell it which block each eigenvalue belongs to.
  tinvit_(&n, &n, d, e, e2, &m, w, ind, z, &ierr, rv1, rv2, rv3, rv4, rv6);
  ASSERT_EQ(ierr, 0);
  for (int k = 0; k < 4; ++k) {
    // A vector of one block has exact zeros in the two rows of the other.
    bool upper = ind[k] == 1;
    EXPECT_EQ(z[k * 4 + (upper ? 2 : 0)], 0.0);
    EXPECT_EQ(z[k * 4 + (upper ? 3 : 1)], 0.0);
  }
  double x = -3;
  EXPECT_EQ(epslon_(&x), 3 * std::ldexp(1.0, -52));
  double p = 3, q = 4, big = 1e300, zero = 0;
  EXPECT_NEAR(pythag_(&p, &q), 5.0, 1e-15);
  EXPECT_EQ(pythag_(&zero, &zero), 0.0);
  // The square of 1e300 overflows a double, so this passes only if the sides are scaled before
  // squaring.
  EXPECT_NEAR(pythag_(&big, &big) / 1e300, std::sqrt(2.0), 1e-15);
  // Infinite sides give an infinite hypotenuse and return at once.
  double inf = HUGE_VAL, minf = -HUGE_VAL;
  EXPECT_EQ(pythag_(&inf, &inf), HUGE_VAL);
  EXPECT_EQ(pythag_(&minf, &inf), HUGE_VAL);
  EXPECT_EQ(pythag_(&inf, &p), HUGE_VAL);
  // rs_ refuses n > nm.
  int nm = 2, n3 = 3, matz = 1;
  double a[9] = {0}, ww[3] = {7, 7, 7}, fv1[3], fv2[3];
  // The refusal code is 10 * n = 30, and the eigenvalue array keeps its filler of 7.
  rs_(&nm, &n3, a, ww, &matz, a, fv1, fv2, &ierr);
  EXPECT_EQ(ierr, 30);
  EXPECT_EQ(ww[0], 7);
}

TEST(Eispack, StorageRulesOfRsAndBisectionAgainstRationalQl) {
  const int n = 6;
  auto A = random_symmetric(n, 31);
  std::ostringstream code;
  code << "a=np.array(" << py_list(A) << ").reshape(" << n << "," << n << ")\n"
       << "print(' '.join(repr(float(x)) for x in np.linalg.eigvalsh(a)))";
  auto want = py_numbers(code.str());
  int nm = n, nn = n, ierr = -1, zero = 0, one = 1;
  std::vector<double> fv1(n), fv2(n), w(n);
  // Eigenvalues only: z untouched, the upper triangle of a kept.
  auto a0 = A;
  std::vector<double> z0(n * n, 7.0);
  rs_(&nm, &nn, a0.data(), w.data(), &zero, z0.data(), fv1.data(), fv2.data(), &ierr);
  ASSERT_EQ(ierr, 0);
  for (int k = 0; k < n; ++k) EXPECT_NEAR(w[k], want[k], 1e-12);
  for (double v : z0) EXPECT_EQ(v, 7.0);
  // Storage is by column, so i <= j selects the upper triangle and the diagonal.
  for (int j = 0; j < n; ++j)
    for (int i = 0; i <= j; ++i) EXPECT_EQ(a0[i + j * n], A[i + j * n]) << i << "," << j;
  // With vectors into a separate z: a unchanged.
  auto a1 = A;
  std::vector<double> z1(n * n);
  rs_(&nm, &nn, a1.data(), w.data(), &one, z1.data(), fv1.data(), fv2.data(), &ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ(a1, A);
  expect_eigenpairs(n, A, z1, w, n, 1e-10);
  // All ranks by bisection: the rational-QL values, ascending, one block.
  auto a2 = A;
  std::vector<double> d(n), e(n), e2(n), wb(n), rv4(n), rv5(n);
  std::vector<int> ind(n);
  // Reduces the matrix to the diagonal d, off-diagonal e and squares e2 that the bisection needs
  // as input.
  tred1_(&nm, &nn, a2.data(), d.data(), e.data(), e2.data());
  double eps1 = 0, lb = 0, ub = 0;
  int m11 = 1;
  tridib_(&nn, &eps1, d.data(), e.data(), e2.data(), &lb, &ub, &m11, &nn, wb.data(), ind.data(), &ierr,
          rv4.data(), rv5.data());
  ASSERT_EQ(ierr, 0);
  // eps1 went in as 0 and must come back as a negative tolerance chosen by the routine.
  EXPECT_LT(eps1, 0.0);
  for (int k = 0; k < n; ++k) {
    EXPECT_NEAR(wb[k], w[k], 1e-12);
    EXPECT_EQ(ind[k], 1);
    // lb and ub must enclose the requested eigenvalues strictly.
    EXPECT_TRUE(lb < wb[k] && wb[k] < ub);
  }
  // A diagonal matrix: values sorted, vectors the matching unit vectors.
  double dg[9] = {2, 0, 0, 0, 1, 0, 0, 0, 3}, w3[3], f1[3], f2[3];
  int three = 3;
  // The matrix and the vector output are the same array here, which rs_ has to support.
  rs_(&three, &three, dg, w3, &one, dg, f1, f2, &ierr);
  const double wz[9] = {0, 1, 0, 1, 0, 0, 0, 0, 1};
  EXPECT_EQ(w3[0], 1);
  EXPECT_EQ(w3[1], 2);
  EXPECT_EQ(w3[2], 3);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(std::fabs(dg[k]), wz[k]) << k;
}

TEST(Svd, BothRoutinesReconstructAndMatchNumpy) {
  std::mt19937 rng(9);
  std::normal_distribution<double> g;
  // The shapes include wide matrices, m < n, where at least n - m singular values are zero.
  for (auto [m, n] : {std::pair{5, 3}, {3, 5}, {1, 4}, {8, 8}, {30, 12}}) {
    std::vector<double> a(static_cast<size_t>(m) * n);
    for (auto& x : a) x = g(rng);
    std::ostringstream code;
    // a is stored by column, so Python reads it as n rows of m and transposes.
    code << "a=np.array(" << py_list(a) << ").reshape(" << n << "," << m << ").T\n"
         << "s=np.linalg.svd(a,compute_uv=False)\nprint(' '.join(repr(float(x)) for x in s))";
    auto want = py_numbers(code.str());
    for (int which = 0; which < 2; ++which) {
      std::vector<double> w(n), u(static_cast<size_t>(m) * n), v(static_cast<size_t>(n) * n), rv1(n);
      int one = 1, ierr = -1;
      if (which == 0)
        svd_(&m, &n, &m, a.data(), w.data(), &one, &m, u.data(), &one, &n, v.data(), &ierr, rv1.data());
      else
        svd_strict_(&m, &n, &m, a.data(), w.data(), &one, &m, u.data(), &one, &n, v.data(), &ierr, rv1.data());
      ASSERT_EQ(ierr, 0);
      // Sorts a copy: w has to stay in the order of the columns of u and v for the reconstruction
      // below.
      auto sorted = w;
      std::sort(sorted.rbegin(), sorted.rend());
      for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(sorted[k], want[k], 1e-12);
      // numpy returns min(m, n) values while w has n. For 3 by 5 that is three values to compare
      // and two that must vanish.
      for (size_t k = want.size(); k < sorted.size(); ++k) EXPECT_NEAR(sorted[k], 0.0, 1e-12);
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i) {
          double s = 0;
          for (int k = 0; k < n; ++k) s += u[i + k * m] * w[k] * v[j + k * n];
          EXPECT_NEAR(s, a[i + j * m], 1e-12);
        }
    }
  }
}

TEST(Svd, ZeroMatrixAndDiagonal) {
  int m = 3, n = 2, one = 1, ierr;
  double a[6] = {0}, w[2], u[6], v[4], rv1[2];
  svd_(&m, &n, &m, a, w, &one, &m, u, &one, &n, v, &ierr, rv1);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(w[0], 0);
  EXPECT_EQ(w[1], 0);
  // For a zero matrix the vectors must still be orthonormal: the leading columns of the identity.
  const double ident_u[6] = {1, 0, 0, 0, 1, 0}, ident_v[4] = {1, 0, 0, 1};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(u[k], ident_u[k]);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(v[k], ident_v[k]);
  int n3 = 3, zero = 0;
  double d[9] = {3, 0, 0, 0, -2, 0, 0, 0, 0}, w3[3], u3[9], r3[3];
  // Values only, so v may be null. The diagonal entry -2 has to appear as the singular value 2.
  svd_(&n3, &n3, &n3, d, w3, &zero, &n3, u3, &zero, &n3, nullptr, &ierr, r3);
  std::sort(w3, w3 + 3);
  EXPECT_EQ(w3[0], 0);
  EXPECT_EQ(w3[1], 2);
  EXPECT_EQ(w3[2], 3);
}

TEST(Svd, ValuesAloneLeaveTheInputAndMatchOverWideScales) {
  // Columns of scale 1 and 1e-12: non-negative values, the same without
  // vectors, and a reconstruction small against the largest element.
  const int m = 4, n = 2;
  const std::vector<double> a = {1, 2, -1, 0.5, 3e-12, -1e-12, 2e-12, 1e-12};
  auto a_in = a;
  std::vector<double> w(n), u(m * n), v(n * n), rv1(n), w0(n), u0(m * n);
  int one = 1, zero = 0, mm = m, nn = n, ierr = -1;
  svd_(&mm, &nn, &mm, a.data(), w.data(), &one, &mm, u.data(), &one, &nn, v.data(), &ierr, rv1.data());
  ASSERT_EQ(ierr, 0);
  svd_(&mm, &nn, &mm, a.data(), w0.data(), &zero, &mm, u0.data(), &zero, &nn, nullptr, &ierr, rv1.data());
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ(a, a_in);
  for (int k = 0; k < n; ++k) {
    EXPECT_GE(w[k], 0.0);
    // Exact equality: leaving out the vectors may not change a single bit of the values.
    EXPECT_EQ(w0[k], w[k]);
  }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < m; ++i) {
      double s = 0;
      for (int k = 0; k < n; ++k) s += u[i + k * m] * w[k] * v[j + k * n];
      // The factor 2 is the largest element of a, so the bound is relative to the matrix and still
      // well below the small column's 1e-12.
      EXPECT_NEAR(s, a[i + j * m], 1e-14 * 2);
    }
}

TEST(SvdDouble, CheckFallbacksSortAndFloor) {
  // Zero matrix: accepted silently.
  double z[6] = {0}, s[2];
  testing::internal::CaptureStderr();
  EXPECT_EQ(svd_double(3, 2, z, s, nullptr, nullptr), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // NaN entry: both retries fail, reported as a failure; the matrix is kept.
  double bad[4] = {1, 2, NAN, 4}, sb[2];
  testing::internal::CaptureStderr();
  EXPECT_EQ(svd_double(2, 2, bad, sb, nullptr, nullptr), 1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("**BAD** :-("), std::string::npos);
  EXPECT_EQ(err.substr(err.size() - 2), "\n\n");
  EXPECT_EQ(bad[0], 1);
  EXPECT_TRUE(std::isnan(bad[2]));
  // Sorting descending carries the vectors along.
  double a[6] = {1, 0, 0, 0, 5, 0}, ss[2], u[6], v[4];
  // The sort order stays in force after the call, so it is set back to 0 below for later
  // decompositions.
  svd_set_sort(-1);
  svd_double(3, 2, a, ss, u, v);
  svd_set_sort(0);
  EXPECT_NEAR(ss[0], 5, 1e-14);
  EXPECT_NEAR(ss[1], 1, 1e-14);
  // The larger value came from column 1 and is now first, so the first column of v must point
  // along the second axis, with either sign.
  EXPECT_NEAR(std::fabs(v[1]), 1, 1e-14);
  // By eigen: ascending.
  double b[6] = {1, 0, 0, 0, 5, 0}, sv[2];
  EXPECT_EQ(svd_double_by_eigen(3, 2, b, sv, nullptr, nullptr), 0);
  EXPECT_NEAR(sv[0], 1, 1e-14);
  EXPECT_NEAR(sv[1], 5, 1e-14);
  // Flooring.
  double id[4] = {1, 0, 0, 1};
  EXPECT_EQ(svd_floor_singular_values(2, 2, id), 0);
  double dg[4] = {1, 0, 0, 1e-9};
  // The return value counts the singular values that were raised: none for the identity, one here.
  EXPECT_EQ(svd_floor_singular_values(2, 2, dg), 1);
  // With s = 1e-9 the expected value is 5e-13 + 5e-7. The tolerance 1e-15 is finer than the first
  // term, so a plain clamp to 5e-7 would not pass.
  EXPECT_NEAR(dg[3], 0.25 * 1e-18 / 5e-7 + 5e-7, 1e-15);
  EXPECT_EQ(svd_floor_singular_values(0, 2, dg), -1);
}

// The retry perturbs with a generator state of its own for each call: a
// matrix gives the same result however many retries ran before it, on
// whichever thread.  Subnormal entries fail the first check and the
// perturbation then dominates the values, so any shared state shows.
TEST(SvdDouble, RetryResultsDoNotDependOnEarlierRetries) {
  // These lie below the smallest normal double, about 2.2e-308.
  const double tiny[6] = {3e-310, -1e-310, 2e-310, 5e-311, -4e-310, 1e-310};
  // Joins the values, u and v into one vector of 2 + 6 + 4 = 12 numbers, so that one comparison
  // covers the complete result.
  auto run = [&] {
    std::vector<double> a(tiny, tiny + 6), s(2), u(6), v(4);
    EXPECT_EQ(svd_double(3, 2, a.data(), s.data(), u.data(), v.data()), 0);
    s.insert(s.end(), u.begin(), u.end());
    s.insert(s.end(), v.begin(), v.end());
    return s;
  };
  testing::internal::CaptureStderr();
  const std::vector<double> first = run(), second = run();
  std::vector<double> elsewhere;
  // The thread is joined before anything else happens, so this tests for state kept per thread,
  // not for concurrent calls.
  std::thread([&] { elsewhere = run(); }).join();
  const std::string err = testing::internal::GetCapturedStderr();
  // Proves that the retry path was taken; without it the equalities below would say nothing about
  // the perturbation.
  EXPECT_NE(err.find("recomputing ... new avg error="), std::string::npos) << err;
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, elsewhere);
}
