// Mixed-radix FFT against numpy.fft, round trips, strides, dimensions,
// error paths and the length helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "analysis/memory_estimate.h"
#include "analysis/mrfft.h"
#include "analysis/tests/numpy_oracle.h"

namespace {

// The comparison tests draw random floats from a fixed seed, pass them as text to a Python script
// and read numpy's spectrum back as one flat list of real, imaginary pairs. fftnf_OMP overwrites
// its input, so round trips are checked against a saved copy. Split arrays take direction -1 or 1,
// interleaved ones -2 or 2. The last argument sets the scaling: 0 leaves the sums alone, -1
// divides by the number of points, -2 by its square root, a positive value by itself.
TEST(MrFft, ForwardMatchesNumpyForManyLengths) {
  // Square factors before and after the middle, square-free middles of
  // several primes, the general odd butterfly (7, 11, 13) and prime lengths.
  const std::vector<int> lengths = {2,  3,  4,  5,   6,   7,   8,   9,   11,  12,  13,  16,  18,   25,  27,  30,
                                    32, 36, 45, 48,  49,  64,  72,  75,  77,  97,  100, 121, 128,  143, 144, 175,
                                    210, 225, 256, 300, 360, 1000, 1024, 1080, 2310};
  std::mt19937 g(11);
  std::uniform_real_distribution<float> u(-1, 1);
  std::string text;
  std::vector<std::vector<float>> res, ims;
  for (int n : lengths) {
    std::vector<float> re(n), im(n);
    for (int i = 0; i < n; i++) {
      re[i] = u(g);
      im[i] = u(g);
    }
    // Two lines per length, real then imaginary, which the script pairs up again, so one Python
    // run serves all lengths.
    text += atest::join(re) + atest::join(im);
    res.push_back(re);
    ims.push_back(im);
  }
  const std::string py = R"(
import sys, numpy as np
rows = [np.array(l.split(), dtype=np.float64) for l in open(sys.argv[1]) if l.strip()]
for a, b in zip(rows[0::2], rows[1::2]):
    X = np.fft.fft(a + 1j * b)
    print(' '.join('%.9g %.9g' % (z.real, z.imag) for z in X))
)";
  std::vector<double> ref = atest::run_python(py, text);
  size_t at = 0;
  for (size_t c = 0; c < lengths.size(); c++) {
    const int n = lengths[c];
    std::vector<float> re = res[c], im = ims[c];
    ASSERT_EQ(fftnf_OMP(n, nullptr, re.data(), im.data(), -1, 0), 0) << n;
    // run_python returns an empty list when its temporary directory can't be made; stopping here
    // keeps the loop below from reading past the end.
    ASSERT_LE(at + 2 * n, ref.size());
    // The spectrum of random input grows with the square root of n, and the tolerance grows with
    // it: 8e-4 for n = 100.
    const double tol = 2e-5 * std::sqrt((double)n) * 4;
    for (int k = 0; k < n; k++) {
      EXPECT_NEAR(re[k], ref[at + 2 * k], tol) << n << " " << k;
      EXPECT_NEAR(im[k], ref[at + 2 * k + 1], tol) << n << " " << k;
    }
    at += 2 * n;
  }
  fftnf_free();
}

TEST(MrFft, ImpulseAndRoundTrips) {
  // A unit impulse at index 0 has the value 1 at every frequency, so this check needs no numpy.
  float re[4] = {1, 0, 0, 0}, im[4] = {0, 0, 0, 0};
  ASSERT_EQ(fftnf_OMP(4, nullptr, re, im, -1, 0), 0);
  for (int k = 0; k < 4; k++) {
    EXPECT_NEAR(re[k], 1.0f, 1e-7);
    EXPECT_NEAR(im[k], 0.0f, 1e-7);
  }
  float one_re = 3, one_im = -2;
  ASSERT_EQ(fftnf_OMP(1, nullptr, &one_re, &one_im, -1, 0), 0);
  EXPECT_EQ(one_re, 3.0f);
  EXPECT_EQ(one_im, -2.0f);
  std::mt19937 g(3);
  std::uniform_real_distribution<float> u(-1, 1);
  for (int n : {6, 7, 12, 30, 97, 144}) {
    std::vector<float> r(n), i(n);
    for (int k = 0; k < n; k++) {
      r[k] = u(g);
      i[k] = u(g);
    }
    std::vector<float> r0 = r, i0 = i;
    ASSERT_EQ(fftnf_OMP(n, nullptr, r.data(), i.data(), -1, 0), 0);
    ASSERT_EQ(fftnf_OMP(n, nullptr, r.data(), i.data(), 1, -1), 0);
    for (int k = 0; k < n; k++) {
      EXPECT_NEAR(r[k], r0[k], 1e-5) << n;
      EXPECT_NEAR(i[k], i0[k], 1e-5) << n;
    }
    // unitary scaling both ways also returns the input
    ASSERT_EQ(fftnf_OMP(n, nullptr, r.data(), i.data(), -1, -2), 0);
    ASSERT_EQ(fftnf_OMP(n, nullptr, r.data(), i.data(), 1, -2), 0);
    // The reference is still the first input, so the rounding of all four transforms together has
    // to stay within 1e-5.
    for (int k = 0; k < n; k++) EXPECT_NEAR(r[k], r0[k], 1e-5) << n;
  }
  fftnf_free();
}

TEST(MrFft, InterleavedAndTwoDimensionalMatchNumpy) {
  const int nx = 4, ny = 3, n = nx * ny;
  std::mt19937 g(5);
  std::uniform_real_distribution<float> u(-1, 1);
  std::vector<float> inter(2 * n), re(n), im(n);
  for (int k = 0; k < n; k++) {
    re[k] = inter[2 * k] = u(g);
    im[k] = inter[2 * k + 1] = u(g);
  }
  const std::string py = R"(
import sys, numpy as np
v = np.loadtxt(sys.argv[1])
z = (v[0::2] + 1j * v[1::2])
X1 = np.fft.fft(z)
X2 = np.fft.fft2(z.reshape(3, 4)).reshape(-1)
for X in (X1, X2):
    print(' '.join('%.9g %.9g' % (c.real, c.imag) for c in X))
)";
  std::vector<double> ref = atest::run_python(py, atest::join(inter));
  ASSERT_EQ(ref.size(), 4u * n);
  std::vector<float> a = inter;
  ASSERT_EQ(fftnf_OMP(n, nullptr, a.data(), a.data() + 1, -2, 0), 0);
  for (int k = 0; k < 2 * n; k++) EXPECT_NEAR(a[k], ref[k], 1e-5);
  // The first dimension varies fastest, so {4, 3} is numpy's shape (3, 4): the point x = 1, y = 2
  // sits at 1 + 4 * 2 = 9.
  const int dims[2] = {nx, ny};
  ASSERT_EQ(fftnf_OMP(2, dims, re.data(), im.data(), -1, 0), 0);
  for (int k = 0; k < n; k++) {
    EXPECT_NEAR(re[k], ref[2 * n + 2 * k], 1e-5);
    EXPECT_NEAR(im[k], ref[2 * n + 2 * k + 1], 1e-5);
  }
  // the zero-ended list form gives the same; +2 inverts the interleaved form
  std::vector<float> r2(n), i2(n);
  for (int k = 0; k < n; k++) {
    r2[k] = inter[2 * k];
    i2[k] = inter[2 * k + 1];
  }
  // The list ends at the first 0. Reading on to the 7 would mean 84 points in arrays of 12.
  const int list[4] = {nx, ny, 0, 7};
  ASSERT_EQ(fftnf_OMP(0, list, r2.data(), i2.data(), -1, 0), 0);
  for (int k = 0; k < n; k++) EXPECT_FLOAT_EQ(r2[k], re[k]);
  ASSERT_EQ(fftnf_OMP(n, nullptr, a.data(), a.data() + 1, 2, -1), 0);
  for (int k = 0; k < 2 * n; k++) EXPECT_NEAR(a[k], inter[k], 1e-6);
  fftnf_free();
}

TEST(MrFft, ErrorsAndLimits) {
  std::vector<float> r(8, 0), i(8, 0);
  const int neg[3] = {4, -1, 0};
  testing::internal::CaptureStderr();
  EXPECT_EQ(fftnf_OMP(0, neg, r.data(), i.data(), -1, 0), -1);
  EXPECT_EQ(fftnf_OMP(0, nullptr, r.data(), i.data(), -1, 0), -1);
  EXPECT_EQ(fftnf_OMP(-5, nullptr, r.data(), i.data(), -1, 0), -1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Error: fftnf_OMP() - dimension error\n"), std::string::npos);
  const int empty[1] = {0};
  r[0] = 4;
  EXPECT_EQ(fftnf_OMP(0, empty, r.data(), i.data(), -1, 2), 0);
  EXPECT_FLOAT_EQ(r[0], 2.0f);  // nothing transformed, scaling still applied
  // 2^23 has too many factors; the check comes before any data are touched
  const int big = 1 << 23;
  testing::internal::CaptureStderr();
  // The arrays hold 8 floats, so touching data for 2^23 points ahead of the check would run past
  // them.
  EXPECT_EQ(fftradixf(r.data(), i.data(), big, big, big, -1, big, big), -1);
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "Error: fftradixf() - exceeded number of factors\n");
  EXPECT_EQ(fftradixf(r.data(), i.data(), 8, 1, 1, -1, 8, 8), 0);
  fftnf_free();
}

TEST(MrFft, LengthHelpers) {
  // Pairs of input and expected result. 17 goes to 20, past 18 = 2 * 3 * 3, and 100 = 4 * 5 * 5
  // goes to 120 = 8 * 3 * 5, since a repeated 3 or 5 is not accepted.
  const int pm[][2] = {{1, 2}, {2, 2}, {3, 4}, {5, 6}, {17, 20}, {31, 32}, {100, 120}, {61, 64}};
  for (const auto &c : pm) EXPECT_EQ(fft_nextup_pow2mix(c[0]), c[1]) << c[0];
  // Results are even with no prime factor above 5: 41 passes 42 (factor 7), 44 (11), 45 (odd) and
  // 46 (23) to reach 48.
  const int ev[][2] = {{0, 2}, {7, 8}, {13, 16}, {31, 32}, {41, 48}, {9, 10}, {14, 16}};
  for (const auto &c : ev) EXPECT_EQ(fft_nextup_even235(c[0]), c[1]) << c[0];
}

TEST(MemEstimate, SumsFixedAndWorkerParts) {
  THD_memest m{};
  THD_memest_total(&m);
  EXPECT_EQ(m.peak_bytes, 0.0);
  const double gib = 1024.0 * 1024.0 * 1024.0;
  m.input_bytes = gib;
  m.fixed_bytes[0] = 0.25 * gib;
  m.fixed_bytes[1] = 0.25 * gib;
  m.fixed_bytes[2] = 0.5 * gib;
  m.worker_bytes = 0.5 * gib;
  m.nworker = 4;
  THD_memest_total(&m);
  // In GiB: 1 of input, 0.25 + 0.25 + 0.5 fixed and 4 * 0.5 for the workers. These values are
  // exact in a double, so equality holds.
  EXPECT_EQ(m.peak_bytes, 4 * gib);
  m.nworker = 0;
  THD_memest_total(&m);
  // The total is made anew, not added to the old peak; without workers 1 + 1 remains.
  EXPECT_EQ(m.peak_bytes, 2 * gib);
  THD_memest_total(nullptr);
}

}  // namespace

namespace {

// Three dimensions with square factors in every pass, interleaved data
// (stride 2), forward against numpy.fft.fftn.
TEST(MrFft, ThreeDimensionsInterleavedMatchNumpy) {
  // The script's reshape gives these sizes in reverse, 12, 9, 16, because x varies fastest in
  // memory.
  const int nx = 16, ny = 9, nz = 12, n = nx * ny * nz;
  std::mt19937 g(23);
  std::uniform_real_distribution<float> u(-1, 1);
  std::vector<float> inter(2 * n);
  for (float &v : inter) v = u(g);
  const std::string py = R"(
import sys, numpy as np
v = np.loadtxt(sys.argv[1])
z = (v[0::2] + 1j * v[1::2]).reshape(12, 9, 16)
X = np.fft.fftn(z).reshape(-1)
print(' '.join('%.9g %.9g' % (c.real, c.imag) for c in X))
)";
  std::vector<double> ref = atest::run_python(py, atest::join(inter));
  ASSERT_EQ(ref.size(), 2u * n);
  const int dims[3] = {nx, ny, nz};
  std::vector<float> a = inter;
  ASSERT_EQ(fftnf_OMP(3, dims, a.data(), a.data() + 1, -2, 0), 0);
  const double tol = 2e-5 * std::sqrt((double)n) * 4;
  for (int k = 0; k < 2 * n; k++) EXPECT_NEAR(a[k], ref[k], tol) << k;
  fftnf_free();
}

}  // namespace
