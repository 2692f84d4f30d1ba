// Projections, pseudo-inverse pairs and singular-value summaries, against
// numpy.
#include "dataset/series/matrix_projections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "image/mri_image.h"
#include "tests/support/oracle.h"

namespace {

// Compares projections, pseudo-inverses, singular values and detrending with numpy's results, then
// with small matrices that can be worked by hand. Numbers travel as flat column-major arrays: the
// script prints them in that order, this helper copies them into a float image with nx rows and ny
// columns, and the other helpers read an image back and compare it within a tolerance. Each image
// or image array a call returns is freed by the test.
MRI_IMAGE *matrix(int nx, int ny, const double *v) {
  MRI_IMAGE *im = mri_new(nx, ny, MRI_float);
  for (int i = 0; i < nx * ny; i++) MRI_FLOAT_PTR(im)[i] = float(v[i]);
  return im;
}

std::vector<float> values(MRI_IMAGE *im) {
  return std::vector<float>(MRI_FLOAT_PTR(im), MRI_FLOAT_PTR(im) + im->nx * im->ny);
}

// The length check comes first so that the loop can't read past the end of got. A failed ASSERT
// leaves only this helper, and the calling test goes on.
void expect_near(const std::vector<float> &got, const double *want, size_t n, double tol, const char *what) {
  ASSERT_EQ(got.size(), n) << what;
  for (size_t i = 0; i < n; i++) EXPECT_NEAR(got[i], want[i], tol) << what << " " << i;
}

}  // namespace

TEST(MatrixProjections, AgreeWithNumpy) {
  // A 6 x 3 matrix of full column rank, columns first.
  const ornu_test::RunResult o = ornu_test::run_python(R"(
import numpy as np
rng = np.random.default_rng(11)
A = rng.standard_normal((6, 3)).astype(np.float32).astype(float)
X = rng.standard_normal((6, 2)).astype(np.float32).astype(float)
P = A @ np.linalg.pinv(A)
f = lambda M: ' '.join('%.9g' % v for v in M.flatten(order='F'))
print(f(A)); print(f(X)); print(f(P)); print(f(np.eye(6) - P))
print(f(np.linalg.pinv(A))); print(f(np.linalg.inv(A.T @ A)))
print(f(np.sort(np.linalg.svd(A, compute_uv=False))))
An = A / np.linalg.norm(A, axis=0)
print(f(np.sort(np.linalg.svd(An, compute_uv=False))))
print(f(np.abs(np.linalg.svd(A)[0][:, 0])))
print(f(X - A @ (np.linalg.pinv(A) @ X)))
)");
  ASSERT_EQ(o.status, 0);
  const std::vector<double> v = ornu_test::parse_numbers(o.out);
  ASSERT_EQ(v.size(), 18u + 12 + 36 + 36 + 18 + 9 + 3 + 3 + 6 + 12);
  // The pointers walk through the output in the order it was printed, each starting where the
  // block before it ends. A new print in the script needs a matching pointer here and a term in
  // the size check above.
  const double *A = v.data(), *X = A + 18, *P = X + 12, *Q = P + 36, *pinv = Q + 36, *inv = pinv + 18, *sv = inv + 9,
               *svn = sv + 3, *pc = svn + 3, *res = pc + 6;
  // The script rounded A to float32 before using it and printed nine digits, so the cast in
  // matrix() restores exactly the values numpy worked with.
  MRI_IMAGE *a = matrix(6, 3, A);
  MRI_IMAGE *p = mri_matrix_ortproj(a, 0);
  expect_near(values(p), P, 36, 1e-5, "projection");
  mri_free(p);
  // Flag 1 asks for the identity minus the projection, which removes the column space instead of
  // keeping it.
  p = mri_matrix_ortproj(a, 1);
  expect_near(values(p), Q, 36, 1e-5, "complement");
  mri_free(p);
  MRI_IMARR *pair = mri_matrix_psinv_ortproj(a, 0);
  ASSERT_NE(pair, nullptr);
  expect_near(values(IMARR_SUBIM(pair, 0)), pinv, 18, 1e-4, "psinv of the projection pair");
  mri_imarr_destroy(pair);
  pair = mri_matrix_psinv_pair(a, 0.0f);
  ASSERT_NE(pair, nullptr);
  expect_near(values(IMARR_SUBIM(pair, 0)), pinv, 18, 1e-4, "psinv");
  expect_near(values(IMARR_SUBIM(pair, 1)), inv, 9, 1e-4, "inverse normal matrix");
  mri_imarr_destroy(pair);
  MRI_IMAGE *s = mri_matrix_svals(a);
  std::vector<float> sg = values(s);
  // The reference is in ascending order, so these are sorted before comparing. The normalised
  // values below are compared unsorted and must already come out ascending.
  std::sort(sg.begin(), sg.end());
  expect_near(sg, sv, 3, 1e-5, "singular values");
  mri_free(s);
  s = mri_matrix_singvals(a);
  expect_near(values(s), svn, 3, 1e-5, "normalised singular values");
  mri_free(s);
  s = mri_matrix_pcvector(a);
  ASSERT_NE(s, nullptr);
  std::vector<float> pv = values(s);
  // A singular vector is defined only up to its sign, so both sides are compared as absolute
  // values.
  for (float &f : pv) f = std::fabs(f);
  expect_near(pv, pc, 6, 1e-5, "principal vector");
  mri_free(s);
  MRI_IMAGE *x = matrix(6, 2, X);
  MRI_IMARR *pp = mri_matrix_psinv_ortproj(a, 0);
  // Changes x in place to x - a * (psinv * x), using the pseudo-inverse from the pair just made.
  mri_matrix_detrend(x, a, IMARR_SUBIM(pp, 0));
  expect_near(values(x), res, 12, 1e-5, "detrended");
  mri_imarr_destroy(pp);
  mri_free(x);
  mri_free(a);
}

TEST(MatrixProjections, SmallCases) {
  const double m3[1] = {-3};
  MRI_IMAGE *a = matrix(1, 1, m3);
  MRI_IMAGE *s = mri_matrix_svals(a);
  EXPECT_EQ(MRI_FLOAT_PTR(s)[0], 3.0f);
  mri_free(s);
  mri_free(a);
  // Flag 1 asks for the logarithm: the singular value of -e is e, and ln(e) is 1.
  const double me[1] = {-std::exp(1.0)};
  a = matrix(1, 1, me);
  s = mri_matrix_svprod(a, 1);
  EXPECT_NEAR(MRI_FLOAT_PTR(s)[0], 1.0f, 1e-6f);
  mri_free(s);
  mri_free(a);
  // The singular values 2 and 0.5 multiply to 1, whose logarithm is 0.
  const double d[4] = {2, 0, 0, 0.5};
  a = matrix(2, 2, d);
  s = mri_matrix_svprod(a, 0);
  EXPECT_NEAR(MRI_FLOAT_PTR(s)[0], 1.0f, 1e-6f);
  mri_free(s);
  s = mri_matrix_svprod(a, 1);
  EXPECT_NEAR(MRI_FLOAT_PTR(s)[0], 0.0f, 1e-6f);
  mri_free(s);
  mri_free(a);
  // A 1 x 1 matrix gives |a| without the logarithm, also for 0, with no message.
  for (double v : {-3.0, 0.0}) {
    const double one[1] = {v};
    a = matrix(1, 1, one);
    testing::internal::CaptureStderr();
    s = mri_matrix_svprod(a, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << v;
    EXPECT_EQ(MRI_FLOAT_PTR(s)[0], float(std::fabs(v)));
    mri_free(s);
    mri_free(a);
  }
  const double z[4] = {0, 0, 0, 0};
  a = matrix(2, 2, z);
  testing::internal::CaptureStderr();
  s = mri_matrix_svprod(a, 0);
  // The second call is there to show that the message isn't repeated. The capture covers both
  // calls, and the message must appear in it, so no earlier call in the process may have triggered
  // it.
  mri_free(mri_matrix_svprod(a, 0));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(MRI_FLOAT_PTR(s)[0], 0.0f);
  EXPECT_NE(err.find("SVD fails in mri_matrix_svprod()!"), std::string::npos);
  EXPECT_EQ(err.find("SVD fails", err.find("SVD fails") + 1), std::string::npos);  // once only
  mri_free(s);
  mri_free(a);
  // Orthogonal columns of any length, and a zero column.
  const double orth[6] = {3, 0, 0, 0, 0.5, 0};
  // The columns (3, 0, 0) and (0, 0.5, 0) are scaled to unit length first, so both singular values
  // become 1.
  a = matrix(3, 2, orth);
  s = mri_matrix_singvals(a);
  EXPECT_NEAR(MRI_FLOAT_PTR(s)[0], 1.0f, 1e-6f);
  EXPECT_NEAR(MRI_FLOAT_PTR(s)[1], 1.0f, 1e-6f);
  mri_free(s);
  mri_free(a);
  // For one column the normal matrix is 1 + 4 + 4 = 9. Its inverse is 1/9 and the pseudo-inverse
  // is the column over 9, so entry 1 is 2/9.
  const double col[3] = {1, 2, 2};
  a = matrix(3, 1, col);
  MRI_IMARR *pair = mri_matrix_psinv_pair(a, 0.0f);
  EXPECT_FLOAT_EQ(MRI_FLOAT_PTR(IMARR_SUBIM(pair, 0))[1], 2.0f / 9.0f);
  EXPECT_FLOAT_EQ(MRI_FLOAT_PTR(IMARR_SUBIM(pair, 1))[0], 1.0f / 9.0f);
  mri_imarr_destroy(pair);
  mri_free(a);
  // Mean removal, and mismatched shapes leave X alone.
  const double ones[3] = {1, 1, 1}, third[3] = {1.0 / 3, 1.0 / 3, 1.0 / 3}, xs[3] = {1, 2, 6};
  MRI_IMAGE *R = matrix(3, 1, ones), *P = matrix(1, 3, third), *X = matrix(3, 1, xs);
  // P * X is the mean, (1 + 2 + 6) / 3 = 3, so X becomes -2, -1, 3.
  mri_matrix_detrend(X, R, P);
  EXPECT_NEAR(MRI_FLOAT_PTR(X)[0], -2.0f, 1e-5f);
  EXPECT_NEAR(MRI_FLOAT_PTR(X)[2], 3.0f, 1e-5f);
  // A 3 x 1 matrix where 1 x 3 is needed; X must still hold the -2 of the call before.
  MRI_IMAGE *bad = matrix(3, 1, third);
  mri_matrix_detrend(X, R, bad);
  EXPECT_NEAR(MRI_FLOAT_PTR(X)[0], -2.0f, 1e-5f);
  mri_free(R);
  mri_free(P);
  mri_free(X);
  mri_free(bad);
  EXPECT_EQ(mri_matrix_ortproj(nullptr, 0), nullptr);
}
