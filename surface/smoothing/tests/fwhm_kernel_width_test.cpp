// Kernel width for a target FWHM: the cases of the built-in curve, the
// curve's inverse, and refused requests.
#include "surface/smoothing/fwhm_kernel_width.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Five parameters that several cases below can be traced with. At x = 11 the curve gives beta[0] +
// beta[1] = 0.2826 + 1.2059 = 1.4885.
const double beta[5] = {0.2826, 1.2059, -10.9964, 0.1691, 23.2139};

TEST(FwhmKernelWidth, CurveValuesAndInverse) {
  EXPECT_NEAR(PLIV_logistic(beta, 11.0), 1.4885, 5e-7);
  EXPECT_NEAR(PLIV_logistic(beta, 0.5), 0.516688, 5e-7);
  EXPECT_NEAR(PLIV_logistic(beta, 0.2), -0.069604, 5e-7);
  for (double x : {0.3, 0.6, 1.5}) EXPECT_NEAR(PLIV_ilogistic(beta, PLIV_logistic(beta, x)), x, 1e-9);
}

// With AvgLe 1, a count of N asks the curve for y = FWHM / sqrt(N). Row one: 4 / 10 = 0.4 inverts
// to a ratio under 0.5, which is raised to 0.5 because FWHM exceeds 3 AvgLe; the count then
// becomes (4 / 0.516688)^2 = 59.9, cut to 59. FWHM 30 needs y = 3, above the 1.4885 the curve
// gives at 11, so the ratio is 3 and the count (30 / 1.4885)^2 = 406. FWHM 2 is not above 3 AvgLe,
// so 0.367814 stands.
TEST(FwhmKernelWidth, ChoicesOfTheBuiltInCurve) {
  struct Case {
    float avg;
    double fwhm;
    double x;   // expected ratio
    int niter;  // expected count
    const char *notice;
  } cases[] = {
      {1.0f, 4.0, 0.5, 59, "Low Sigma/AvgLe, increased it to 0.500\nExpected niter now: 59"},
      {1.0f, 10.0, 0.695804, 100, nullptr},
      {2.0f, 4.0, 0.609253, 100, nullptr},
      {1.0f, 30.0, 3.0, 406, "Large Delta, niter (wild) guess 406"},
      {1.0f, 2.0, 0.367814, 100, nullptr},
      {0.1f, 10.0, 0.5, 3, "Low Delta, niter guess 25"},
  };
  for (const Case &c : cases) {
    // A negative start selects the default of 100, and an expected 100 also proves that the call
    // wrote the count back.
    int niter = -100;
    testing::internal::CaptureStderr();
    const double x = PLIV_SigForFWHM(c.avg, c.fwhm, &niter, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NEAR(x, c.x, 5e-7) << c.avg << " " << c.fwhm;
    EXPECT_EQ(niter, c.niter) << c.avg << " " << c.fwhm;
    if (c.notice) {
      EXPECT_NE(err.find(c.notice), std::string::npos) << err;
    }
    EXPECT_NE(err.find("Kernel Bandwidth / Average Edge Distance = "), std::string::npos) << err;
  }
  // The numerator of the first case: exp(-1 / (2 * 0.25)).
  testing::internal::CaptureStderr();
  int n = -100;
  PLIV_SigForFWHM(1.0f, 4.0, &n, nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("= 0.500000/1.000000 = 0.500000\n   Corresponding Kernel Numerator = 0.135335"), std::string::npos)
      << err;
}

// With AvgLe 1 a FWHM of 1.99 is refused while 2.0 passes above. A refusal returns -1 and must
// leave the count as it was.
TEST(FwhmKernelWidth, RefusedRequestsLeaveTheCount) {
  for (double fwhm : {1.99, 0.0, -3.0}) {
    int niter = -100;
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_SigForFWHM(1.0f, fwhm, &niter, nullptr), -1.0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(niter, -100);
    EXPECT_NE(err.find(fwhm > 0 ? "is too small relative to average intersegment length" : "dfwhm is <=0 !"),
              std::string::npos)
        << err;
  }
  int niter = 7;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_SigForFWHM(0.0f, 4.0, &niter, nullptr), -1.0);
  // The capture has to be closed although its text is not used: gtest allows one stderr capture at
  // a time.
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(niter, 7);
}

TEST(FwhmKernelWidth, StartingCountAndNullCount) {
  // A positive count replaces 100: AvgLe 1, FWHM 10, N 400 gives y = 0.5.
  int niter = 400;
  testing::internal::CaptureStderr();
  const double x = PLIV_SigForFWHM(1.0f, 10.0, &niter, nullptr);
  const double x_null = PLIV_SigForFWHM(1.0f, 10.0, nullptr, nullptr);
  testing::internal::GetCapturedStderr();
  EXPECT_NEAR(x, 0.5, 1e-9);  // raised to 0.5 (FWHM > 3 AvgLe)
  EXPECT_EQ(niter, 374);      // (10 / y(0.5))^2
  EXPECT_NEAR(x_null, 0.695804, 5e-7);
}

}  // namespace
