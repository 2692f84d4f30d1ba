// The RPN matrix calculator: numbers, operators, names kept between calls,
// files, and the errors that end an evaluation.
#include "dataset/series/matrix_rpn.h"
#include "dataset/series/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "image/mri_image.h"
#include "tests/support/oracle.h"

namespace {

// Evaluates RPN expressions and checks both the matrix that is left and the text written to
// stderr. Each evaluation fills one of these holders, which owns the image and frees it at the end
// of its scope. Named matrices and the verbose switch live in the calculator and outlast a call,
// so tests in one process share them. The last test relies on this for its names, then clears
// them.
struct Result {
  MRI_IMAGE *im = nullptr;
  std::string err;
  // A Result must not be copied, since both copies would free the same image.
  ~Result() { mri_free(im); }
  // Row i, column j of column-major data; im must not be null. In a 2 x 2 matrix, at(0, 1) is
  // element 2.
  float at(int i, int j) const { return static_cast<const float *>(im->data)[i + j * im->nx]; }
};

// Needs a fresh Result for each call, because the old image is overwritten without being freed.
void eval(const std::string &expr, Result &r) {
  testing::internal::CaptureStderr();
  r.im = mri_matrix_evalrpn(expr.c_str());
  r.err = testing::internal::GetCapturedStderr();
}

TEST(MatrixRpn, ScalarsIdentitiesAndGlue) {
  // The expected shapes fix the meaning of the glue operators: &Hglue puts the second matrix below
  // the first (2 x 2 and 2 x 2 give 4 x 2), and &Vglue puts it to the right (2 x 4). For "2 3 -"
  // the top of the stack is subtracted from the one below, giving -1.
  struct Case {
    const char *expr;
    int rows, cols;
    std::vector<float> values;  // column-major
  } cases[] = {
      {"2 3 *", 1, 1, {6}},
      {"2 3 -", 1, 1, {-1}},
      {"2 -3 +", 1, 1, {-1}},
      {"3 &TRANSPOSE", 1, 1, {3}},
      {"1 &Sqrt", 1, 1, {1}},
      {"&ident(3) 2 *", 3, 3, {2, 0, 0, 0, 2, 0, 0, 0, 2}},
      {"5 =K &pop &ident(=K) &R", 5, 5, {}},  // &R alone is an unknown operation: checked below
      {"4 %dup @swap &sub", 1, 1, {0}},
      {"&ident(2) 3 * &ident(2) &Hglue", 4, 2, {3, 0, 1, 0, 0, 3, 0, 1}},
      {"&ident(2) 3 * &ident(2) &Vglue", 2, 4, {3, 0, 0, 3, 1, 0, 0, 1}},
      {"2~3~&mult", 1, 1, {6}},
  };
  for (const auto &c : cases) {
    Result r;
    eval(c.expr, r);
    if (std::string(c.expr).find("&R") != std::string::npos) {
      EXPECT_EQ(r.im, nullptr) << c.expr;
      EXPECT_NE(r.err.find("unknown operation!?"), std::string::npos) << r.err;
      continue;
    }
    ASSERT_NE(r.im, nullptr) << c.expr << ": " << r.err;
    ASSERT_EQ(r.im->nx, c.rows) << c.expr;
    ASSERT_EQ(r.im->ny, c.cols) << c.expr;
    for (size_t k = 0; k < c.values.size(); ++k)
      EXPECT_FLOAT_EQ(static_cast<const float *>(r.im->data)[k], c.values[k]) << c.expr << " [" << k << "]";
  }
  Result five;
  // The 5 is stored as K and then read back as the dimension. It also stays on the stack, and the
  // result is the matrix on top of it.
  eval("5 =K &ident(=K)", five);
  ASSERT_NE(five.im, nullptr) << five.err;
  EXPECT_EQ(five.im->nx, 5);
  EXPECT_FLOAT_EQ(five.at(4, 4), 1.0f);
  EXPECT_FLOAT_EQ(five.at(3, 4), 0.0f);
}

TEST(MatrixRpn, ErrorsNameTheTokenAndTheReason) {
  // Each message must quote the whole expression, the token that failed and the reason. "2 *"
  // fails like "*" alone, since one operand isn't enough.
  struct Case {
    const char *expr, *token, *reason;
  } cases[] = {
      {"&ident(0)", "&ident(0)", "illegal dimension"},
      {"*", "*", "no matrices"},
      {"2 *", "*", "no matrices"},
      {"&foo", "&foo", "unknown operation!?"},
      {"-1 &Sqrt", "&Sqrt", "can't compute"},
      {"&transp", "&transp", "no matrix"},
      {"=1", "=1", "unknown operation!?"},
      {"&ident(2) &ident(3) +", "+", "illegal add"},
      {"&ident(2) &ident(3) &Hglue", "&Hglue", "illegal Hglue"},
      {"&read(/nonexistent/x.1D)", "&read(/nonexistent/x.1D)", "can't read file '/nonexistent/x.1D'"},
      {"nobody", "nobody", "can't lookup name 'nobody'"},
  };
  for (const auto &c : cases) {
    Result r;
    eval(c.expr, r);
    EXPECT_EQ(r.im, nullptr) << c.expr;
    const std::string want = std::string("mri_matrix_evalrpn('") + c.expr + "') at '" + c.token + "': " + c.reason;
    EXPECT_NE(r.err.find(want), std::string::npos) << c.expr << "\n" << r.err;
  }
  Result bad;
  eval("&ident(&R)", bad);
  EXPECT_NE(bad.err.find("mri_matrix_evalrpn: bad (&R)"), std::string::npos) << bad.err;
  // The bad argument is reported first, and then &ident rejects the dimension that came of it.
  EXPECT_LT(bad.err.find("bad (&R)"), bad.err.find("illegal dimension"));
  EXPECT_EQ(mri_matrix_evalrpn(""), nullptr);
  EXPECT_EQ(mri_matrix_evalrpn("&purge"), nullptr);  // an empty stack at the end is no error
  // verbose: the exit line follows the last token only, never an error
  mri_matrix_set_verbose(1);
  Result vok, verr;
  eval("2 3 *", vok);
  eval("&ident(2) &ident(3) +", verr);
  // The switch holds until changed, so it is turned off before other tests capture stderr.
  mri_matrix_set_verbose(0);
  EXPECT_NE(vok.err.find("++ exit mri_matrix_evalrpn\n"), std::string::npos) << vok.err;
  EXPECT_EQ(verr.err.find("++ exit mri_matrix_evalrpn"), std::string::npos) << verr.err;
}

TEST(MatrixRpn, NamesOutliveCallsFilesAreReadAndWritten) {
  ornu_test::TempDir dir("rpn");
  const std::string a = dir.write("a.1D", "1 2\n3 4\n");
  Result sq;
  // One token reads the file and stores it as A. The &pop drops the copy left on the stack, so the
  // product takes just the two named ones.
  eval("&read(" + a + ")=A &pop A A *", sq);
  ASSERT_NE(sq.im, nullptr) << sq.err;
  // a.1D holds rows (1 2) and (3 4): A*A = (7 10; 15 22)
  EXPECT_FLOAT_EQ(sq.at(0, 0), 7);
  EXPECT_FLOAT_EQ(sq.at(0, 1), 10);
  EXPECT_FLOAT_EQ(sq.at(1, 0), 15);
  EXPECT_FLOAT_EQ(sq.at(1, 1), 22);
  EXPECT_GE(mri_matrix_evalrpn_find("A"), 0);
  Result again;
  eval("A", again);
  ASSERT_NE(again.im, nullptr);
  EXPECT_FLOAT_EQ(again.at(1, 0), 3);

  const std::string out = dir.path() + "/t.1D";
  Result w;
  eval("A &transp &write(" + out + ")", w);
  ASSERT_NE(w.im, nullptr) << w.err;
  Result back;
  eval("&read(" + out + ")", back);
  ASSERT_NE(back.im, nullptr) << back.err;
  // Row 0, column 1 of the transpose is A's row 1, column 0, which is 3.
  EXPECT_FLOAT_EQ(back.at(0, 1), 3);

  // The file has three rows of four; reading it as a transform adds the row 0 0 0 1, hence the 1
  // at (3, 3).
  const std::string x = dir.write("x.1D", "2 0 0 1\n0 2 0 2\n0 0 2 3\n");
  Result xf;
  eval("&read4x4Xform(" + x + ")=X &ident(4) *", xf);
  ASSERT_NE(xf.im, nullptr) << xf.err;
  EXPECT_EQ(xf.im->nx, 4);
  EXPECT_FLOAT_EQ(xf.at(2, 3), 3);
  EXPECT_FLOAT_EQ(xf.at(3, 3), 1);
  EXPECT_GE(mri_matrix_evalrpn_find("X"), 0);

  Result cleared, gone;
  eval("&clear", cleared);
  EXPECT_EQ(mri_matrix_evalrpn_find("A"), -1);
  eval("A", gone);
  EXPECT_NE(gone.err.find("can't lookup name 'A'"), std::string::npos);

  // A token needs its leading mark to be an operator; after that, case is ignored and a longer
  // word matches on its beginning.
  EXPECT_TRUE(mri_matrix_evalrpn_isop("%Transpose", "trans"));
  EXPECT_FALSE(mri_matrix_evalrpn_isop("transp", "trans"));
  EXPECT_EQ(std::string(mri_matrix_evalrpn_help()).rfind("Evaluate a space delimited RPN matrix-valued expression:", 0),
            0u);
}

}  // namespace
