// FFT band-pass against a numpy implementation of the same bin filter.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "dataset/series/bandpass.h"
#include "dataset/series/fft.h"
#include "dataset/tests/tseries_util.h"

using namespace tseries_test;

TEST(TseriesBandpass, FilterAndDofAgainstNumpy) {
  const int n = 100, nvec = 3;
  std::mt19937 rng(11);
  std::normal_distribution<float> g(0.0f, 1.0f);
  std::vector<std::vector<float>> v(nvec, std::vector<float>(n));
  std::ostringstream py;
  py.precision(9);
  py << "import numpy as np\nV=np.array([";
  for (auto &s : v) {
    py << "[";
    for (float &x : s) x = g(rng), py << x << ",";
    py << "],";
  }
  py << "],dtype=np.float64)\n";
  py << "for x in V:\n  x=x-x.mean(); X=np.fft.fft(x)\n  X[0]=0; X[50]=0; X[1]=0; X[99]=0\n"
        "  for k in (2,98,20,80): X[k]*=0.5\n  X[21:50]=0; X[51:80]=0\n"
        "  print(' '.join('%.9g'%t for t in np.fft.ifft(X).real))\n";
  const auto ref = parse_numbers(run_python(py.str()));
  ASSERT_EQ(ref.size(), (size_t)n * nvec);
  std::vector<float *> rows;
  for (auto &s : v) rows.push_back(s.data());
  EXPECT_EQ(THD_bandpass_vectors(n, nvec, rows.data(), 2.0f, 0.01f, 0.1f, 0, 0, nullptr), 64);
  for (int k = 0; k < nvec; k++)
    for (int t = 0; t < n; t++) EXPECT_NEAR(v[k][t], ref[k * n + t], 2e-5) << k << " " << t;
  EXPECT_EQ(THD_bandpass_dof_kept(100, 2.0f, 0.01f, 0.1f, 0), 38);
  EXPECT_EQ(THD_bandpass_feasible(100, 2.0f, 0.01f, 0.1f, 0), 1);
  EXPECT_EQ(THD_bandpass_feasible(8, 2.0f, 0.01f, 0.1f, 0), 0);
  // A top frequency whose index lies beyond the int range keeps every
  // frequency up to Nyquist, as any top at or above Nyquist does.
  std::vector<float> a(100), b(100);
  for (int t = 0; t < 100; t++) a[t] = b[t] = std::sin(0.9f * t) + 0.3f * std::cos(0.05f * t);
  float *pa = a.data(), *pb = b.data();
  EXPECT_EQ(THD_bandpass_vectors(100, 1, &pa, 2.0f, 0.01f, 1e8f, 0, 0, nullptr),
            THD_bandpass_vectors(100, 1, &pb, 2.0f, 0.01f, 0.25f, 0, 0, nullptr));
  EXPECT_EQ(a, b);
  // A bottom frequency beyond the int range counts as none (0).
  EXPECT_EQ(THD_bandpass_dof_kept(100, 2.0f, 1e9f, 1e10f, 0), THD_bandpass_dof_kept(100, 2.0f, 0.0f, 1e10f, 0));
}

TEST(TseriesBandpass, RefusalsOrtsAndFaults) {
  std::vector<float> s(100), o(100);
  for (int t = 0; t < 100; t++) s[t] = std::sin(0.9f * t) + 0.3f * std::cos(0.05f * t), o[t] = std::cos(0.05f * t);
  float *rows[1] = {s.data()};
  float *orts[1] = {o.data()};
  EXPECT_EQ(THD_bandpass_vectors(8, 1, rows, 1.0f, 0.01f, 0.1f, 0, 0, nullptr), 0);
  EXPECT_EQ(THD_bandpass_vectors(100, 1, rows, 1.0f, 0.01f, 0.1f, -1, 100, orts), 0);
  EXPECT_EQ(THD_bandpass_vectors(100, 1, rows, 1.0f, 0.0f, 99999.0f, -1, 0, nullptr), 0);
  // Mean removal only: no FFT, dof 0.
  EXPECT_EQ(THD_bandpass_vectors(100, 1, rows, 1.0f, 0.0f, 99999.0f, 0, 0, nullptr), 0);
  // Orts only (no band): the ort is projected out.
  std::vector<float> s2 = s;
  float *r2[1] = {s2.data()};
  EXPECT_EQ(THD_bandpass_vectors(100, 1, r2, 1.0f, 0.0f, 99999.0f, -1, 1, orts), 1);
  double dot = 0;
  for (int t = 0; t < 100; t++) dot += s2[t] * o[t];
  EXPECT_NEAR(dot, 0.0, 1e-3);

  // An upper edge below half a bin: the band-pass is dropped, nothing is
  // written past the buffer (checked by the address sanitizer).
  std::vector<float> lo(100, 1.0f);
  float *rl[1] = {lo.data()};
  EXPECT_EQ(THD_bandpass_vectors(100, 1, rl, 1.0f, 0.0001f, 0.002f, 0, 0, nullptr), 0);

  // A failure of the general FFT engine is passed on: no band-pass, result 0.
  THD_bandpass_fix_fft_length(1 << 23);
  std::vector<float> f(100);
  for (int t = 0; t < 100; t++) f[t] = (float)t;
  float *rf[1] = {f.data()};
  EXPECT_EQ(THD_bandpass_vectors(100, 1, rf, 1.0f, 0.01f, 0.1f, -1, 0, nullptr), 0);
  THD_bandpass_fix_fft_length(10);
  EXPECT_EQ(f[7], 7.0f);
}

// An ort that the detrending annihilates is dropped, but still counts as a
// removed degree of freedom, rescaled to the series length like a kept one:
// 99 points (FFT length 100), dof (64 + 1) * 99 / 100 rounded = 64.
TEST(TseriesBandpass, DroppedOrtsCountLikeKeptOnes) {
  const int n = 99;
  std::vector<float> cst(n, 3.0f), wave(n);
  for (int t = 0; t < n; t++) wave[t] = std::cos(0.3f * t);
  for (std::vector<float> *ortv : {&cst, &wave}) {
    std::vector<float> s(n);
    for (int t = 0; t < n; t++) s[t] = std::sin(0.9f * t) + 0.5f * std::cos(0.3f * t);
    float *rows[1] = {s.data()};
    float *orts[1] = {ortv->data()};
    EXPECT_EQ(THD_bandpass_vectors(n, 1, rows, 2.0f, 0.01f, 0.1f, 0, 1, orts), 64) << (ortv == &cst ? "constant" : "wave");
  }
}
