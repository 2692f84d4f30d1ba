// Tables read as doubles and complex numbers, ragged tables with a fill
// value (floats, complex numbers, float vectors) and the vector words.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "image/image.h"
#include "tests/support/oracle.h"

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

namespace {

using ornu_test::TempDir;

TEST(DoubleTables, KeepDoublePrecisionAndSelect) {
  TempDir dir;
  // Both decimals differ from 1 by less than half a float step (about 6e-8), so single precision
  // would turn them into exactly 1. A reader that passed its values through float would fail the
  // checks below.
  const std::string f = dir.write("d.1D", "# two rows\n1.00000001 5 7\n1.00000002 6 8\n");
  MRI_IMAGE *d = mri_read_double_ascii(f.c_str());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->kind, MRI_double);
  EXPECT_EQ(d->nx, 3);
  EXPECT_EQ(d->ny, 2);
  EXPECT_DOUBLE_EQ(mri_double_ptr(d)[0], 1.00000001);
  // A row of three values fills indices 0 to 2, so index 3 is the start of the second row.
  EXPECT_DOUBLE_EQ(mri_double_ptr(d)[3], 1.00000002);
  mri_free(d);

  // The 1D orientation: nx = rows, ny = selected columns.
  MRI_IMAGE *s = mri_read_double_1D((f + "[2,0]").c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->nx, 2);
  EXPECT_EQ(s->ny, 2);
  const double *v = mri_double_ptr(s);
  // The selector's order is kept: column 2 (7, 8) fills indices 0 and 1, and column 0 starts at
  // index 2.
  EXPECT_DOUBLE_EQ(v[0], 7);
  EXPECT_DOUBLE_EQ(v[1], 8);
  EXPECT_DOUBLE_EQ(v[2], 1.00000001);
  EXPECT_EQ(std::string(s->name), f + "[2,0]");
  mri_free(s);

  MRI_IMAGE *r = mri_read_double_1D((f + "{1}'").c_str());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nx, 3);  // one row, transposed by the quote
  EXPECT_EQ(r->ny, 1);
  EXPECT_DOUBLE_EQ(mri_double_ptr(r)[2], 8);
  mri_free(r);
}

TEST(DoubleTables, FailuresTable) {
  TempDir dir;
  const std::string f = dir.write("d.1D", "1 2\n3 4\n");
  // The first line of this table and of the next is well formed, so their reports must name row 1,
  // counted from 0.
  const std::string text = dir.write("t.1D", "1 2\n3 abc\n");
  const std::string ragged = dir.write("r.1D", "1 2\n3\n");
  const std::string rep = dir.write("rep.1D", "2000000000@1\n");
  struct Case {
    std::string name;
    const char *message;  // part of the report, or "" for a silent refusal
  } cases[] = {
      {f + "[5]", "out of range"},
      {f + "{9}", "bad row selector"},
      {f + "[x]", "bad column selector"},
      {"1D:1 2 3", "too lazy"},
      {"[1]" + f, "Illegal filename"},
      {dir.file("absent.1D"), "couldn't open file"},
      {text, "Failed parsing data row 1"},
      {ragged, "has 1 values, but row 0 has 2"},
      {rep, "repetition"},
  };
  for (const Case &c : cases) {
    // The capture is restarted for each case, so the report of one refusal cannot satisfy the
    // check of the next.
    testing::internal::CaptureStderr();
    EXPECT_EQ(mri_read_double_1D(c.name.c_str()), nullptr) << c.name;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
  }
}

TEST(ComplexTables, PairsOfColumns) {
  TempDir dir;
  const std::string f = dir.write("c.1D", "1 2 3 4\n5 6 7 8\n");
  MRI_IMAGE *c = mri_read_complex_ascii(f.c_str());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->kind, MRI_complex);
  EXPECT_EQ(c->nx, 2);
  EXPECT_EQ(c->ny, 2);
  // Here a file row stays a row of the image: element 1 is the second pair of the first line, 3
  // and 4.
  EXPECT_FLOAT_EQ(mri_complex_ptr(c)[1].r, 3);
  EXPECT_FLOAT_EQ(mri_complex_ptr(c)[1].i, 4);
  mri_free(c);
  MRI_IMAGE *c1 = mri_read_complex_1D(f.c_str());
  ASSERT_NE(c1, nullptr);
  EXPECT_EQ(c1->nx, 2);  // rows
  EXPECT_EQ(c1->ny, 2);  // complex columns
  // Now the index runs down the rows first: element 1 is the first pair of the second line (5, 6),
  // and element 2 the second pair of the first line (3, 4).
  EXPECT_FLOAT_EQ(mri_complex_ptr(c1)[1].r, 5);
  EXPECT_FLOAT_EQ(mri_complex_ptr(c1)[2].i, 4);
  mri_free(c1);

  // an odd first line is refused before the rows: a bad later row is not reached
  const std::string odd = dir.write("o.1D", "1 2 3\n4 5\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(mri_read_complex_1D(odd.c_str()), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("even number of columns"), std::string::npos) << err;
  EXPECT_EQ(err.find("data row"), std::string::npos) << err;
}

TEST(RaggedTables, FloatRowsTakeTheFillValue) {
  TempDir dir;
  // The lines cover a full row, a short one, a star in the middle, a line of plain text and a
  // numeric row behind it that must not be read.
  const std::string f = dir.write("r.1D", "1 2 3\n4\n5 * 6\nno numbers here\n7 8\n");
  MRI_IMAGE *im = mri_read_ascii_ragged(f.c_str(), -1.0f);
  ASSERT_NE(im, nullptr);
  ASSERT_EQ(im->nx, 3);
  ASSERT_EQ(im->ny, 3);  // the table ends at the text line
  // The row holding 4 is padded with two fill values, while the star takes the fill value in its
  // own place and leaves the 6 in column 2.
  const std::vector<float> want = {1, 2, 3, 4, -1, -1, 5, -1, 6};
  for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(mri_float_ptr(im)[i], want[i]) << i;
  mri_free(im);
  // The fill value of -1 passed to the reader must not stay behind as the general setting.
  EXPECT_FLOAT_EQ(mri_1D_get_fill_value(), 0.0f);
  EXPECT_EQ(mri_read_ascii_ragged(dir.write("e.1D", "# nothing\n").c_str(), 1.0f), nullptr);
}

TEST(RaggedTables, ComplexWordsAndSeparatorLines) {
  TempDir dir;
  // A tilde parts words just as a blank does, so the first line holds four words. The comma,
  // minus, plus and colon join the two parts of a number: 1-2 reads as 1 and 2, not as 1 and -2.
  const std::string f = dir.write("c.1D", "1,2~3 1-2 3+4i\n~~~\n5:6\n");
  MRI_IMAGE *im = mri_read_ascii_ragged_complex(f.c_str(), 9.0f);
  ASSERT_NE(im, nullptr);
  ASSERT_EQ(im->nx, 4);
  ASSERT_EQ(im->ny, 2);
  const complex *z = mri_complex_ptr(im);
  // A word with one part, the 3, takes the fill value 9 as its imaginary part. The line of tildes
  // makes no row, and the three elements missing after 5:6 are filled in both parts.
  const float want[8][2] = {{1, 2}, {3, 9}, {1, 2}, {3, 4}, {5, 6}, {9, 9}, {9, 9}, {9, 9}};
  for (int k = 0; k < 8; ++k) {
    EXPECT_FLOAT_EQ(z[k].r, want[k][0]) << k;
    EXPECT_FLOAT_EQ(z[k].i, want[k][1]) << k;
  }
  mri_free(im);
}

TEST(RaggedTables, VectorWordsSetTheVectorLength) {
  TempDir dir;
  const std::string f = dir.write("v.1D", "1,2,3 4\n~\n5\n");
  const float F = -2.0f;
  // A length argument of 0 lets the words decide the vector length; here 1,2,3 makes it 3.
  MRI_IMAGE *im = mri_read_ascii_ragged_fvect(f.c_str(), F, 0);
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(im->kind, MRI_fvect);
  ASSERT_EQ(im->vdim, 3);
  ASSERT_EQ(im->nx, 2);
  ASSERT_EQ(im->ny, 2);
  // The floats of one element lie side by side, so there are 3 * 2 * 2 = 12. The word 4 becomes 4,
  // F, F, and the element missing after 5 becomes F, F, F.
  const std::vector<float> want = {1, 2, 3, 4, F, F, 5, F, F, F, F, F};
  for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(mri_fvect_ptr(im)[i], want[i]) << i;
  mri_free(im);

  const std::string g = dir.write("w.1D", "1 **4\n");
  MRI_IMAGE *g4 = mri_read_ascii_ragged_fvect(g.c_str(), F, 0);
  ASSERT_NE(g4, nullptr);
  // The longest word decides, not the first: 1 has one component, but **4 stands for four.
  EXPECT_EQ(g4->vdim, 4);
  mri_free(g4);
  MRI_IMAGE *g2 = mri_read_ascii_ragged_fvect(f.c_str(), F, 2);
  ASSERT_NE(g2, nullptr);
  // A length given by the caller wins over the words, so 1,2,3 is cut to 1 and 2.
  EXPECT_EQ(g2->vdim, 2);
  EXPECT_FLOAT_EQ(mri_fvect_ptr(g2)[1], 2.0f);
  mri_free(g2);
}

TEST(RaggedTables, VectorWordCounts) {
  struct Case {
    const char *word;
    int n;
    int count;
  } cases[] = {{"1,2,3", 9, 3}, {"1,2,3", 2, 2}, {"*", 5, 1}, {"**7", 5, 5}, {"**3", 5, 3},
               {"", 5, 0},      {"x", 5, 0},     {"1,", 5, 1},  {"1,,2", 5, 1}};
  for (const Case &c : cases) {
    // Nine floats hold the largest length asked for in the table.
    float out[9];
    EXPECT_EQ(mri_1D_parse_vector_word(c.word, c.n, out, 7.0f), c.count) << c.word;
    // The last slot shows that the rest of the output is filled. It holds 2 just for 1,2,3 cut to
    // two components; elsewhere it must be 7, even for **7 with a count of 5, whose components are
    // themselves fill values.
    EXPECT_FLOAT_EQ(out[c.n - 1], (c.count >= c.n && c.word[0] == '1') ? 2.0f : 7.0f) << c.word;
  }
}

}  // namespace
