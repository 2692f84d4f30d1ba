#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

#include "numeric/matrix.h"
#include "numeric/matrix_solve.h"
#include "numeric/tests/py_oracle.h"

namespace {
matrix make(int r, int c, std::initializer_list<double> v) {
  matrix m;
  matrix_initialize(&m);
  matrix_create(r, c, &m);
  auto it = v.begin();
  for (int i = 0; i < r; ++i)
    for (int j = 0; j < c; ++j) m.elts[i][j] = *it++;
  return m;
}
std::string py_matrix(const matrix& m) {
  std::ostringstream s;
  s.precision(17);
  s << "np.array([";
  for (int i = 0; i < m.rows; ++i) {
    s << "[";
    for (int j = 0; j < m.cols; ++j) s << m.elts[i][j] << ",";
    s << "],";
  }
  s << "])";
  return s.str();
}
}  // namespace

TEST(Matrix, CreationProductsAndCounts) {
  matrix z;
  matrix_initialize(&z);
  matrix_create(0, 5, &z);
  EXPECT_EQ(z.rows, 0);
  EXPECT_EQ(z.cols, 5);
  EXPECT_EQ(z.mat, nullptr);
  EXPECT_DEATH({ matrix_create(-1, 2, &z); }, "Matrix error: Illegal dimensions for new matrix");
  EXPECT_EQ(matrix_mean_dot_length(), 0.0);
  matrix a = make(2, 3, {1, 2, 3, 4, 5, 6}), b = make(3, 4, {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1}), c;
  matrix_initialize(&c);
  double before = matrix_flop_count();
  matrix_multiply(a, b, &c);
  EXPECT_EQ(matrix_flop_count() - before, 64.0);
  EXPECT_EQ(c.elts[1][3], 15.0);
  EXPECT_DEATH({ matrix_multiply(a, a, &c); }, "Incompatible dimensions for matrix multiplication");
  vector v, r, d;
  vector_initialize(&v);
  vector_initialize(&r);
  vector_initialize(&d);
  vector_create(3, &v);
  for (int k = 0; k < 3; ++k) v.elts[k] = k + 1;
  vector_multiply(a, v, &r);
  EXPECT_EQ(r.elts[0], 14.0);
  EXPECT_EQ(r.elts[1], 32.0);
  EXPECT_EQ(matrix_mean_dot_length(), 3.0);
  vector cc;
  vector_initialize(&cc);
  vector_create(2, &cc);
  cc.elts[0] = 15;
  cc.elts[1] = 30;
  EXPECT_EQ(vector_multiply_subtract(a, v, cc, &d), 1.0 + 4.0);
  matrix g = a;
  matrix_grow(&g, 1, 2);
  EXPECT_EQ(g.rows, 3);
  EXPECT_EQ(g.cols, 5);
  EXPECT_EQ(g.elts[1][2], 6.0);
  EXPECT_EQ(g.elts[2][4], 0.0);
  matrix zr = make(3, 2, {1, 0, 0, 0, NAN, 0}), dz;
  matrix_initialize(&dz);
  EXPECT_EQ(matrix_drop_zero_rows(zr, &dz), 1);
  EXPECT_EQ(dz.rows, 2);
  matrix allz = make(2, 2, {0, 0, 0, 0}), keep;
  matrix_initialize(&keep);
  EXPECT_EQ(matrix_drop_zero_rows(allz, &keep), 2);
  EXPECT_EQ(keep.rows, 0);
  for (matrix* m : {&b, &c, &g, &zr, &dz, &allz, &z}) matrix_destroy(m);
  vector_destroy(&v);
  vector_destroy(&r);
  vector_destroy(&d);
  vector_destroy(&cc);
}

TEST(Matrix, PrintFormats) {
  matrix a = make(2, 2, {1, 2, 3, 99}), b = make(2, 2, {1, 2, 3, 100});
  testing::internal::CaptureStdout();
  matrix_print(a);
  matrix_print(b);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, std::string("   1   2 \n   3  99 \n \n") + "          1          2 \n          3        100 \n \n");
  char path[] = "/tmp/numeric_matrix_XXXXXX";
  int fd = mkstemp(path);
  close(fd);
  EXPECT_EQ(matrix_write_file(path, b), 0);
  matrix back;
  matrix_initialize(&back);
  matrix_read_file(path, 2, 2, &back, 0);
  ASSERT_EQ(back.rows, 2);
  EXPECT_EQ(back.elts[1][1], 100.0);
  matrix_read_file(path, 3, 2, &back, 0);
  EXPECT_EQ(back.rows, 0);
  unlink(path);
  matrix_destroy(&a);
  matrix_destroy(&b);
}

TEST(MatrixSolve, InverseSqrtPsinvAgainstNumpy) {
  std::mt19937 rng(2);
  std::normal_distribution<double> g;
  matrix a;
  matrix_initialize(&a);
  matrix_create(5, 5, &a);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) a.elts[i][j] = g(rng) + (i == j ? 4 : 0);
  matrix inv, spd, root, x, pinv, xtx;
  for (matrix* m : {&inv, &spd, &root, &x, &pinv, &xtx}) matrix_initialize(m);
  ASSERT_EQ(matrix_inverse(a, &inv), 1);
  auto want = py_numbers("a=" + py_matrix(a) + "\nprint(' '.join(repr(float(v)) for v in np.linalg.inv(a).ravel()))");
  ASSERT_EQ(want.size(), 25u);
  for (int k = 0; k < 25; ++k) EXPECT_NEAR(inv.mat[k], want[k], 1e-12);
  matrix_inverse_scaled(a, &inv);
  for (int k = 0; k < 25; ++k) EXPECT_NEAR(inv.mat[k], want[k], 1e-12);
  // Square root of a symmetric positive definite matrix.
  matrix at;
  matrix_initialize(&at);
  matrix_transpose(a, &at);
  matrix_multiply(at, a, &spd);
  ASSERT_EQ(matrix_sqrt(spd, &root), 1);
  matrix sq;
  matrix_initialize(&sq);
  matrix_multiply(root, root, &sq);
  for (int k = 0; k < 25; ++k) EXPECT_NEAR(sq.mat[k], spd.mat[k], 1e-8 * std::fabs(spd.mat[k]) + 1e-8);
  // Pseudo-inverse of a tall matrix.
  matrix_create(7, 3, &x);
  for (int i = 0; i < 7; ++i)
    for (int j = 0; j < 3; ++j) x.elts[i][j] = g(rng);
  ASSERT_EQ(matrix_psinv(x, &xtx, &pinv), 0);
  auto wp = py_numbers("x=" + py_matrix(x) + "\nprint(' '.join(repr(float(v)) for v in np.linalg.pinv(x).ravel()))");
  ASSERT_EQ(wp.size(), 21u);
  for (int k = 0; k < 21; ++k) EXPECT_NEAR(pinv.mat[k], wp[k], 1e-10);
  auto wx = py_numbers("x=" + py_matrix(x) + "\nprint(' '.join(repr(float(v)) for v in np.linalg.inv(x.T@x).ravel()))");
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(xtx.mat[k], wx[k], 1e-10 * std::max(1.0, std::fabs(wx[k])));
  // Collinear columns still give finite results.
  matrix col = make(3, 2, {1, 2, 2, 4, 3, 6});
  ASSERT_EQ(matrix_psinv(col, nullptr, &pinv), 0);
  for (int k = 0; k < 6; ++k) EXPECT_TRUE(std::isfinite(pinv.mat[k]));
  for (matrix* m : {&a, &inv, &spd, &root, &x, &pinv, &xtx, &at, &sq, &col}) matrix_destroy(m);
}

TEST(MatrixSolve, SingularCasesQrAndTriangular) {
  matrix sw = make(2, 2, {0, 1, 1, 0}), sing = make(2, 2, {1, 2, 2, 4}), tiny = make(1, 1, {1e-11}), inv;
  matrix_initialize(&inv);
  EXPECT_EQ(matrix_inverse(sw, &inv), 1);
  EXPECT_EQ(inv.elts[0][1], 1.0);
  EXPECT_EQ(matrix_inverse(sing, &inv), 0);
  EXPECT_EQ(matrix_inverse(tiny, &inv), 0);
  matrix dz = make(2, 2, {2, 0, 0, 0});
  EXPECT_EQ(matrix_inverse_scaled(dz, &inv), 0);
  // a matrix that is not square is refused with status 0, not a stop
  matrix wide = make(2, 3, {1, 0, 0, 0, 1, 0});
  testing::internal::CaptureStderr();
  EXPECT_EQ(matrix_inverse(wide, &inv), 0);
  EXPECT_EQ(matrix_inverse_scaled(wide, &inv), 0);
  EXPECT_EQ(matrix_sqrt(wide, &inv), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("matrix_inverse: Illegal dimensions for matrix inversion: 2 x 3"), std::string::npos) << err;
  EXPECT_NE(err.find("matrix_sqrt: Illegal dimensions"), std::string::npos) << err;
  matrix_destroy(&wide);
  matrix id, root;
  matrix_initialize(&id);
  matrix_initialize(&root);
  matrix_identity(3, &id);
  EXPECT_EQ(matrix_sqrt(id, &root), 1);
  EXPECT_EQ(root.elts[2][2], 1.0);
  matrix c3 = make(2, 3, {1, 2, 0, 0, 0, 0});
  int* pairs = matrix_find_collinear_columns(c3, 0);
  ASSERT_NE(pairs, nullptr);
  const int want[6] = {0, 1, 2, -1, -1, -1};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(pairs[k], want[k]);
  free(pairs);
  matrix one = make(1, 1, {3}), col = make(2, 1, {-2, 0}), R;
  matrix_initialize(&R);
  EXPECT_EQ(matrix_qr_r(one, &R), -1);
  EXPECT_EQ(matrix_qr_r(col, &R), 0);
  EXPECT_EQ(R.elts[0][0], 2.0);
  // R^T R equals X^T X for a random tall matrix.
  matrix X = make(5, 3, {1, 2, 0, -1, 0, 3, 2, 2, 1, 0, 1, 1, 4, -2, 0}), Xt, XtX, Rt, RtR;
  for (matrix* m : {&Xt, &XtX, &Rt, &RtR}) matrix_initialize(m);
  matrix_qr_r(X, &R);
  matrix_transpose(X, &Xt);
  matrix_multiply(Xt, X, &XtX);
  matrix_transpose(R, &Rt);
  matrix_multiply(Rt, R, &RtR);
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(RtR.mat[k], XtX.mat[k], 1e-12);
  for (int i = 0; i < 3; ++i) EXPECT_GE(R.elts[i][i], 0.0);
  matrix U = make(2, 2, {2, 1, 0, 4});
  vector b, x;
  vector_initialize(&b);
  vector_initialize(&x);
  vector_create(2, &b);
  b.elts[0] = 4;
  b.elts[1] = 8;
  vector_solve_upper(U, b, &x);
  EXPECT_EQ(x.elts[0], 1.0);
  EXPECT_EQ(x.elts[1], 2.0);
  vector_solve_upper_transposed(U, b, &x);  // [2 0; 1 4] x = b
  EXPECT_EQ(x.elts[0], 2.0);
  EXPECT_EQ(x.elts[1], 1.5);
  for (matrix* m : {&sw, &sing, &tiny, &inv, &dz, &id, &root, &c3, &one, &col, &R, &X, &Xt, &XtX, &Rt, &RtR, &U})
    matrix_destroy(m);
  vector_destroy(&b);
  vector_destroy(&x);
}
