// Matrix square roots (against scipy's) and slice-timing patterns.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "dataset/series/matrix_sqrt.h"
#include "dataset/series/slice_timing.h"
#include "image/mri_image.h"
#include "tests/support/oracle.h"

namespace {

// Checks matrix square roots, on hand-worked cases and against scipy, and the table of slice times
// made from a pattern name or a file. Matrices pass through these helpers as flat column-major
// float lists. The slice times come back as a malloc'd array with one entry per slice, in slice
// order, which the test frees. Bad matrices and unknown names give null, while a bad file of times
// ends the process, so those cases run as death tests.
MRI_IMAGE *matrix(int nx, int ny, const std::vector<float> &v) {
  MRI_IMAGE *im = mri_new(nx, ny, MRI_float);
  for (size_t i = 0; i < v.size(); i++) MRI_FLOAT_PTR(im)[i] = v[i];
  return im;
}

std::vector<float> values(MRI_IMAGE *im) {
  const float *p = MRI_FLOAT_PTR(im);
  return std::vector<float>(p, p + im->nx * im->ny);
}

}  // namespace

TEST(MatrixSqrt, SmallCasesAndRefusals) {
  MRI_IMAGE *d = matrix(2, 2, {4, 0, 0, 9});
  MRI_IMAGE *r = mri_matrix_sqrt(d);
  ASSERT_NE(r, nullptr);
  const std::vector<float> v = values(r);
  EXPECT_NEAR(v[0], 2.0f, 1e-3f);
  EXPECT_NEAR(v[3], 3.0f, 1e-3f);
  EXPECT_NEAR(v[1], 0.0f, 1e-4f);
  mri_free(r);
  mri_free(d);

  // An all-zero matrix is valid input, and its root is exactly zero, unlike the refusals below
  // that return null.
  MRI_IMAGE *z = matrix(2, 2, {0, 0, 0, 0});
  r = mri_matrix_sqrt(z);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(values(r), std::vector<float>(4, 0.0f));
  mri_free(r);
  mri_free(z);

  // No root is given for a matrix that isn't square, nor for -4, which has no real root.
  MRI_IMAGE *rect = matrix(3, 2, {1, 2, 3, 4, 5, 6});
  EXPECT_EQ(mri_matrix_sqrt(rect), nullptr);
  mri_free(rect);
  MRI_IMAGE *neg = matrix(1, 1, {-4});
  EXPECT_EQ(mri_matrix_sqrt(neg), nullptr);
  mri_free(neg);
  MRI_IMAGE *four = matrix(1, 1, {4});
  r = mri_matrix_sqrt(four);
  ASSERT_NE(r, nullptr);
  EXPECT_FLOAT_EQ(MRI_FLOAT_PTR(r)[0], 2.0f);
  mri_free(r);
  mri_free(four);
  EXPECT_EQ(mri_matrix_sqrt(nullptr), nullptr);
  // A mean of absolute values can't be negative, so -1 is free to mark failure.
  EXPECT_EQ(mri_matrix_mean_abs(nullptr), -1.0f);
}

TEST(MatrixSqrt, AgreesWithScipyOnAPositiveDefiniteMatrix) {
  // B times its transpose plus 5 on the diagonal is symmetric with eigenvalues of about 5 or more,
  // so a real root exists. A is rounded to float32 before scipy takes its root, so both sides
  // start from the same matrix.
  const ornu_test::RunResult o = ornu_test::run_python(R"(
import numpy as np, scipy.linalg as sl
rng = np.random.default_rng(5)
B = rng.standard_normal((5, 5))
A = (B @ B.T + 5 * np.eye(5)).astype(np.float32)
R = sl.sqrtm(A.astype(np.float64)).real
print(' '.join('%.9g' % x for x in A.flatten(order='F')))
print(' '.join('%.9g' % x for x in R.flatten(order='F')))
)");
  ASSERT_EQ(o.status, 0);
  const std::vector<double> nums = ornu_test::parse_numbers(o.out);
  ASSERT_EQ(nums.size(), 50u);
  std::vector<float> a(nums.begin(), nums.begin() + 25);
  MRI_IMAGE *A = matrix(5, 5, a);
  MRI_IMAGE *R = mri_matrix_sqrt(A);
  ASSERT_NE(R, nullptr);
  const std::vector<float> r = values(R);
  // The first 25 numbers are the input and the next 25 the expected root, both column-major.
  for (int i = 0; i < 25; i++) EXPECT_NEAR(r[size_t(i)], nums[size_t(25 + i)], 2e-3) << i;
  mri_free(R);
  mri_free(A);
}

TEST(MatrixSqrt, AffineIdentityAndTranslation) {
  mat44 I{};
  for (int i = 0; i < 4; i++) I.m[i][i] = 1.0f;
  mat44 r = mri_matrix_sqrt_affine(I);
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) EXPECT_NEAR(r.m[i][j], i == j ? 1.0f : 0.0f, 1e-5f);
  // Applying the root twice must give the whole shift, so each translation is halved: 4, -2, 6
  // become 2, -1, 3.
  mat44 T = I;
  T.m[0][3] = 4.0f;
  T.m[1][3] = -2.0f;
  T.m[2][3] = 6.0f;
  T.m[3][0] = 7.0f;  // ignored: row 3 is always 0 0 0 1
  r = mri_matrix_sqrt_affine(T);
  EXPECT_NEAR(r.m[0][3], 2.0f, 1e-3f);
  EXPECT_NEAR(r.m[1][3], -1.0f, 1e-3f);
  EXPECT_NEAR(r.m[2][3], 3.0f, 1e-3f);
  EXPECT_NEAR(r.m[0][0], 1.0f, 1e-4f);
  EXPECT_EQ(r.m[3][0], 0.0f);
  EXPECT_EQ(r.m[3][3], 1.0f);
}

TEST(SliceTiming, NamedPatterns) {
  struct Case {
    int n;
    const char *pattern;
    float tr;
    std::vector<float> want;
  };
  // Slices are spaced tr / n apart. For 4 slices, tr 2 and alt+z, the order is 0, 2, 1, 3 in steps
  // of 0.5, giving 0, 1, 0.5, 1.5 by slice. With 5 slices alt-z goes 4, 2, 0, 3, 1. The names
  // ending in 2 start with the second slice of their direction. A tr of -3 acts as 1, while 0
  // gives all zeros.
  const std::vector<Case> cases = {
      {4, "alt+z", 2, {0, 1, 0.5f, 1.5f}},
      {4, "altplus", 2, {0, 1, 0.5f, 1.5f}},
      {4, "alt+z2", 2, {1, 0, 1.5f, 0.5f}},
      {4, "alt-z", 2, {1.5f, 0.5f, 1, 0}},
      {4, "altminus", 2, {1.5f, 0.5f, 1, 0}},
      {4, "alt-z2", 2, {0.5f, 1.5f, 0, 1}},
      {4, "seq+z", 2, {0, 0.5f, 1, 1.5f}},
      {4, "seqminus", 2, {1.5f, 1, 0.5f, 0}},
      {5, "alt+z", 5, {0, 3, 1, 4, 2}},
      {5, "alt-z", 5, {2, 4, 1, 3, 0}},
      {4, "seq+z", -3, {0, 0.25f, 0.5f, 0.75f}},
      {4, "alt+z", 0, {0, 0, 0, 0}},
      {1, "alt-z2", 2, {0}},
      {3, "ZeRo", 2, {0, 0, 0}},
      {3, "SIMULT", 2, {0, 0, 0}},
      {2, "", 2, {0, 0}},
  };
  for (const Case &c : cases) {
    float *off = THD_tpattern_offsets(c.n, c.pattern, c.tr);
    ASSERT_NE(off, nullptr) << c.pattern;
    // Exact comparison works because the steps used here, 0.25, 0.5 and 1, have exact float
    // values.
    EXPECT_EQ(std::vector<float>(off, off + c.n), c.want) << c.pattern << " n=" << c.n;
    free(off);
  }
  EXPECT_EQ(THD_tpattern_offsets(0, "seq+z", 2), nullptr);
  // Case matters for the alternating names, though "ZeRo" and "SIMULT" above are accepted.
  EXPECT_EQ(THD_tpattern_offsets(4, "ALT+Z", 2), nullptr);
}

TEST(SliceTimingDeathTest, FileOfTimes) {
  ornu_test::TempDir dir("tpattern");
  ASSERT_TRUE(dir.ok());
  const std::string f = dir.write("times.1D", "0 1.5\n0.5 1\n1 0.25\n");
  // The leading @ marks the rest as a file name. Its values are taken column by column: 0, 0.5, 1
  // and then 1.5, 1, 0.25.
  std::string at = "@";
  at += f;
  float *off = THD_tpattern_offsets(6, at.c_str(), 2.0f);
  ASSERT_NE(off, nullptr);
  EXPECT_EQ(std::vector<float>(off, off + 6), (std::vector<float>{0, 0.5f, 1, 1.5f, 1, 0.25f}));
  free(off);
  // EXPECT_EXIT runs the call in a child process, so its exit doesn't end the test, and matches
  // the text against the child's stderr.
  EXPECT_EXIT(THD_tpattern_offsets(7, at.c_str(), 2.0f), ::testing::ExitedWithCode(1),
              "has 6 values but have 7 slices");
  EXPECT_EXIT(THD_tpattern_offsets(6, at.c_str(), 1.2f), ::testing::ExitedWithCode(1),
              "Illegal value 1.5 in tpattern file");
  // Having more values than slices is not what fails here. With tr 0 the first value, 0, passes
  // and 0.5 is the first above the limit.
  EXPECT_EXIT(THD_tpattern_offsets(2, at.c_str(), 0.0f), ::testing::ExitedWithCode(1), "Illegal value 0.5");
  std::string missing = "@";
  missing += dir.file("none.1D");
  EXPECT_EXIT(THD_tpattern_offsets(2, missing.c_str(), 2.0f), ::testing::ExitedWithCode(1), "Can't read tpattern file");
}
