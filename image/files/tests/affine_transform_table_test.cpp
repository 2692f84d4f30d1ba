// Affine transforms read from 1-D tables.
#include "image/files/affine_transform_table.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/oracle.h"

namespace {

// The matrix is stored column by column: row 2, column 3 is element 2 + 4 * 3 = 14.
float at(MRI_IMAGE *m, int r, int c) { return mri_float_ptr(m)[r + 4 * c]; }

// All five layouts must give the same matrix. The value 2 at (0,1) and 5 at (1,0) would trade
// places if a table were read column by column, and the 1 at (3,3) must appear even when only 12
// numbers are given.
TEST(AffineTransformTable, ShapesFillTheMatrixRowByRow) {
  ornu_test::TempDir dir("xform");
  const std::string twelve = "1 2 3 4 5 6 7 8 9 10 11 12\n";
  struct {
    const char *file, *text;
  } cases[] = {{"row.1D", "1 2 3 4 5 6 7 8 9 10 11 12\n"},
               {"col.1D", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n"},
               {"three.1D", "1 2 3 4\n5 6 7 8\n9 10 11 12\n"},
               {"four.1D", "1 2 3 4\n5 6 7 8\n9 10 11 12\n0 0 0 1\n"},
               {"flat16.1D", "1 2 3 4 5 6 7 8 9 10 11 12 0 0 0 1\n"}};
  for (const auto &c : cases) {
    const std::string f = dir.write(c.file, c.text);
    MRI_IMAGE *m = mri_read_4x4AffXfrm_1D(f.c_str());
    ASSERT_NE(m, nullptr) << c.file;
    EXPECT_EQ(at(m, 0, 1), 2.0f) << c.file;
    EXPECT_EQ(at(m, 1, 0), 5.0f) << c.file;
    EXPECT_EQ(at(m, 2, 3), 12.0f) << c.file;
    EXPECT_EQ(at(m, 3, 3), 1.0f) << c.file;
    EXPECT_STREQ(m->name, f.c_str());
    mri_free(m);
  }
  const std::string f = dir.write("t.1D", twelve);
  testing::internal::CaptureStderr();
  // The quote after the file name asks for the transpose, so the first table row 1 2 3 4 lands in
  // column 0: 2 at (1,0) and 4 at (3,0).
  MRI_IMAGE *t = mri_read_4x4AffXfrm_1D((f + "'").c_str());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Transposing xform!"), std::string::npos);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(at(t, 1, 0), 2.0f);
  EXPECT_EQ(at(t, 3, 0), 4.0f);
  mri_free(t);
}

TEST(AffineTransformTable, WrongShapesAndFourthRowsAreRefused) {
  ornu_test::TempDir dir("xform_bad");
  const std::string eleven = dir.write("eleven.1D", "1 2 3 4 5 6 7 8 9 10 11\n");
  // The shape is acceptable here; only the last row, 0 0 1 1 in place of 0 0 0 1, causes the
  // refusal.
  const std::string row = dir.write("row.1D", "1 2 3 4\n5 6 7 8\n9 10 11 12\n0 0 1 1\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(mri_read_4x4AffXfrm_1D(eleven.c_str()), nullptr);
  EXPECT_EQ(mri_read_4x4AffXfrm_1D(row.c_str()), nullptr);
  EXPECT_EQ(mri_read_4x4AffXfrm_1D(""), nullptr);
  EXPECT_EQ(mri_read_4x4AffXfrm_1D(nullptr), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  // The message has to carry both the shape found and the file name, so a refused table can be
  // traced from the error output alone.
  EXPECT_NE(err.find("*** Bad dimensions of 1x11 in mri_read_4x4AffXfmr_1D: " + eleven), std::string::npos) << err;
  EXPECT_NE(err.find("*** Bad 4th row values in " + row), std::string::npos) << err;
}

}  // namespace
