// Matrix inverse, products, Kronecker product and transposes against numpy;
// the refusals of bad shapes, types, recycled outputs and aliasing.
#include "surface/mesh/matrix_ops.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "surface/log/time_strings.h"
#include "surface/mesh/factorial_kronecker.h"
#include "surface/mesh/typed_array_ops.h"
#include "tests/support/oracle.h"

namespace {

// The numbers a numpy snippet prints (numpy imported as np); empty when it failed.
std::vector<double> numpy_numbers(const std::string &code) {
  // A failed Python run turns into an empty vector. The size check in expect_matches then reports
  // it, so a missing oracle cannot pass as a match.
  const ornu_test::RunResult r = ornu_test::run_python("import numpy as np\n" + code + "\n");
  return r.ok() ? ornu_test::parse_numbers(r.out) : std::vector<double>{};
}

// A record filled from rand() and the numpy literal of the same matrix.
PLIV_MX_VEC *random_matrix(int tp, int nr, int nc, std::string &lit) {
  const int dims[2] = {nr, nc};
  PLIV_MX_VEC *v = PLIV_NewMxVec(tp, 2, dims, 1);
  std::ostringstream s;
  // Nine digits print the test values exactly. The doubles are multiples of 1/64, and the longest,
  // such as 10.546875, needs eight significant digits, more than the stream's default of six.
  s.precision(9);
  s << "np.array([";
  for (int i = 0; i < nr; ++i) {
    s << "[";
    for (int j = 0; j < nc; ++j) {
      // Records are stored by columns while the literal is written by rows, so the loops run over
      // rows and the index does the conversion. In a 2 x 3 matrix, row 1 and column 2 land at 1 +
      // 2 * 2 = 5.
      const int p = i + j * nr;
      if (tp == PLIV_double) {
        v->double_data[p] = std::rand() % 19 - 9 + (std::rand() % 100) / 64.0;
        s << v->double_data[p] << ",";
      } else {
        // Halves and quarters are exact in single precision, so the record and the numpy literal
        // start from identical numbers.
        v->complex_data[p] = {static_cast<float>(std::rand() % 9 - 4) / 2, static_cast<float>(std::rand() % 7 - 3) / 4};
        s << "complex(" << v->complex_data[p].r << "," << v->complex_data[p].i << "),";
      }
    }
    s << "],";
  }
  s << "])";
  lit = s.str();
  return v;
}

// Values of a record in numpy's "F" order, real and imaginary parts apart.
std::string print_code(const std::string &expr) {
  // Flattening by columns gives the same order as the record's storage, so the values can be
  // compared index by index. Two numbers are printed per value, even for real matrices, which
  // keeps one format for both types.
  return "r = np.atleast_2d(" + expr + ")\nfor x in r.flatten(order='F'):\n  print(np.real(x), np.imag(x))\n";
}

void expect_matches(const PLIV_MX_VEC *v, const std::vector<double> &want, double tol) {
  // The oracle supplies a real and an imaginary part per value, hence twice N_vals. The fatal
  // check leaves this helper before want is indexed out of range, but the calling test carries on.
  ASSERT_EQ(static_cast<int>(want.size()), 2 * v->N_vals) << "oracle failed";
  for (int k = 0; k < v->N_vals; ++k) {
    if (v->tp == PLIV_double) {
      EXPECT_NEAR(v->double_data[k], want[2 * k], tol) << k;
    } else {
      EXPECT_NEAR(v->complex_data[k].r, want[2 * k], tol) << k;
      EXPECT_NEAR(v->complex_data[k].i, want[2 * k + 1], tol) << k;
    }
  }
}

TEST(MatrixOps, InverseAgainstNumpy) {
  std::srand(11);
  for (int tp : {PLIV_double, PLIV_complex}) {
    for (int n : {1, 3, 6}) {
      std::string lit;
      PLIV_MX_VEC *a = random_matrix(tp, n, n, lit);
      for (int k = 0; k < n; ++k) {  // keep it well conditioned
        if (tp == PLIV_double)
          a->double_data[k + k * n] += 20;
        else
          a->complex_data[k + k * n].r += 20;
      }
      // The literal gets the same diagonal shift as the record above. If one changes without the
      // other, numpy inverts a different matrix.
      lit = "(" + lit + " + 20*np.eye(" + std::to_string(n) + "))";
      PLIV_MX_VEC *inv = PLIV_MxVecInverse(a, nullptr);
      ASSERT_NE(inv, nullptr);
      // Complex values are stored in single precision, so their tolerance is far wider than the
      // one for doubles.
      expect_matches(inv, numpy_numbers(print_code("np.linalg.inv(" + lit + ")")), tp == PLIV_double ? 1e-12 : 1e-5);
      PLIV_FreeMxVec(a);
      PLIV_FreeMxVec(inv);
    }
  }
}

TEST(MatrixOps, InverseEdgeCases) {
  const int d11[] = {1, 1}, d22[] = {2, 2}, d23[] = {2, 3};
  PLIV_MX_VEC *a = PLIV_NewMxVec(PLIV_double, 2, d11, 1);
  // This value and the 1e-11 used below bracket the singularity limit for a 1 x 1 matrix. A
  // magnitude of 1e-10 is still inverted, to -1e10, and the negative sign does not cause a
  // refusal; 1e-11 is reported as near singular.
  a->double_data[0] = -1e-10;
  PLIV_MX_VEC *inv = PLIV_MxVecInverse(a, nullptr);
  ASSERT_NE(inv, nullptr);
  EXPECT_DOUBLE_EQ(inv->double_data[0], -1e10);
  a->double_data[0] = 1e-11;
  testing::internal::CaptureStderr();
  // The refused call returns null instead of the output it was handed, so inv still belongs to the
  // test and is freed at the end.
  EXPECT_EQ(PLIV_MxVecInverse(a, inv), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Near singular or badly scaled"), std::string::npos);

  PLIV_MX_VEC *b = PLIV_NewMxVec(PLIV_double, 2, d22, 1);
  const double rows_1234[] = {1, 3, 2, 4};  // rows (1, 2) and (3, 4)
  for (int k = 0; k < 4; ++k) b->double_data[k] = rows_1234[k];
  PLIV_MX_VEC *bi = PLIV_MxVecInverse(b, nullptr);
  // The determinant is 1 * 4 - 2 * 3 = -2, which gives the inverse rows (-2, 1) and (1.5, -0.5).
  // They are listed by columns here to match the storage.
  const double want[] = {-2, 1.5, 1, -0.5};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(bi->double_data[k], want[k], 1e-15);
  EXPECT_EQ(b->double_data[0], 1.0);  // the argument is not changed

  PLIV_MX_VEC *r = PLIV_NewMxVec(PLIV_double, 2, d23, 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_MxVecInverse(r, nullptr), nullptr);
  // A valid 2 x 2 record is offered as output to show that the shape refusal leaves it alone; its
  // first value is checked again below and must still be -2.
  EXPECT_EQ(PLIV_MxVecInverse(r, bi), nullptr);
  EXPECT_EQ(PLIV_MxVecInverse(b, b), nullptr);  // the output cannot be the matrix
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Cannot invert non square matrix"), std::string::npos);
  EXPECT_NE(err.find("must not be the matrix"), std::string::npos);
  EXPECT_NEAR(bi->double_data[0], -2.0, 1e-15);
  // Only the first two sizes count: a one-value vector is a 1 x 1 matrix.
  const int d1[] = {1};
  PLIV_MX_VEC *v = PLIV_NewMxVec(PLIV_double, 1, d1, 1);
  v->double_data[0] = 4.0;
  PLIV_MX_VEC *vi = PLIV_MxVecInverse(v, nullptr);
  ASSERT_NE(vi, nullptr);
  EXPECT_EQ(vi->double_data[0], 0.25);
  for (PLIV_MX_VEC *p : {a, inv, b, bi, r, v, vi}) PLIV_FreeMxVec(p);
}

TEST(MatrixOps, ProductsAgainstNumpy) {
  std::srand(5);
  // The cases cover the four pairings of real and complex operands with a p x q by q x s product.
  // The long inner extent of 1200 in the last two steers the general call to the other engine.
  struct Case {
    int ta, tb, p, q, s;
  } cases[] = {{PLIV_double, PLIV_double, 3, 2, 4},    {PLIV_double, PLIV_complex, 3, 2, 4},
               {PLIV_complex, PLIV_double, 2, 5, 3},   {PLIV_complex, PLIV_complex, 4, 3, 2},
               {PLIV_double, PLIV_double, 2, 1200, 3},  // the rectangular engine
               {PLIV_complex, PLIV_double, 2, 1200, 2}};
  for (const Case &c : cases) {
    std::string la, lb;
    PLIV_MX_VEC *a = random_matrix(c.ta, c.p, c.q, la);
    PLIV_MX_VEC *b = random_matrix(c.tb, c.q, c.s, lb);
    PLIV_MX_VEC *ab = PLIV_MxVecMult(a, b, nullptr, 0);
    ASSERT_NE(ab, nullptr);
    EXPECT_EQ(ab->dims[0], c.p);
    EXPECT_EQ(ab->dims[1], c.s);
    const bool complex = c.ta == PLIV_complex || c.tb == PLIV_complex;
    const std::vector<double> want = numpy_numbers(print_code(la + " @ " + lb));
    // One complex operand is enough to make the result complex and single precision. The looser
    // tolerance also leaves room for rounding in sums of 1200 terms.
    expect_matches(ab, want, complex ? 2e-3 : 1e-9);
    PLIV_etime2(nullptr, nullptr, nullptr);
    // Small shapes go through this engine here too, and both results are held against the same
    // numpy answer, so the choice of engine must not change the product.
    PLIV_MX_VEC *rect = PLIV_MxVecMultRect(a, b, nullptr, 0);  // the rectangular engine asked for directly
    ASSERT_NE(rect, nullptr);
    // The engine restarts its named clock, which enters the table.
    ASSERT_EQ(PLIV_named_clocks()->N_NamedClocks, 1);
    EXPECT_STREQ(PLIV_named_clocks()->NamedClocks[0].name, "PLIV_MxVecMultRect_Engine");
    expect_matches(rect, want, complex ? 2e-3 : 1e-9);
    PLIV_FreeMxVec(rect);
    PLIV_MX_VEC *at = PLIV_MxVecTranspose(a, nullptr);
    // The transpose of a complex matrix is the conjugate transpose, so imaginary parts change
    // sign. For real matrices conj() has no effect and one expression serves both.
    expect_matches(at, numpy_numbers(print_code(la + ".conj().T")), 1e-12);
    for (PLIV_MX_VEC *x : {a, b, ab, at}) PLIV_FreeMxVec(x);
  }
}

TEST(MatrixOps, SymmetricOutputAndVectors) {
  std::srand(3);
  std::string la;
  // The long inner extent selects the rectangular engine, the one that supports the symmetric bit,
  // while the product stays a small 4 x 4.
  PLIV_MX_VEC *a = random_matrix(PLIV_double, 4, 1500, la);
  PLIV_MX_VEC *b = PLIV_MxVecTranspose(a, nullptr);
  PLIV_MX_VEC *full = PLIV_MxVecMult(a, b, nullptr, 0);
  PLIV_MX_VEC *sym = PLIV_MxVecMult(a, b, nullptr, PLIV_MXV_SYMMETRIC_OUTPUT);
  ASSERT_NE(sym, nullptr);
  // Equality is exact here: the symmetric shortcut must yield the same doubles as the full
  // product, not just close ones.
  for (int k = 0; k < 16; ++k) EXPECT_EQ(sym->double_data[k], full->double_data[k]);
  // The symmetric bit with a second operand that is not the transpose is refused.
  b->double_data[1] += 1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_MxVecMult(a, b, nullptr, PLIV_MXV_SYMMETRIC_OUTPUT), nullptr);
  // A given transpose of the wrong extents is refused.
  EXPECT_EQ(PLIV_MxVecMult_Engine(a, b, nullptr, a, 0), nullptr);
  // The output may not be an operand.
  EXPECT_EQ(PLIV_MxVecMult(full, full, full, 0), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("not the transpose of the first"), std::string::npos);
  EXPECT_NE(err.find("transposed operand"), std::string::npos);
  EXPECT_NE(err.find("must not be an operand"), std::string::npos);

  // Plain engine with the bit: a notice, then the full product.
  testing::internal::CaptureStderr();
  // A 4 x 4 product is too small for the rectangular engine, so the symmetric bit brings a notice
  // and not a refusal.
  PLIV_MX_VEC *sq = PLIV_MxVecMult(full, full, nullptr, PLIV_MXV_SYMMETRIC_OUTPUT);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("No optimization for symmetric output yet!"),
            std::string::npos);
  EXPECT_NE(sq, nullptr);

  const int d4[] = {4}, d13[] = {1, 3}, d23[] = {2, 3}, d3[] = {3};
  PLIV_MX_VEC *v4 = PLIV_NewMxVec(PLIV_double, 1, d4, 1), *r13 = PLIV_NewMxVec(PLIV_double, 2, d13, 1);
  for (int k = 0; k < 4; ++k) v4->double_data[k] = k + 1;
  for (int k = 0; k < 3; ++k) r13->double_data[k] = 10 * (k + 1);
  PLIV_MX_VEC *outer = PLIV_MxVecMult(v4, r13, nullptr, 0);
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(outer->dims[0], 4);
  EXPECT_EQ(outer->dims[1], 3);
  // The vector of four acts as a 4 x 1 column, so the product with a 1 x 3 row is 4 x 3. Row 3,
  // column 2 is at index 3 + 2 * 4 = 11 and holds 4 * 30 = 120.
  EXPECT_EQ(outer->double_data[3 + 2 * 4], 120.0);
  PLIV_MX_VEC *m23 = PLIV_NewMxVec(PLIV_double, 2, d23, 1), *v3 = PLIV_NewMxVec(PLIV_double, 1, d3, 1);
  PLIV_MX_VEC *col = PLIV_MxVecMult(m23, v3, nullptr, 0);
  ASSERT_NE(col, nullptr);
  EXPECT_EQ(col->dims[1], 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_MxVecMult(m23, m23, nullptr, 0), nullptr);
  // The product needs a 2 x 1 output and outer is 4 x 3. The refusal comes before anything is
  // written, which the repeated check for 120 confirms.
  EXPECT_EQ(PLIV_MxVecMult(m23, v3, outer, 0), nullptr);  // recycled output of the wrong extents
  const std::string e2 = testing::internal::GetCapturedStderr();
  EXPECT_NE(e2.find("Incompatible dimensions for matrix multiplications"), std::string::npos);
  EXPECT_NE(e2.find("Recycled vector dims[0]=4, dims[0]=2 needed."), std::string::npos);
  EXPECT_EQ(outer->double_data[3 + 2 * 4], 120.0);
  for (PLIV_MX_VEC *p : {a, b, full, sym, sq, v4, r13, outer, m23, v3, col}) PLIV_FreeMxVec(p);
}

TEST(MatrixOps, KroneckerAgainstNumpy) {
  std::srand(9);
  std::string la, lb;
  PLIV_MX_VEC *a = random_matrix(PLIV_double, 2, 3, la);
  PLIV_MX_VEC *b = random_matrix(PLIV_double, 3, 2, lb);
  PLIV_MX_VEC *k = PLIV_KronProd(a, b);
  ASSERT_NE(k, nullptr);
  // Extents multiply: 2 x 3 with 3 x 2 gives 2 * 3 rows and 3 * 2 columns.
  EXPECT_EQ(k->dims[0], 6);
  EXPECT_EQ(k->dims[1], 6);
  expect_matches(k, numpy_numbers(print_code("np.kron(" + la + "," + lb + ")")), 1e-12);
  const int d22[] = {2, 2}, d4[] = {4};
  PLIV_MX_VEC *c = PLIV_NewMxVec(PLIV_complex, 2, d22, 1), *v = PLIV_NewMxVec(PLIV_double, 1, d4, 1);
  testing::internal::CaptureStderr();
  // Three refusals are checked, each returning null: a complex operand, a one-dimensional record
  // and a null operand.
  EXPECT_EQ(PLIV_KronProd(c, a), nullptr);
  EXPECT_EQ(PLIV_KronProd(v, a), nullptr);
  EXPECT_EQ(PLIV_KronProd(nullptr, a), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Only for PLIV_double matrices for the moment."), std::string::npos);
  EXPECT_NE(err.find("Bad input matrix ndims"), std::string::npos);
  for (PLIV_MX_VEC *p : {a, b, k, c, v}) PLIV_FreeMxVec(p);
}

}  // namespace
