// The general mixed-radix engine: lengths of every factor kind against the
// direct transform sum, both signs and strides 1 and 2, and its refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "dataset/series/fft.h"

namespace {

// Direct sum in double of value e at Re[e inc], Im[e inc].
void direct(int n, int sgn, const std::vector<double> &re, const std::vector<double> &im, std::vector<double> &ore,
            std::vector<double> &oim) {
  ore.assign(n, 0.0);
  oim.assign(n, 0.0);
  for (int k = 0; k < n; k++)
    for (int j = 0; j < n; j++) {
      // The product j k is reduced modulo n as an exact integer, so the angle stays within one
      // turn and keeps its precision: for n = 4, j = k = 3 gives 9 % 4 = 1, a quarter turn.
      const double a = sgn * 2.0 * M_PI * double((long long)j * k % n) / n;
      ore[k] += re[j] * std::cos(a) - im[j] * std::sin(a);
      oim[k] += re[j] * std::sin(a) + im[j] * std::cos(a);
    }
}

// Takes a plain function pointer, so callers pass lambdas without captures; this is why the
// refusal test makes its vectors static.
std::string captured_stderr_of(int (*fn)()) {
  testing::internal::CaptureStderr();
  fn();
  return testing::internal::GetCapturedStderr();
}

}  // namespace

TEST(FftRadix, EveryFactorKindMatchesTheDirectSum) {
  std::mt19937 gen(5);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (int n : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 25, 27, 45, 64, 97, 100, 210, 1000, 1001})
    for (int sgn : {-1, 1})
      for (int inc : {1, 2}) {
        std::vector<float> buf((size_t)n * inc * 2);
        std::vector<double> re(n), im(n), ore, oim;
        // Stride 1 keeps the real parts in the first half of buf and the imaginary parts in the
        // second; stride 2 interleaves them as pairs.
        float *R = buf.data(), *I = inc == 2 ? buf.data() + 1 : buf.data() + (size_t)n;
        for (int e = 0; e < n; e++) {
          re[e] = R[(size_t)e * inc] = u(gen);
          im[e] = I[(size_t)e * inc] = u(gen);
        }
        direct(n, sgn, re, im, ore, oim);
        // The argument sgn * inc carries both the transform sign and the stride between values.
        ASSERT_EQ(fftradixf(R, I, (uint64_t)n, (uint64_t)n, (uint64_t)n, sgn * inc, n, n), 0) << n;
        double worst = 0.0;
        for (int e = 0; e < n; e++)
          worst = std::max({worst, std::fabs(R[(size_t)e * inc] - ore[e]), std::fabs(I[(size_t)e * inc] - oim[e])});
        // The allowed error grows with the length: 3e-6 * 31.6 * 9.97, about 9.5e-4, for n = 1000.
        EXPECT_LE(worst, 3e-6 * std::sqrt(double(n)) * std::log2(double(n) + 1)) << "n " << n << " sign " << sgn
                                                                                  << " stride " << inc;
      }
}

TEST(FftRadix, SecondDimensionAndLengthOne) {
  // dims (4, 3): rows of 4, then columns of 3 spaced 4 apart.
  std::vector<float> re(12), im(12, 0.0f);
  for (int e = 0; e < 12; e++) re[e] = float(e % 5) - 1.5f;
  std::vector<float> r2 = re, i2 = im;
  ASSERT_EQ(fftradixf(re.data(), im.data(), 12, 4, 4, -1, 4, 4), 0);
  // The span 12 is the length 3 times the spacing 4, so this pass works down the columns. Together
  // the two passes must give exactly the real parts that fftnf gives.
  ASSERT_EQ(fftradixf(re.data(), im.data(), 12, 3, 12, -1, 4, 4), 0);
  const int dims[2] = {4, 3};
  ASSERT_EQ(fftnf(2, dims, r2.data(), i2.data(), -1, 0.0), 0);
  for (int e = 0; e < 12; e++) EXPECT_EQ(re[e], r2[e]);
  float one_re = 3.0f, one_im = 4.0f;
  EXPECT_EQ(fftradixf(&one_re, &one_im, 1, 1, 1, -1, 1, 1), 0);
  EXPECT_EQ(one_re, 3.0f);
}

TEST(FftRadix, RefusesWhatItsScratchCannotHold) {
  // A general factor above maxFactors (the scratch released first, so the
  // recorded capacity is the caller's).
  static std::vector<float> re, im;
  re.assign(14, 1.0f);
  im.assign(14, 0.0f);
  EXPECT_EQ(captured_stderr_of([] {
              fftradixf_free();
              return fftradixf(re.data(), im.data(), 7, 7, 7, -1, 5, 7);
            }),
            "Error: fftradixf() - insufficient memory.\n");
  // 30 = 2 3 5: the square-free cycles need 29 marks.
  re.assign(30, 1.0f);
  im.assign(30, 0.0f);
  EXPECT_EQ(captured_stderr_of([] {
              fftradixf_free();
              return fftradixf(re.data(), im.data(), 30, 30, 30, -1, 30, 20);
            }),
            "Error: fftradixf() - insufficient memory.\n");
  // 29 marks are just enough for the length that 20 could not serve. This call transforms re, so
  // it is refilled before the last case.
  EXPECT_EQ(fftradixf(re.data(), im.data(), 30, 30, 30, -1, 30, 29), 0);
  // 2^24 needs 12 factors: refused, the data unchanged.
  re.assign(30, 1.0f);
  EXPECT_EQ(captured_stderr_of([] {
              // re holds 30 values, far fewer than n, so the refusal must come before the data are
              // touched. 2^24 is 4^12, hence the 12 factors.
              const uint64_t n = uint64_t(1) << 24;
              return fftradixf(re.data(), im.data(), n, n, n, -1, 1 << 24, 1 << 24);
            }),
            "Error: fftradixf() - exceeded number of factors\n");
  EXPECT_EQ(re[3], 1.0f);
}
