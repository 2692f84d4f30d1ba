// The typed array record: shapes and refusals, the description text, the
// element-wise operations, factorials and the text files round trip.
#include "surface/mesh/typed_array.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "surface/mesh/factorial_kronecker.h"
#include "surface/mesh/typed_array_files.h"
#include "surface/mesh/typed_array_ops.h"
#include "tests/support/oracle.h"

namespace {

// Exercises a record that holds a type code, dimensions and one flat block of values, stored here
// with the first index running fastest. Records are created, described, combined and written to or
// read from text files, and failures show as a null or 0 result with a message on stderr.
// Operations either make a new record or fill one passed for reuse, and each distinct record is
// freed once. This helper copies an allocated description into a string and frees it.
std::string take(char *s) {
  std::string out = s ? s : "<NULL>";
  std::free(s);
  return out;
}

TEST(TypedArray, ShapesAndRefusals) {
  int dims49[49];
  for (int &d : dims49) d = 1;
  // 49 dimensions is the most that is accepted; the first refused case below asks for 50.
  PLIV_MX_VEC *v = PLIV_NewMxNullVec(PLIV_double, 49, dims49, 1);
  EXPECT_NE(v, nullptr);
  PLIV_FreeMxVec(v);
  struct Case {
    int n;
    std::vector<int> dims;
    const char *msg;
  } refused[] = {{50, std::vector<int>(50, 1), "N_dims > 49"},
                 {0, {1}, "N_dims < 1"},
                 {2, {3, 0}, "Negative dims"},
                 {2, {65536, 65536}, "Negative dims"}};
  // 65536 * 65536 is 2^32, too large for a 32-bit int count, and is refused with the same message
  // as a dimension of 0.
  for (const Case &c : refused) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_NewMxNullVec(PLIV_double, c.n, c.dims.data(), 1), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(c.msg), std::string::npos) << c.msg;
  }
  const int d4[] = {4}, d234[] = {2, 3, 4};
  v = PLIV_NewMxVec(PLIV_int, 1, d4, 1);
  EXPECT_EQ(v->N_vals, 4);
  // A dimension that is not used reads as 1, so a vector of 4 can be taken as 4 x 1.
  EXPECT_EQ(v->dims[1], 1);
  EXPECT_EQ(v->cum_dims[0], 4);
  EXPECT_EQ(v->cum_dims[1], 0);
  // The typed pointer is the same address as data, and the pointer for another type stays null, so
  // the block must be released only once.
  EXPECT_EQ(v->int_data, v->data);
  EXPECT_EQ(v->double_data, nullptr);
  PLIV_FreeMxVec(v);
  v = PLIV_NewMxVec(PLIV_double, 3, d234, 1);
  EXPECT_EQ(v->N_vals, 24);
  // cum_dims holds running products, 2 * 3 = 6 here. The last entry stays 0, as the full product
  // of 24 is in N_vals.
  EXPECT_EQ(v->cum_dims[1], 6);
  EXPECT_EQ(v->cum_dims[2], 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_NewMxAllocVec(v), 0);  // storage is never replaced
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Non null vector pointers"), std::string::npos);
  PLIV_FreeMxVec(v);

  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_NewMxVec(9, 1, d4, 1), nullptr);
  double arr[4];
  EXPECT_EQ(PLIV_VecToMxVec(7, 1, d4, 1, arr), nullptr);  // arr stays with the caller
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Bad type"), std::string::npos);
  EXPECT_NE(err.find("Failed to allocate"), std::string::npos);
  // With a null array the record is still made, but it has no storage.
  v = PLIV_VecToMxVec(PLIV_double, 1, d4, 1, nullptr);
  EXPECT_EQ(v->data, nullptr);
  PLIV_FreeMxVec(v);
  // Freeing null is allowed and returns null.
  EXPECT_EQ(PLIV_FreeMxVec(nullptr), nullptr);

  v = PLIV_NewMxVec(PLIV_complex, 1, d4, 1);
  const PLIV_complex_t z = {1.0f, -2.0f};
  EXPECT_EQ(PLIV_MxVecInit(v, &z), 1);
  // One value is copied into every element, so the last of the four is the one to look at.
  EXPECT_FLOAT_EQ(v->complex_data[3].i, -2.0f);
  PLIV_FreeMxVec(v);
}

TEST(TypedArray, DescriptionText) {
  const int d20[] = {20};
  PLIV_MX_VEC *v = PLIV_NewMxVec(PLIV_double, 1, d20, 1);
  for (int k = 0; k < 20; ++k) v->double_data[k] = k;
  std::string s = take(PLIV_MxVec_Info(v, 1, "T:"));
  EXPECT_EQ(s.rfind("T:mxv: ", 0), 0u);
  EXPECT_NE(s.find("data type: 4 (double)\nfdf: 1\nN_dims: 1\nN_vals: 20\nm is NULL\ndims: 20 \n"), std::string::npos);
  // At detail 1 a long vector is cut to its first two and last three values; the values equal
  // their indices, which shows which ones were kept.
  EXPECT_NE(s.find("         0.000000, 1.000000, ..., 17.000000, 18.000000, 19.000000\n"), std::string::npos);
  EXPECT_NE(take(PLIV_MxVec_Info(v, -1, nullptr)).find("18.000000, 19.000000"), std::string::npos);
  EXPECT_NE(take(PLIV_MxVec_Info(v, 0, nullptr)).find("         Empty vector.\n"), std::string::npos);
  // For a null record the title is left out too.
  EXPECT_EQ(take(PLIV_MxVec_Info(nullptr, 1, "T")), "NULL mxv.");
  FILE *f = std::tmpfile();
  PLIV_ShowMxVec(v, 1, f, "T:");
  std::rewind(f);
  // Seven bytes are read into eight; the initialiser zeroes the rest, so the text stays
  // terminated.
  char head[8] = "";
  EXPECT_EQ(std::fread(head, 1, 7, f), 7u);
  std::fclose(f);
  EXPECT_STREQ(head, "T:mxv: ");
  EXPECT_EQ(PLIV_MxVecSameDims2(1, d20, v), 1);
  const int d21[] = {21};
  EXPECT_EQ(PLIV_MxVecSameDims2(1, d21, v), 0);
  PLIV_FreeMxVec(v);

  const int d77[] = {7, 7};
  v = PLIV_NewMxVec(PLIV_double, 2, d77, 1);
  // Sets up the matrix view m over the record. A second call is refused, as the view exists
  // already.
  ASSERT_EQ(PLIV_MxVecBuildMat(v), 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_MxVecBuildMat(v), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("m is not null here"), std::string::npos);
  s = take(PLIV_MxVec_Info(v, 1, nullptr));
  // A 7 x 7 matrix is shortened as well: five columns are printed and dots stand for the rest.
  EXPECT_NE(s.find("m is setup (rows: 7, cols: 7)\n0   0   0   0   0   ...\n"), std::string::npos);
  EXPECT_NE(s.find("...  ...   ...   ...   ...\n"), std::string::npos);
  PLIV_FreeMxVec(v);
}

TEST(TypedArray, ElementWiseOperations) {
  const int d23[] = {2, 3};
  PLIV_MX_VEC *a = PLIV_NewMxVec(PLIV_double, 2, d23, 1);
  PLIV_MX_VEC *c = PLIV_NewMxVec(PLIV_complex, 2, d23, 1);
  for (int k = 0; k < 6; ++k) {
    a->double_data[k] = 2.0;
    c->complex_data[k] = {1.0f, 3.0f};
  }
  // A third argument of 0 subtracts: 2 - (1 + 3i) = 1 - 3i. Mixing double and complex gives a
  // complex result.
  PLIV_MX_VEC *diff = PLIV_MxVecAdd(a, c, 0, nullptr);
  ASSERT_NE(diff, nullptr);
  EXPECT_EQ(diff->tp, PLIV_complex);
  EXPECT_FLOAT_EQ(diff->complex_data[5].r, 1.0f);
  EXPECT_FLOAT_EQ(diff->complex_data[5].i, -3.0f);
  PLIV_MX_VEC *keep = PLIV_MxVecCopy(a, nullptr);
  testing::internal::CaptureStderr();
  // keep is a double record and the sum would be complex, so it can't be reused; the call fails
  // and leaves its values as they were.
  EXPECT_EQ(PLIV_MxVecAdd(a, c, 1, keep), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Recycled vector of type 4, type 5 needed."),
            std::string::npos);
  EXPECT_EQ(keep->double_data[0], 2.0);

  // Coercion with and without the absolute flag.
  c->complex_data[0] = {3.0f, 4.0f};
  // With the absolute flag 3 + 4i becomes its modulus 5; without it, the real part 3 is taken.
  PLIV_MX_VEC *m = PLIV_CoerceMxVec(c, PLIV_double, 1, nullptr);
  EXPECT_DOUBLE_EQ(m->double_data[0], 5.0);
  // m is passed for reuse and comes back as the result, so r and m are one record.
  PLIV_MX_VEC *r = PLIV_CoerceMxVec(c, PLIV_double, 0, m);
  EXPECT_EQ(r, m);
  EXPECT_DOUBLE_EQ(m->double_data[0], 3.0);
  a->double_data[0] = -2.5;
  PLIV_MX_VEC *z = PLIV_CoerceMxVec(a, PLIV_complex, 1, nullptr);
  EXPECT_FLOAT_EQ(z->complex_data[0].r, 2.5f);
  testing::internal::CaptureStderr();
  // Coercion to the type the record already has is refused; PLIV_MxVecCopy is the call that
  // duplicates a record.
  EXPECT_EQ(PLIV_CoerceMxVec(a, PLIV_double, 0, nullptr), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Type combo not supported"), std::string::npos);

  // Identity of a 3 x 2 and of a 2 x 3; row swaps.
  const int d32[] = {3, 2};
  PLIV_MX_VEC *i32 = PLIV_MxVecIdentity(PLIV_double, 2, d32, nullptr);
  // Stored column by column: (1,0,0) and then (0,1,0), which puts the ones at 0 and 4.
  const double want32[] = {1, 0, 0, 0, 1, 0};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(i32->double_data[k], want32[k]);
  PLIV_MX_VEC *i23 = PLIV_MxVecIdentity(PLIV_double, 2, d23, nullptr);
  // With only two rows the second one moves to index 3, while index 4 is row 0 of column 2.
  EXPECT_EQ(i23->double_data[4], 0.0);
  EXPECT_EQ(i23->double_data[3], 1.0);
  EXPECT_EQ(PLIV_MxVecSwapRows(i32, 0, 2), 1);
  // Swapping rows 0 and 2 turns the first column from (1,0,0) into (0,0,1).
  EXPECT_EQ(i32->double_data[2], 1.0);
  testing::internal::CaptureStderr();
  // Rows are numbered 0 to 2 here, so 3 and -1 are both refused.
  EXPECT_EQ(PLIV_MxVecSwapRows(i32, 0, 3), 0);
  EXPECT_EQ(PLIV_MxVecSwapRows(i32, -1, 0), 0);
  testing::internal::GetCapturedStderr();

  // Conjugate transpose; a vector becomes one row.
  const int d21[] = {2, 1}, d4[] = {4};
  PLIV_MX_VEC *cv = PLIV_NewMxVec(PLIV_complex, 2, d21, 1);
  cv->complex_data[0] = {1, 2};
  cv->complex_data[1] = {3, -4};
  PLIV_MX_VEC *ct = PLIV_MxVecTranspose(cv, nullptr);
  EXPECT_EQ(ct->dims[0], 1);
  EXPECT_EQ(ct->dims[1], 2);
  // The transpose also conjugates: 1 + 2i becomes 1 - 2i, and 3 - 4i becomes 3 + 4i.
  EXPECT_FLOAT_EQ(ct->complex_data[0].i, -2.0f);
  EXPECT_FLOAT_EQ(ct->complex_data[1].i, 4.0f);
  PLIV_MX_VEC *v4 = PLIV_NewMxVec(PLIV_double, 1, d4, 1);
  PLIV_MX_VEC *v4t = PLIV_MxVecTranspose(v4, nullptr);
  EXPECT_EQ(v4t->N_dims, 2);
  EXPECT_EQ(v4t->dims[0], 1);
  EXPECT_EQ(v4t->dims[1], 4);
  // The same four values, but one dimension against two, so the shapes count as different.
  EXPECT_EQ(PLIV_MxVecSameDims(v4, v4t), 0);

  std::srand(7);
  PLIV_MX_VEC *r1 = PLIV_MxVecRand(PLIV_double, 2, d23, nullptr);
  // The values follow the C library's rand sequence, so seeding it again with the same number
  // repeats them.
  std::srand(7);
  PLIV_MX_VEC *r2 = PLIV_MxVecRand(PLIV_double, 2, d23, nullptr);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(r1->double_data[k], r2->double_data[k]);
    EXPECT_GE(r1->double_data[k], 0.0);
    EXPECT_LE(r1->double_data[k], 1.0);
  }

  // A matrix record is taken over column after column.
  matrix mm;
  matrix_initialize(&mm);
  ASSERT_EQ(matrix_create(2, 3, &mm), 1);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) mm.elts[i][j] = 10 * i + j;
  PLIV_MX_VEC *fm = PLIV_matrix2MxVec(&mm);
  // Element (i, j) is 10 * i + j, so walking down each column gives 0, 10, then 1, 11, then 2, 12.
  const double col_major[] = {0, 10, 1, 11, 2, 12};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(fm->double_data[k], col_major[k]);
  // The conversion empties the matrix, which therefore needs no destroy call here.
  EXPECT_EQ(mm.elts, nullptr);

  // r is left out because it is the same record as m, and freeing both would release it twice.
  for (PLIV_MX_VEC *p : {a, c, diff, keep, m, z, i32, i23, cv, ct, v4, v4t, r1, r2, fm}) PLIV_FreeMxVec(p);
}

TEST(TypedArray, Factorials) {
  EXPECT_EQ(PLIV_factorial(0), 1.0);
  EXPECT_EQ(PLIV_factorial(5), 120.0);
  // 20! has enough factors of two to fit a double exactly, so equality is a fair test.
  EXPECT_EQ(PLIV_factorial(20), 2432902008176640000.0);
  EXPECT_TRUE(std::isfinite(PLIV_factorial(170)));
  // 170! is about 7.3e306 and still fits; 171! passes the largest double, near 1.8e308, and
  // becomes infinity.
  EXPECT_TRUE(std::isinf(PLIV_factorial(171)));
  testing::internal::CaptureStderr();
  // No factorial is 0, so 0 can stand for a refused argument.
  EXPECT_EQ(PLIV_factorial(-1), 0.0);
  EXPECT_EQ(PLIV_factorial_array(-1), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Factorial of negative number (-1)!"), std::string::npos);
  double *f = PLIV_factorial_array(4);
  const double want[] = {1, 1, 2, 6, 24};
  // The array for n has n + 1 entries, from 0! to n!.
  for (int k = 0; k < 5; ++k) EXPECT_EQ(f[k], want[k]);
  std::free(f);
}

class TypedArrayFiles : public testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running without its directory.
  void SetUp() override { ASSERT_TRUE(dir_.ok()); }
  ornu_test::TempDir dir_{"typed_array_files"};
};

TEST_F(TypedArrayFiles, ReadShapesAndRoundTrips) {
  const std::string t52 = dir_.write("t52.1D", "# five rows\n1 6\n2 7\n3 8\n4 9\n5 10\n");
  int dims[4] = {0, 0};
  // A count of 0 asks the reader to find the shape in the file and to report it through dims and
  // nd.
  int nd = 0;
  PLIV_MX_VEC *v = PLIV_Read1DMxVec(PLIV_double, t52.c_str(), dims, &nd);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(nd, 2);
  EXPECT_EQ(dims[0], 5);
  EXPECT_EQ(dims[1], 2);
  // The first column fills indices 0 to 4, so index 5 begins the second column with 6.
  EXPECT_EQ(v->double_data[5], 6.0);
  PLIV_FreeMxVec(v);
  // A nonzero count is a shape asked for by the caller. The ten values fit one dimension of 10 and
  // keep their column order.
  dims[0] = 10;
  nd = 1;
  v = PLIV_Read1DMxVec(PLIV_double, t52.c_str(), dims, &nd);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->double_data[4], 5.0);
  EXPECT_EQ(v->double_data[9], 10.0);
  PLIV_FreeMxVec(v);
  // 3 x 3 asks for 9 values where the file has 10, so the read fails, and dims keeps what the
  // caller wrote.
  dims[0] = dims[1] = 3;
  nd = 2;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Read1DMxVec(PLIV_double, t52.c_str(), dims, &nd), nullptr);
  EXPECT_EQ(PLIV_Read1DMxVec(PLIV_float, t52.c_str(), dims, &nd), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("User wants a total of 9 values, 10 found in file."), std::string::npos);
  EXPECT_NE(err.find("Not ready for this type"), std::string::npos);
  EXPECT_EQ(dims[0], 3);

  // Names go through the table loaders: a column selector picks the second
  // column; inline tables are not read; complex tables pair their columns.
  nd = 0;
  v = PLIV_Read1DMxVec(PLIV_double, (t52 + "[1]").c_str(), dims, &nd);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(dims[0], 5);
  EXPECT_EQ(dims[1], 1);
  EXPECT_EQ(v->double_data[0], 6.0);
  EXPECT_EQ(v->double_data[4], 10.0);
  PLIV_FreeMxVec(v);
  nd = 0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Read1DMxVec(PLIV_double, "1D: 1 2 3", dims, &nd), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to load 1D: 1 2 3"), std::string::npos);
  // A failed read leaves nd at 0, and the complex read below relies on that to discover its own
  // shape.
  EXPECT_EQ(nd, 0);
  const std::string c22 = dir_.write("c.1D", "1 2 3 4\n5 6 7 8\n");
  v = PLIV_Read1DMxVec(PLIV_complex, c22.c_str(), dims, &nd);
  ASSERT_NE(v, nullptr);
  // Four numbers in a row make two complex values, so the table is 2 x 2. Index 1 is row 1 of
  // column 0, 5 + 6i, and index 2 is row 0 of column 1, 3 + 4i.
  EXPECT_EQ(dims[0], 2);
  EXPECT_EQ(dims[1], 2);
  EXPECT_EQ(v->complex_data[1].r, 5.0f);  // column after column
  EXPECT_EQ(v->complex_data[1].i, 6.0f);
  EXPECT_EQ(v->complex_data[2].r, 3.0f);
  PLIV_FreeMxVec(v);

  // Double records survive a write and a read.
  for (int tp : {PLIV_double}) {
    const int d23[] = {2, 3};
    PLIV_MX_VEC *w = PLIV_NewMxVec(tp, 2, d23, 1);
    for (int k = 0; k < 6; ++k) {
      if (tp == PLIV_double)
        w->double_data[k] = k * 1.25 - 3;
      else
        w->complex_data[k] = {k * 0.5f, -1.0f * k};
    }
    const std::string path = dir_.file("w.1D");
    ASSERT_EQ(PLIV_WriteMxVec(w, path.c_str(), "#round trip"), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_WriteMxVec(w, path.c_str(), "#again"), 0);  // an existing file is kept
    EXPECT_NE(testing::internal::GetCapturedStderr().find("exists, will not overwrite"), std::string::npos);
    int rd[2];
    int rn = 0;
    PLIV_MX_VEC *back = PLIV_Read1DMxVec(tp, path.c_str(), rd, &rn);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(PLIV_MxVecSameDims(w, back), 1);
    // Bytes can be compared because the double values, -3, -1.75, -0.5 and so on, have at most two
    // decimals, and the six that are written bring them back exactly.
    EXPECT_EQ(std::memcmp(w->data, back->data, 6 * PLIV_SizeOf(tp)), 0) << tp;
    PLIV_FreeMxVec(w);
    PLIV_FreeMxVec(back);
  }
}

TEST_F(TypedArrayFiles, WrittenText) {
  const int d22[] = {2, 2}, d234[] = {2, 3, 4};
  PLIV_MX_VEC *v = PLIV_NewMxVec(PLIV_double, 2, d22, 1);
  v->double_data[1] = 1.5;
  testing::internal::CaptureStdout();
  // With no file name the text goes to standard output. A title without a leading # is given one;
  // the title "#t" below is not given a second.
  EXPECT_EQ(PLIV_WriteMxVec(v, nullptr, "a title"), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "#a title\n#Dimensions are: [2, 2, ]\n0.000000\t0.000000\t\n1.500000\t0.000000\t\n");
  PLIV_FreeMxVec(v);
  // Beyond two dimensions the layout changes to one value per line, so 2 * 3 * 4 = 24 lines follow
  // the three header lines.
  v = PLIV_NewMxVec(PLIV_int, 3, d234, 1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(PLIV_WriteMxVec(v, nullptr, "#t"), 1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("#t\n#MxVec is 3 dimensional", 0), 0u);
  EXPECT_NE(out.find("#Dimensions are: [2, 3, 4, ]\n"), std::string::npos);
  int lines = 0;
  for (char ch : out) lines += ch == '\n';
  EXPECT_EQ(lines, 3 + 24);
  PLIV_FreeMxVec(v);
}

}  // namespace
