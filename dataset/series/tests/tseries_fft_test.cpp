// FFTs of every length class against numpy.fft, round trips and choosers.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "dataset/series/fft.h"
#include "dataset/tests/tseries_util.h"

using namespace tseries_test;

namespace {

// The seed fixes the sequence, so a failing length fails again with the same numbers.
std::vector<complex> random_vec(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<complex> v((size_t)n);
  for (auto &c : v) c = complex{u(rng), u(rng)};
  return v;
}

}  // namespace

// Both sides start from the same vectors, written as text. Python prints two lines per vector,
// forward then inverse, and the loop below walks that flat list of numbers with pos in exactly the
// same order.
TEST(TseriesFft, MatchesNumpyForEveryLengthClass) {
  // Fast kernels, radix-4 recursion, 3- and 5-decimation, and the general
  // engine (odd, large primes, 3^4, 5^4, beyond 32768).
  const std::vector<int> lens = {2, 4,  8,  16, 32, 64, 128, 256, 512, 1024, 2048, 4096,  32768,
                                 6, 10, 12, 30, 40, 54, 96,  250, 270, 1000, 6750, 24576, 32000,
                                 3, 5,  7,  9,  11, 13, 14,  25,  97,  162,  1250, 32770, 1001};
  std::ostringstream py;
  py << "import numpy as np, sys\n";
  py << "data=sys.stdin.read().split('\\n')\n";
  std::ostringstream input;
  // Nine significant digits are enough to bring a float back exactly from text, so numpy sees the
  // values csfft sees.
  input.precision(9);
  std::vector<std::vector<complex>> vecs;
  for (size_t c = 0; c < lens.size(); c++) {
    vecs.push_back(random_vec(lens[c], 100 + (unsigned)c));
    for (const complex &z : vecs.back()) input << z.r << " " << z.i << " ";
    input << "\n";
  }
  // Feed the vectors through a file to keep the script small.
  ornu_test::TempDir dir("tseries_fft");
  ASSERT_TRUE(dir.ok());
  const std::string tmpl = dir.write("vectors.txt", input.str());
  py.str("");
  py << "import numpy as np\n";
  py << "for line in open('" << tmpl << "'):\n";
  py << "  v=np.array(line.split(),dtype=np.float64)\n  if v.size==0: continue\n";
  // numpy's ifft divides by the length. Multiplying by len(z) undoes that, because csfft with mode
  // 1 is compared unscaled.
  py << "  z=v[0::2]+1j*v[1::2]\n  X=np.fft.fft(z); Y=np.fft.ifft(z)*len(z)\n";
  py << "  print(' '.join('%.9g %.9g'%(a.real,a.imag) for a in X)); print(' '.join('%.9g %.9g'%(a.real,a.imag) for a "
        "in Y))\n";
  const auto ref = parse_numbers(run_python(py.str()));
  size_t pos = 0;
  for (size_t c = 0; c < lens.size(); c++) {
    const int n = lens[c];
    // Each length uses 4n numbers: n complex values of two numbers, for two directions. Length 2
    // therefore takes 8. Checking first keeps a short reply from being read past its end.
    ASSERT_LE(pos + 4 * (size_t)n, ref.size()) << "oracle output short";
    // Mode -1 must come first, since the script prints the forward transform before the inverse.
    // Each pass moves pos on by 2n.
    for (int mode : {-1, 1}) {
      std::vector<complex> x = vecs[c];
      ASSERT_EQ(csfft(mode, n, x.data()), 0);
      // The allowed error grows with the length as rounding does: for n = 1024 it is 2e-5 * 32 *
      // 10, about 6.4e-3.
      const double tol = 2e-5 * std::sqrt((double)n) * std::log2((double)n + 1);
      double maxerr = 0;
      for (int k = 0; k < n; k++) {
        maxerr = std::max(maxerr, std::fabs(x[k].r - ref[pos + 2 * k]));
        maxerr = std::max(maxerr, std::fabs(x[k].i - ref[pos + 2 * k + 1]));
      }
      EXPECT_LT(maxerr, tol) << "n=" << n << " mode=" << mode;
      pos += 2 * (size_t)n;
    }
  }
}

TEST(TseriesFft, RoundTripsAndSwitches) {
  for (int n : {2, 12, 40, 270, 1000, 32768, 7, 162}) {
    std::vector<complex> x = random_vec(n, (unsigned)n), x0 = x;
    // This switch stays in force between calls, so it is turned off again right after the pair.
    // Left on, it would spoil the unscaled check below and other tests in the same process.
    csfft_scale_inverse(1);
    csfft(-1, n, x.data());
    csfft(1, n, x.data());
    csfft_scale_inverse(0);
    for (int k = 0; k < n; k++) {
      EXPECT_NEAR(x[k].r, x0[k].r, 1e-4) << n;
      EXPECT_NEAR(x[k].i, x0[k].i, 1e-4) << n;
    }
    // By now x is back to about x0, so a second pair without scaling must return n times x0. The
    // tolerance is multiplied by n for the same reason.
    csfft(-1, n, x.data());
    csfft(1, n, x.data());
    EXPECT_NEAR(x[1].r, n * x0[1].r, 1e-3 * n) << n;
  }
  // Forcing the general engine gives the same transform.
  std::vector<complex> a = random_vec(96, 1), b = a;
  csfft(-1, 96, a.data());
  csfft_force_general(1);
  std::vector<complex> other = random_vec(97, 5);
  csfft(-1, 97, other.data());  // new length: remembered choice recomputed
  csfft(-1, 96, b.data());
  // The forced choice also outlives the calls, so it is cleared before the remaining checks.
  csfft_force_general(0);
  for (int k = 0; k < 96; k++) EXPECT_NEAR(a[k].r, b[k].r, 1e-4);
  // Mode 0 acts as -1; length 1 is untouched.
  std::vector<complex> c = random_vec(12, 2), d = c;
  csfft(0, 12, c.data());
  csfft(-1, 12, d.data());
  for (int k = 0; k < 12; k++) EXPECT_EQ(c[k].r, d[k].r);
  complex one{3, 4};
  csfft(-1, 1, &one);
  EXPECT_EQ(one.r, 3.0f);
  // Batched transforms equal separate ones.
  std::vector<complex> many = random_vec(48, 3), sep = many;
  csfft_many(-1, 16, 3, many.data());
  for (int v = 0; v < 3; v++) csfft(-1, 16, sep.data() + 16 * v);
  for (int k = 0; k < 48; k++) EXPECT_NEAR(many[k].r, sep[k].r, 1e-5);
}

TEST(TseriesFft, GeneralEngineAndChoosers) {
  // 2-D: rows of 4 then columns of 3; forward then inverse with 1/N.
  std::vector<complex> g = random_vec(12, 9), g0 = g;
  const int dims[2] = {4, 3};
  // Real and imaginary parts are interleaved in g, so neighbouring real parts lie two floats
  // apart. The size of the sign argument, 2, matches that step, and its sign sets the direction.
  ASSERT_EQ(fftnf(2, dims, &g[0].r, &g[0].i, -2, 0.0), 0);
  // Without the -1.0 scaling the round trip would return 12 times the input, 12 being 4 * 3.
  ASSERT_EQ(fftnf(2, dims, &g[0].r, &g[0].i, 2, -1.0), 0);
  for (int k = 0; k < 12; k++) EXPECT_NEAR(g[k].r, g0[k].r, 1e-5);
  // A dimension of 0 has no transform and must be reported as an error.
  const int bad[2] = {5, 0};
  EXPECT_EQ(fftnf(2, bad, &g[0].r, &g[0].i, 2, 0.0), -1);
  // Too many factors: refused and the data unchanged; csfft passes it on.
  const int n24 = 1 << 24;
  std::vector<float> re(n24, 1.0f), im(n24, 0.0f);
  EXPECT_EQ(fftradixf(re.data(), im.data(), n24, n24, n24, -1, n24, n24), -1);
  // The transform of a constant is 0 everywhere but at index 0, so a 1 still standing at index 5
  // shows that nothing was transformed.
  EXPECT_EQ(re[5], 1.0f);
  std::vector<complex> big((size_t)n24, complex{1.0f, 0.0f});
  EXPECT_EQ(csfft(-1, n24, big.data()), -1);
  EXPECT_EQ(big[5].r, 1.0f);

  // The results have only 2, 3 and 5 as prime factors but need not be the nearest such number:
  // 32769 gives 34560 = 2^8 * 3^3 * 5, although 32805 = 3^8 * 5 is closer. An input of 0 gives 1.
  const int fast_in[] = {0, 1, 3, 7, 11, 13, 17, 100, 127, 129, 1001, 32769, 1048577, 1700000};
  const int fast_out[] = {1, 1, 3, 8, 12, 15, 18, 100, 128, 135, 1024, 34560, 1105920, 1728000};
  for (size_t q = 0; q < sizeof fast_in / sizeof fast_in[0]; q++)
    EXPECT_EQ(csfft_next_fast_length(fast_in[q]), fast_out[q]) << fast_in[q];
  // A length that is already fast comes back as it is, even this near the top of int.
  EXPECT_EQ(csfft_next_fast_length(1 << 30), 1 << 30);
  // The even chooser is stricter than the one above. In this table the results hold at most one
  // factor 3 and one factor 5, so 17 goes to 20 and not 18, and 100 goes to 120 though it counts
  // as fast above.
  const int even_in[] = {1, 3, 9, 13, 17, 100, 129, 1000};
  const int even_out[] = {2, 4, 10, 16, 20, 120, 160, 1024};
  for (size_t q = 0; q < 8; q++) EXPECT_EQ(csfft_next_even_length(even_in[q]), even_out[q]) << even_in[q];
  EXPECT_EQ(csfft_round_up_even(-3), -3);
  EXPECT_EQ(csfft_round_up_even(7), 8);
}

// A decimation step asked for a length it has no kernel for ends the program.
TEST(TseriesFftDeathTest, IllegalDecimationLengthStops) {
  std::vector<complex> x(3000);
  // EXPECT_EXIT runs the call in a child process, so the exit does not end the test run. Both the
  // exit code and the message on stderr are checked.
  EXPECT_EXIT(fft_4dec(-1, 3000, x.data()), ::testing::ExitedWithCode(1), "Illegal call to fft_4dec: N=3000");
}
