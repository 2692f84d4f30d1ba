/*
 * Exercises the matrix and vector records: creation, products, printing, files, inverses, roots,
 * pseudo-inverses and triangular solves. Each result record is initialised before its first use as
 * an output, is then reused freely, and is destroyed at the end. Expected values are worked by
 * hand, taken from numpy, or obtained by multiplying a factor back together. Status conventions
 * differ: most routines return 1 for success, but matrix_write_file, matrix_psinv and matrix_qr_r
 * return 0. The last two tests run tables of refused calls and require a stale result to come back
 * empty.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

#include "numeric/matrix.h"
#include "numeric/matrix_solve.h"
#include "numeric/tests/py_oracle.h"
#include "runtime/prefilter.h"
#include "tests/support/oracle.h"

namespace {
// Builds an r by c matrix from values listed row by row. The list must hold at least r * c values,
// since the iterator is not checked against its end. The caller owns the result and destroys it.
matrix make(int r, int c, std::initializer_list<double> v) {
  matrix m;
  matrix_initialize(&m);
  if (!matrix_create(r, c, &m)) ADD_FAILURE() << "matrix_create(" << r << ", " << c << ") refused";
  auto it = v.begin();
  for (int i = 0; i < r; ++i)
    for (int j = 0; j < c; ++j) m.elts[i][j] = *it++;
  return m;
}
// Writes the matrix as a numpy literal. Seventeen significant digits let a double survive the trip
// through text unchanged, so numpy works on the same numbers; Python accepts the trailing commas.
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
  // A matrix with no rows is valid, not an error: it keeps its column count and has no storage.
  ASSERT_EQ(matrix_create(0, 5, &z), 1);
  EXPECT_EQ(z.rows, 0);
  EXPECT_EQ(z.cols, 5);
  EXPECT_EQ(z.mat, nullptr);
  // The average is kept across calls, so 0 can be expected only while no product has been counted;
  // this check has to come before the first one.
  EXPECT_EQ(matrix_mean_dot_length(), 0.0);
  matrix a = make(2, 3, {1, 2, 3, 4, 5, 6}), b = make(3, 4, {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1}), c;
  matrix_initialize(&c);
  double before = matrix_flop_count();
  ASSERT_EQ(matrix_multiply(a, b, &c), 1);
  // The counter also runs on across calls, so only the difference is meaningful. 64 is 8 for each
  // of the 2 x 4 result entries.
  EXPECT_EQ(matrix_flop_count() - before, 64.0);
  // The last column of b is all ones, so this entry is the sum of the second row of a: 4 + 5 + 6.
  EXPECT_EQ(c.elts[1][3], 15.0);
  vector v, r, d;
  vector_initialize(&v);
  vector_initialize(&r);
  vector_initialize(&d);
  ASSERT_EQ(vector_create(3, &v), 1);
  for (int k = 0; k < 3; ++k) v.elts[k] = k + 1;
  ASSERT_EQ(vector_multiply(a, v, &r), 1);
  EXPECT_EQ(r.elts[0], 14.0);
  EXPECT_EQ(r.elts[1], 32.0);
  // The products so far used rows of three elements, hence an average length of 3.
  EXPECT_EQ(matrix_mean_dot_length(), 3.0);
  vector cc;
  vector_initialize(&cc);
  ASSERT_EQ(vector_create(2, &cc), 1);
  cc.elts[0] = 15;
  cc.elts[1] = 30;
  // The return value is the squared length of the difference. The products are 14 and 32 against
  // 15 and 30, so the differences have sizes 1 and 2, giving 1 + 4.
  EXPECT_EQ(vector_multiply_subtract(a, v, cc, &d), 1.0 + 4.0);
  // From here on g stands in for a: a is not used again, and the cleanup list below names g
  // instead of it.
  matrix g = a;
  // Adds one row and two columns. Old entries keep their row and column even though the row length
  // changes, and the new entries are zero.
  matrix_grow(&g, 1, 2);
  EXPECT_EQ(g.rows, 3);
  EXPECT_EQ(g.cols, 5);
  EXPECT_EQ(g.elts[1][2], 6.0);
  EXPECT_EQ(g.elts[2][4], 0.0);
  matrix zr = make(3, 2, {1, 0, 0, 0, NAN, 0}), dz;
  matrix_initialize(&dz);
  // Returns the number of rows dropped. Only the middle row goes: NaN does not count as zero, so
  // the last row stays. When all rows are zero, the result has none.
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
  // The two matrices differ in one entry, chosen to sit on either side of the format switch: with
  // 99 the columns are four characters wide, with 100 they are eleven.
  matrix a = make(2, 2, {1, 2, 3, 99}), b = make(2, 2, {1, 2, 3, 100});
  testing::internal::CaptureStdout();
  matrix_print(a);
  matrix_print(b);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, std::string("   1   2 \n   3  99 \n \n") + "          1          2 \n          3        100 \n \n");
  ornu_test::TempDir dir("numeric_matrix");
  const std::string name = dir.file("b.1D");
  const char* path = name.c_str();
  EXPECT_EQ(matrix_write_file(path, b), 0);
  matrix back;
  matrix_initialize(&back);
  ASSERT_EQ(matrix_read_file(path, 2, 2, &back, 0), 1);
  ASSERT_EQ(back.rows, 2);
  EXPECT_EQ(back.elts[1][1], 100.0);
  testing::internal::CaptureStderr();
  // The file holds 2 x 2 values, so asking for 3 x 2 is refused. The earlier contents of back must
  // not survive the failure, or a caller could mistake them for the file's data.
  EXPECT_EQ(matrix_read_file(path, 3, 2, &back, 0), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // a quiet read says nothing
  EXPECT_EQ(back.rows, 0);
  // A taken name (a dangling link too) is replaced only under the overwrite
  // switch, and a link is replaced, never written through.
  const std::string link = dir.file("link.1D"), target = dir.file("target.1D");
  // The target is never created, so the link dangles. A test that follows links would report the
  // name as free, yet it must count as taken.
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(matrix_write_file(path, a), -1);
  EXPECT_EQ(matrix_write_file(link.c_str(), a), -1);
  const std::string refused = testing::internal::GetCapturedStderr();
  EXPECT_NE(refused.find("attempt to over-write file " + name), std::string::npos) << refused;
  EXPECT_NE(refused.find("attempt to over-write file " + link), std::string::npos) << refused;
  // The target still does not exist, so the refused write did not pass through the link.
  EXPECT_NE(access(target.c_str(), F_OK), 0);
  // The switch is shared by later writes, so it is turned off again right after the two
  // replacements.
  THD_set_overwrite(1);
  EXPECT_EQ(matrix_write_file(path, a), 0);
  EXPECT_EQ(matrix_write_file(link.c_str(), a), 0);
  THD_set_overwrite(0);
  EXPECT_NE(access(target.c_str(), F_OK), 0);
  // Both names were written from the same matrix, so their contents must agree; the missing target
  // shows that link.1D is now a file of its own.
  EXPECT_EQ(dir.read("link.1D"), dir.read("b.1D"));
  // A write that cannot be completed (a full device) is refused, with a message.
  testing::internal::CaptureStderr();
  // This device can be opened, but writing to it reports that no space is left, so the failure
  // shows only once data is really written out.
  EXPECT_EQ(matrix_write_file("/dev/full", b), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("failed to write matrix file /dev/full"), std::string::npos);
  matrix_destroy(&a);
  matrix_destroy(&b);
}

TEST(MatrixSolve, InverseSqrtPsinvAgainstNumpy) {
  // A fixed seed gives the same matrices on each run, so the tight tolerances below are not left
  // to chance.
  std::mt19937 rng(2);
  std::normal_distribution<double> g;
  matrix a;
  matrix_initialize(&a);
  ASSERT_EQ(matrix_create(5, 5, &a), 1);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) a.elts[i][j] = g(rng) + (i == j ? 4 : 0);
  matrix inv, spd, root, x, pinv, xtx;
  for (matrix* m : {&inv, &spd, &root, &x, &pinv, &xtx}) matrix_initialize(m);
  ASSERT_EQ(matrix_inverse(a, &inv), 1);
  // ravel lists the values row by row, the same order as the mat array, so entry k is row k / 5,
  // column k % 5. repr prints enough digits to recover each double exactly.
  auto want = py_numbers("a=" + py_matrix(a) + "\nprint(' '.join(repr(float(v)) for v in np.linalg.inv(a).ravel()))");
  ASSERT_EQ(want.size(), 25u);
  for (int k = 0; k < 25; ++k) EXPECT_NEAR(inv.mat[k], want[k], 1e-12);
  ASSERT_EQ(matrix_inverse_scaled(a, &inv), 1);
  for (int k = 0; k < 25; ++k) EXPECT_NEAR(inv.mat[k], want[k], 1e-12);
  // Square root of a symmetric positive definite matrix.
  matrix at;
  matrix_initialize(&at);
  matrix_transpose(a, &at);
  // The product of a matrix's transpose with the matrix itself is symmetric, and positive definite
  // when the matrix is invertible, as the square root needs.
  ASSERT_EQ(matrix_multiply(at, a, &spd), 1);
  ASSERT_EQ(matrix_sqrt(spd, &root), 1);
  matrix sq;
  matrix_initialize(&sq);
  // The root is judged by squaring it and comparing with the input, so no reference root is
  // needed. The tolerance has a relative part for large entries and a fixed part for those near
  // zero.
  ASSERT_EQ(matrix_multiply(root, root, &sq), 1);
  for (int k = 0; k < 25; ++k) EXPECT_NEAR(sq.mat[k], spd.mat[k], 1e-8 * std::fabs(spd.mat[k]) + 1e-8);
  // Pseudo-inverse of a tall matrix.
  ASSERT_EQ(matrix_create(7, 3, &x), 1);
  for (int i = 0; i < 7; ++i)
    for (int j = 0; j < 3; ++j) x.elts[i][j] = g(rng);
  // Success is 0 here, not 1. The second argument receives the inverse of X^T X, checked further
  // down against numpy; passing null leaves that output out.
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
  // sw has zeros on its diagonal and can be inverted only by exchanging rows. The rows of sing are
  // multiples of each other. tiny is not zero, but an element of 1e-11 is already treated as
  // singular.
  matrix sw = make(2, 2, {0, 1, 1, 0}), sing = make(2, 2, {1, 2, 2, 4}), tiny = make(1, 1, {1e-11}), inv;
  matrix_initialize(&inv);
  EXPECT_EQ(matrix_inverse(sw, &inv), 1);
  EXPECT_EQ(inv.elts[0][1], 1.0);
  EXPECT_EQ(matrix_inverse(sing, &inv), 0);
  EXPECT_EQ(matrix_inverse(tiny, &inv), 0);
  matrix dz = make(2, 2, {2, 0, 0, 0});
  EXPECT_EQ(matrix_inverse_scaled(dz, &inv), 0);
  EXPECT_EQ(inv.rows, 0);  // no half-finished inverse is left behind
  // a matrix that is not square is refused with status 0, not a stop
  matrix wide = make(2, 3, {1, 0, 0, 0, 1, 0});
  testing::internal::CaptureStderr();
  EXPECT_EQ(matrix_inverse(wide, &inv), 0);
  EXPECT_EQ(matrix_inverse_scaled(wide, &inv), 0);
  EXPECT_EQ(matrix_sqrt(wide, &inv), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Matrix error: Illegal dimensions for matrix inversion \n"), std::string::npos) << err;
  EXPECT_NE(err.find("Matrix error: Illegal dimensions for matrix square root \n"), std::string::npos) << err;
  matrix_destroy(&wide);
  matrix id, root;
  matrix_initialize(&id);
  matrix_initialize(&root);
  ASSERT_EQ(matrix_identity(3, &id), 1);
  EXPECT_EQ(matrix_sqrt(id, &root), 1);
  EXPECT_EQ(root.elts[2][2], 1.0);
  matrix c3 = make(2, 3, {1, 2, 0, 0, 0, 0});
  // The result is a list of index pairs ended by -1, -1. Columns 0 and 1 are parallel, giving the
  // pair 0, 1; column 2 is all zero and is reported with -1 as its partner. The caller releases
  // the array with free.
  int* pairs = matrix_find_collinear_columns(c3, 0);
  ASSERT_NE(pairs, nullptr);
  const int want[6] = {0, 1, 2, -1, -1, -1};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(pairs[k], want[k]);
  free(pairs);
  matrix one = make(1, 1, {3}), col = make(2, 1, {-2, 0}), R;
  matrix_initialize(&R);
  // A matrix with a single row is refused with -1, while a 2 x 1 column is accepted and returns 0.
  EXPECT_EQ(matrix_qr_r(one, &R), -1);
  EXPECT_EQ(matrix_qr_r(col, &R), 0);
  // The column (-2, 0) has length 2, and the sign is chosen so that the diagonal of R is not
  // negative.
  EXPECT_EQ(R.elts[0][0], 2.0);
  // R^T R equals X^T X for a random tall matrix.
  matrix X = make(5, 3, {1, 2, 0, -1, 0, 3, 2, 2, 1, 0, 1, 1, 4, -2, 0}), Xt, XtX, Rt, RtR;
  for (matrix* m : {&Xt, &XtX, &Rt, &RtR}) matrix_initialize(m);
  // With X = QR and Q orthogonal, Q cancels and X^T X = R^T R, so R can be checked without ever
  // forming Q.
  matrix_qr_r(X, &R);
  matrix_transpose(X, &Xt);
  ASSERT_EQ(matrix_multiply(Xt, X, &XtX), 1);
  matrix_transpose(R, &Rt);
  ASSERT_EQ(matrix_multiply(Rt, R, &RtR), 1);
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(RtR.mat[k], XtX.mat[k], 1e-12);
  // The product above would be the same if a row of R changed sign, so the sign rule for the
  // diagonal needs its own check.
  for (int i = 0; i < 3; ++i) EXPECT_GE(R.elts[i][i], 0.0);
  matrix U = make(2, 2, {2, 1, 0, 4});
  vector b, x;
  vector_initialize(&b);
  vector_initialize(&x);
  ASSERT_EQ(vector_create(2, &b), 1);
  b.elts[0] = 4;
  b.elts[1] = 8;
  // Solved from the bottom up: 4 * x1 = 8 gives 2, then 2 * x0 + 2 = 4 gives 1.
  ASSERT_EQ(vector_solve_upper(U, b, &x), 1);
  EXPECT_EQ(x.elts[0], 1.0);
  EXPECT_EQ(x.elts[1], 2.0);
  // Solved from the top down: 2 * x0 = 4 gives 2, then 2 + 4 * x1 = 8 gives 1.5.
  ASSERT_EQ(vector_solve_upper_transposed(U, b, &x), 1);  // [2 0; 1 4] x = b
  EXPECT_EQ(x.elts[0], 2.0);
  EXPECT_EQ(x.elts[1], 1.5);
  // a longer right side: its first n values are solved
  vector b3;
  vector_initialize(&b3);
  ASSERT_EQ(vector_create(3, &b3), 1);
  b3.elts[0] = 4;
  b3.elts[1] = 8;
  b3.elts[2] = 99;
  ASSERT_EQ(vector_solve_upper(U, b3, &x), 1);
  ASSERT_EQ(x.dim, 2);
  EXPECT_EQ(x.elts[0], 1.0);
  EXPECT_EQ(x.elts[1], 2.0);
  // The two solves treat the surplus differently: the plain one returns only the solved values,
  // while the transposed one keeps the full length and passes the extra 99 through.
  ASSERT_EQ(vector_solve_upper_transposed(U, b3, &x), 1);
  ASSERT_EQ(x.dim, 3);
  EXPECT_EQ(x.elts[0], 2.0);
  EXPECT_EQ(x.elts[1], 1.5);
  EXPECT_EQ(x.elts[2], 99.0);
  vector_destroy(&b3);
  for (matrix* m : {&sw, &sing, &tiny, &inv, &dz, &id, &root, &c3, &one, &col, &R, &X, &Xt, &XtX, &Rt, &RtR, &U})
    matrix_destroy(m);
  vector_destroy(&b);
  vector_destroy(&x);
}

// Inconsistent operands are refused with a status and a message naming the
// routine; the result record, stale on entry, is left empty.
TEST(MatrixFailures, RefusedMatrixResultsAreEmptyAndReported) {
  matrix a23 = make(2, 3, {1, 2, 3, 4, 5, 6}), a32 = make(3, 2, {1, 2, 3, 4, 5, 6});
  matrix sing = make(2, 2, {1, 2, 2, 4}), zero = make(3, 2, {0, 0, 0, 0, 0, 0});
  // The second row of flat is zero, so a triangular solve meets a zero on the diagonal and would
  // have to divide by it.
  matrix flat = make(2, 2, {1, 2, 0, 0}), rhs = make(2, 1, {1, 1});
  ornu_test::TempDir dir("numeric_matrix");
  const std::string name = dir.file("sing.1D");
  const char* path = name.c_str();
  ASSERT_EQ(matrix_write_file(path, sing), 0);
  // One refused call with its expected status and message. The calls capture the operands by
  // reference, so the operands must stay alive until the loop over the table has finished.
  struct Case {
    const char* name;
    std::function<int(matrix*)> call;
    int status;
    std::string message;  // empty: the failure is silent
  };
  const Case cases[] = {
      {"negative rows", [&](matrix* m) { return matrix_create(-1, 2, m); }, 0,
       "Matrix error: Illegal dimensions for new matrix \n"},
      {"negative columns", [&](matrix* m) { return matrix_create(2, -3, m); }, 0,
       "Matrix error: Illegal dimensions for new matrix \n"},
      {"negative identity", [&](matrix* m) { return matrix_identity(-2, m); }, 0,
       "Matrix error: Illegal dimensions for identity matrix \n"},
      {"sum of mismatched shapes", [&](matrix* m) { return matrix_add(a23, a32, m); }, 0,
       "Matrix error: Incompatible dimensions for matrix addition \n"},
      {"difference of mismatched shapes", [&](matrix* m) { return matrix_subtract(a23, a32, m); }, 0,
       "Matrix error: Incompatible dimensions for matrix subtraction \n"},
      {"product of mismatched shapes", [&](matrix* m) { return matrix_multiply(a23, a23, m); }, 0,
       "Matrix error: Incompatible dimensions for matrix multiplication \n"},
      {"singular inverse", [&](matrix* m) { return matrix_inverse(sing, m); }, 0, ""},
      {"singular scaled inverse", [&](matrix* m) { return matrix_inverse_scaled(sing, m); }, 0, ""},
      {"non-square inverse", [&](matrix* m) { return matrix_inverse(a23, m); }, 0,
       "Matrix error: Illegal dimensions for matrix inversion \n"},
      {"non-square scaled inverse", [&](matrix* m) { return matrix_inverse_scaled(a32, m); }, 0,
       "Matrix error: Illegal dimensions for matrix inversion \n"},
      {"non-square root", [&](matrix* m) { return matrix_sqrt(a32, m); }, 0,
       "Matrix error: Illegal dimensions for matrix square root \n"},
      {"pseudo-inverse of zero", [&](matrix* m) { return matrix_psinv(zero, nullptr, m); }, -1, ""},
      {"unreadable matrix file",
       [&](matrix* m) { return matrix_read_file("/nonexistent/numeric_matrix.1D", 2, 2, m, 1); }, 0,
       "Matrix error: Unable to read matrix from file: /nonexistent/numeric_matrix.1D \n"},
      {"matrix file of another size", [&](matrix* m) { return matrix_read_file(path, 3, 2, m, 1); }, 0,
       "Matrix error: In matrix file: " + std::string(path) + "   Expected: 3 x 2   Actual: 2 x 2 \n"},
      {"no matrix file name", [&](matrix* m) { return matrix_read_file(nullptr, 2, 2, m, 0); }, 0,
       "Matrix error: Missing matrix file name \n"},
      {"triangular solve with zero diagonal", [&](matrix* m) { return matrix_solve_upper(flat, rhs, m); }, 0,
       "matrix_solve_upper: singular triangular matrix"},
      {"triangular solve with a long right side",
       [&](matrix* m) { return matrix_solve_upper_transposed(sing, a32, m); }, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case with a filled 2 x 2 result, so that a routine which returns early without
    // clearing its output is noticed.
    matrix out = make(2, 2, {9, 9, 9, 9});
    testing::internal::CaptureStderr();
    const int status = c.call(&out);
    const std::string err = testing::internal::GetCapturedStderr();
    // The status is compared per case because the pseudo-inverse reports failure as -1, while the
    // other routines in the table use 0.
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(out.rows, 0);
    EXPECT_EQ(out.cols, 0);
    EXPECT_EQ(out.mat, nullptr);
    // An empty message demands complete silence on stderr; otherwise the expected text need only
    // appear somewhere in the output.
    if (c.message.empty())
      EXPECT_EQ(err, "");
    else
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    matrix_destroy(&out);
  }
  // a bad augmentation index is reported and leaves b as it was
  const int bad_row[1] = {2};
  matrix kept = make(1, 1, {7});
  testing::internal::CaptureStderr();
  EXPECT_EQ(matrix_augment_01_columns(sing, 1, bad_row, &kept), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "** ERROR: bad index in matrix_augment_01_columns\n");
  ASSERT_EQ(kept.rows, 1);
  ASSERT_EQ(kept.cols, 1);
  EXPECT_EQ(kept.elts[0][0], 7.0);
  matrix_destroy(&kept);
  for (matrix* m : {&a23, &a32, &sing, &zero, &flat, &rhs}) matrix_destroy(m);
}

TEST(MatrixFailures, RefusedVectorResultsAreEmptyAndReported) {
  // Operands of length 1, 2 and 3 against a 2 x 3 and a 2 x 2 matrix give both too short and too
  // long partners for the products and solves.
  matrix a23 = make(2, 3, {1, 2, 3, 4, 5, 6}), up = make(2, 2, {2, 1, 0, 4});
  vector v1, v2, v3;
  vector_initialize(&v1);
  vector_initialize(&v2);
  vector_initialize(&v3);
  ASSERT_EQ(vector_create(1, &v1), 1);
  ASSERT_EQ(vector_create(2, &v2), 1);
  ASSERT_EQ(vector_create(3, &v3), 1);
  // No status is stored, because each refused vector call has to yield 0. vector_multiply_subtract
  // returns a number instead of a status, so its entry turns the failure value -1.0 into 0.
  struct Case {
    const char* name;
    std::function<int(vector*)> call;
    std::string message;
  };
  const Case cases[] = {
      {"negative length", [&](vector* v) { return vector_create(-1, v); },
       "Matrix error: Illegal dimensions for new vector \n"},
      {"negative uninitialised length", [&](vector* v) { return vector_create_uninit(-4, v); },
       "Matrix error: Illegal dimensions for new vector \n"},
      {"sum of mismatched lengths", [&](vector* v) { return vector_add(v2, v3, v); },
       "Matrix error: Incompatible dimensions for vector addition \n"},
      {"difference of mismatched lengths", [&](vector* v) { return vector_subtract(v3, v2, v); },
       "Matrix error: Incompatible dimensions for vector subtraction \n"},
      {"product with a short vector", [&](vector* v) { return vector_multiply(a23, v2, v); },
       "Matrix error: Incompatible dimensions for vector multiplication: 2x3 X 2 \n"},
      {"transposed product with a long vector", [&](vector* v) { return vector_multiply_transpose(a23, v3, v); },
       "Matrix error: Incompatible dimensions for vector_multiply_transpose: [2x3]' X 3 \n"},
      {"multiply-subtract of mismatched sizes",
       [&](vector* v) { return vector_multiply_subtract(a23, v2, v2, v) == -1.0 ? 0 : 1; },
       "Matrix error: Incompatible dimensions for vector multiplication-subtraction \n"},
      {"triangular solve with a short right side", [&](vector* v) { return vector_solve_upper(up, v1, v); }, ""},
      {"transposed solve with non-square factor",
       [&](vector* v) { return vector_solve_upper_transposed(a23, v2, v); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vector out;
    vector_initialize(&out);
    // Gives the result a length of 2 beforehand, so that an output left unchanged would fail the
    // checks for length 0 and no storage.
    ASSERT_EQ(vector_create(2, &out), 1);
    testing::internal::CaptureStderr();
    const int status = c.call(&out);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.dim, 0);
    EXPECT_EQ(out.elts, nullptr);
    if (c.message.empty())
      EXPECT_EQ(err, "");  // bad shapes for a triangular solve are no error
    else
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    vector_destroy(&out);
  }
  testing::internal::CaptureStderr();
  // The dot product has neither a status nor a result record, so it reports mismatched lengths by
  // returning NaN together with the message.
  EXPECT_TRUE(std::isnan(vector_dot(v2, v3)));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Matrix error: Incompatible dimensions for vector dot product \n"), std::string::npos);
  for (matrix* m : {&a23, &up}) matrix_destroy(m);
  vector_destroy(&v1);
  vector_destroy(&v2);
  vector_destroy(&v3);
}
