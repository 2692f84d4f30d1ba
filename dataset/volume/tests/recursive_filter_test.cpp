// Recursive filters, buffer conversion and gradient measures against a
// numpy form of the same recursions (recursive_filter_oracle.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "dataset/volume/gradient_derivatives.h"
#include "dataset/volume/gradient_maxima.h"
#include "dataset/volume/recursive_filter_buffer.h"
#include "dataset/volume/recursive_filter_line.h"
#include "dataset/volume/recursive_filter_messages.h"
#include "tests/support/oracle.h"

namespace {

// Init hands back a raw pointer to memory that must go to std::free, so the default delete of
// unique_ptr would not match. unique_ptr skips the deleter for null, so a refused record needs no
// special handling.
struct Freer {
  void operator()(RecursiveCoefficients *r) const { std::free(r); }
};
using Coefs = std::unique_ptr<RecursiveCoefficients, Freer>;

// Response of a record to an impulse in the middle of 201 samples
// (offsets -100..100).
std::vector<double> impulse_response(const RecursiveCoefficients *rc) {
  // y is passed as both the third and the fifth argument of the filter, while w is separate
  // scratch space whose contents are not read afterwards.
  std::vector<double> x(201, 0.0), y(201), w(201);
  x[100] = 1.0;
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so do not
  // compile in a function that returns one. After a failed call the caller still gets y.
  EXPECT_EQ(RecursiveFilter1D(rc, x.data(), y.data(), w.data(), y.data(), 201), 1);
  return y;
}
// p-th moment of a response stored with offset t at index t + 100, so h must hold 201 samples.
// With p = 0 this is the plain sum, since pow(0, 0) is 1.
double moment(const std::vector<double> &h, int p) {
  double s = 0;
  for (int t = -100; t <= 100; t++) s += std::pow((double)t, p) * h[t + 100];
  return s;
}

// Writes bare float32 values in native byte order with no header. The Python side has to supply
// the shape itself, so its reshape must agree with the extents used here. A short write counts as
// failure.
bool write_floats(const std::string &path, const std::vector<float> &v) {
  FILE *fp = std::fopen(path.c_str(), "wb");
  if (fp == nullptr) return false;
  const size_t w = std::fwrite(v.data(), sizeof(float), v.size(), fp);
  std::fclose(fp);
  return w == v.size();
}

// Passed to the scripts as sys.argv[2] and put first on sys.path, which is how they find
// recursive_filter_oracle. ORNU_SOURCE_ROOT has to be defined at build time as a string.
std::string oracle_dir() { return std::string(ORNU_SOURCE_ROOT) + "/dataset/tests"; }

}  // namespace

TEST(RecursiveCoefficients, ValuesAndRefusals) {
  Coefs r(InitRecursiveCoefficients(FILTER_EXPONENTIAL, DERIV_SMOOTH, 1.0));
  ASSERT_TRUE(r);
  // With a = 1 this is (1 - e^-1)^2 / (1 + 2e^-1 - e^-2) = 0.39958 / 1.60042 = 0.24967. D1 and D2
  // below are the expansion of (1 - e^-1 z)^2, a double pole at e^-1.
  EXPECT_NEAR(r->P0, 0.2496691508, 1e-9);
  EXPECT_NEAR(r->D1, -2 * std::exp(-1.0), 1e-12);
  EXPECT_NEAR(r->D2, std::exp(-2.0), 1e-12);
  Coefs g(InitRecursiveCoefficients(FILTER_GAUSSIAN, DERIV_SMOOTH, 1.0));
  ASSERT_TRUE(g);
  // The references carry five decimals, and the tolerance allows half a unit in the fourth. N0 is
  // compared exactly: it has to be zero, not merely small.
  EXPECT_NEAR(g->P0, 0.39880, 5e-5);
  EXPECT_NEAR(g->D1, -0.12374, 5e-5);
  EXPECT_EQ(g->N0, 0.0);
  Coefs t(InitRecursiveCoefficients(FILTER_GAUSSIAN_TABLE, DERIV_SMOOTH, 1.0));
  ASSERT_TRUE(t);
  EXPECT_NEAR(t->P0, 0.3989392606, 1e-9);
  // order_set is the derivative code the record must hold once accepted, and it is ignored for
  // refused rows. The limits are inclusive: 0.1 to 1.9 for family 1, and from 0.1 for families 2
  // and 3. Some unsupported orders fall back to 0 (family 1 with order 4), whereas family 3 with
  // order 4 is refused. NaN is refused too.
  struct Case {
    int family, order;
    double coef;
    bool accepted;
    int order_set;
  } cases[] = {
      {1, 0, 0.1, true, 0},   {1, 0, 1.9, true, 0},   {1, 0, 0.09, false, 0}, {1, 0, 1.91, false, 0},
      {2, 0, 0.1, true, 0},   {2, 0, 0.09, false, 0}, {3, 0, 0.1, true, 0},   {3, 0, 0.09, false, 0},
      {3, 4, 1.0, false, 0},  {1, 4, 1.0, true, 0},   {2, 3, 1.0, true, 0},   {2, 4, 1.0, true, 0},
      {3, 11, 1.0, true, 11}, {7, 2, 1.0, true, 2},   {1, 0, NAN, false, 0},
  };
  for (const Case &c : cases) {
    Coefs rc(InitRecursiveCoefficients(c.family, c.order, c.coef));
    EXPECT_EQ((bool)rc, c.accepted) << c.family << " " << c.order << " " << c.coef;
    if (rc) {
      EXPECT_EQ(rc->derivative, c.order_set) << c.family << " " << c.order;
      // An unknown family is not refused but stored as family 1, so 7 comes back as 1.
      EXPECT_EQ(rc->family, c.family == 7 ? 1 : c.family);
    }
  }
  // Init replaces an unknown family, so a bad record has to be made by editing a copy. The filter
  // must then refuse it on its own by returning 0. The family is set back to 1 before the
  // derivative is spoiled, so that each refusal has a single cause.
  RecursiveCoefficients odd = *r;
  odd.family = 5;
  double x[4] = {1, 2, 3, 4}, y[4], w[4];
  EXPECT_EQ(RecursiveFilter1D(&odd, x, y, w, y, 4), 0);
  odd.family = 1;
  odd.derivative = DERIV_NONE;
  EXPECT_EQ(RecursiveFilter1D(&odd, x, y, w, y, 4), 0);
}

TEST(RecursiveCoefficients, PrintedInThreeGroups) {
  Coefs r(InitRecursiveCoefficients(FILTER_EXPONENTIAL, DERIV_SMOOTH, 1.0));
  ASSERT_TRUE(r);
  char want[512];
  // The expected text is built from the record's own fields, so this pins the layout, the headings
  // and the order of the values, not the values themselves. The groups hold 4, 4 and 5 numbers.
  std::snprintf(want, sizeof want,
                "denominator:\n%f %f %f %f\npositive numerator:\n%f %f %f %f\nnegative numerator:\n%f %f %f %f %f\n\n",
                r->D1, r->D2, r->D3, r->D4, r->P0, r->P1, r->P2, r->P3, r->N0, r->N1, r->N2, r->N3, r->N4);
  testing::internal::CaptureStdout();
  PrintRecursiveCoefficients(r.get());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), want);
}

TEST(RecursiveCoefficients, MessageSwitchesReachTheLevelsBelowThem) {
  // The flags are shared by the whole process, so they are saved here and put back at the end for
  // the other tests.
  const int m0 = GradientMaximaMessagesOn(), b0 = BufferFilterMessagesOn(), l0 = RecursiveFilterMessagesOn();
  struct Case {
    void (*op)(void);
    int maxima, buffer, line;  // -1: unchanged
  } cases[] = {{EnableGradientMaximaMessages, 1, 1, 1},  {DisableGradientMaximaMessages, 0, 0, 0},
               {EnableBufferFilterMessages, 0, 1, 1},    {DisableBufferFilterMessages, 0, 0, 0},
               {EnableRecursiveFilterMessages, 0, 0, 1}, {DisableRecursiveFilterMessages, 0, 0, 0}};
  // The rows depend on their order: each starts from the flags the previous one left.
  // EnableBufferFilterMessages expects maxima 0 only because the row before it switched everything
  // off. The last row leaves the 1-D flag off, which the silent refusal below relies on.
  for (const Case &c : cases) {
    c.op();
    EXPECT_EQ(GradientMaximaMessagesOn(), c.maxima);
    EXPECT_EQ(BufferFilterMessagesOn(), c.buffer);
    EXPECT_EQ(RecursiveFilterMessagesOn(), c.line);
  }
  // with the 1-D flag off a refused coefficient is refused silently
  testing::internal::CaptureStderr();
  // 0.01 lies under the 0.1 limit of family 1, so the record is refused whatever the flag says;
  // only the message on stderr may differ between the two calls.
  EXPECT_EQ(InitRecursiveCoefficients(FILTER_EXPONENTIAL, DERIV_SMOOTH, 0.01), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EnableRecursiveFilterMessages();
  testing::internal::CaptureStderr();
  EXPECT_EQ(InitRecursiveCoefficients(FILTER_EXPONENTIAL, DERIV_SMOOTH, 0.01), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr(), "");
  // Restore from the top level down, because each switch also overwrites the levels below it. For
  // saved flags 1, 0, 0 the first step sets all three to 1 and the next two clear the lower ones;
  // in the reverse order they would end as 1, 1, 1.
  if (m0)
    EnableGradientMaximaMessages();
  else
    DisableGradientMaximaMessages();
  if (b0)
    EnableBufferFilterMessages();
  else
    DisableBufferFilterMessages();
  if (l0)
    EnableRecursiveFilterMessages();
  else
    DisableRecursiveFilterMessages();
}

// Sums and moments of impulse responses: smoothing sums to 1, first
// derivatives have first moment -1, second derivatives sum to 0 with
// second moment 2; the edge form's step response peaks at 1.
TEST(RecursiveCoefficients, ImpulseResponses) {
  // The signs follow from convolution. For the input x = n, a first derivative must give sum
  // h[t](n - t) = 1, and as h sums to 0 the first moment is -1. For n^2 the second derivative must
  // give 2, which is the second moment. Family 3 is held to 0.99988 within 2e-5, so a sum of
  // exactly 1 would fail.
  struct Case {
    int family, order;
    double coef;
    int power;
    double value, tol;
  } cases[] = {
      {1, 0, 1.0, 0, 1.0, 1e-9}, {1, 1, 1.0, 1, -1.0, 1e-9}, {1, 2, 1.0, 0, 0.0, 1e-9}, {1, 2, 1.0, 2, 2.0, 1e-8},
      {2, 0, 2.0, 0, 1.0, 1e-6}, {2, 1, 2.0, 1, -1.0, 1e-6}, {2, 2, 2.0, 2, 2.0, 1e-5}, {3, 0, 2.0, 0, 0.99988, 2e-5},
  };
  for (const Case &c : cases) {
    Coefs rc(InitRecursiveCoefficients(c.family, c.order, c.coef));
    ASSERT_TRUE(rc);
    const std::vector<double> h = impulse_response(rc.get());
    EXPECT_NEAR(moment(h, c.power), c.value, c.tol) << c.family << " " << c.order;
    // Smoothing and second derivative are even about the impulse at index 100. A first derivative
    // is odd, so order 1 is left out.
    if (c.order != 1) {
      for (int t = 1; t <= 100; t++) EXPECT_NEAR(h[100 + t], h[100 - t], 1e-12) << "symmetric";
    }
  }
  for (auto [family, peak, tol] : {std::tuple{1, 1.0, 1e-9}, std::tuple{2, 1.001, 1e-3}}) {
    Coefs rc(InitRecursiveCoefficients(family, DERIV_FIRST_EDGE, family == 1 ? 1.0 : 2.0));
    ASSERT_TRUE(rc);
    std::vector<double> x(201, 0.0), y(201), w(201);
    // The step sits in the middle of the line, far enough from index 0 for the response to develop
    // fully on both sides of it.
    for (int i = 100; i < 201; i++) x[i] = 1.0;
    ASSERT_EQ(RecursiveFilter1D(rc.get(), x.data(), y.data(), w.data(), y.data(), 201), 1);
    double mx = 0;
    // The absolute value keeps the check independent of the sign given to a rising edge.
    for (double v : y) mx = std::max(mx, std::fabs(v));
    EXPECT_NEAR(mx, peak, tol) << family;
  }
}

TEST(ConvertBuffer, RoundingRulesAndRefusals) {
  // Bytes are rounded by adding 0.5 and then clipped: 254.5 becomes 255 but 254.49 stays 254,
  // while -3 and 300 go to the ends of the range. NaN becomes 0.
  const float f[] = {254.5f, 254.49f, -3.0f, 300.0f, NAN};
  uint8_t u8[5];
  ConvertBuffer(f, BUF_F32, u8, BUF_U8, 5);
  EXPECT_EQ(std::vector<int>(u8, u8 + 5), (std::vector<int>{255, 254, 0, 255, 0}));
  // Negative halves round away from zero, so -0.5 gives -1 while -0.4 gives 0.
  const float g[] = {-0.5f, -0.4f, 126.6f, -200.0f};
  int8_t s8[4];
  ConvertBuffer(g, BUF_F32, s8, BUF_S8, 4);
  EXPECT_EQ(std::vector<int>(s8, s8 + 4), (std::vector<int>{-1, 0, 127, -128}));
  // Unlike the narrow types above, double to int32 truncates toward zero: -2.7 gives -2 and 2.7
  // gives 2. Values out of range still saturate, as 1e12 shows.
  const double d[] = {-2.7, 2.7, 1e12};
  int32_t s32[3];
  ConvertBuffer(d, BUF_F64, s32, BUF_S32, 3);
  EXPECT_EQ(std::vector<int>(s32, s32 + 3), (std::vector<int>{-2, 2, 2147483647}));
  const int16_t s16[] = {5, 6};
  uint8_t keep[2] = {9, 9};
  testing::internal::CaptureStderr();
  // ConvertBuffer returns no status, so a refusal shows only in the stderr text and in the output
  // keeping its 9s. The first call has an unsupported pair of types, the second an unknown output
  // code.
  ConvertBuffer(s16, BUF_S16, keep, BUF_U8, 2);
  ConvertBuffer(f, BUF_F32, keep, 7, 2);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(" Error in ConvertBuffer: such conversion not yet implemented."), std::string::npos);
  EXPECT_NE(err.find(" Error in ConvertBuffer: such output type not yet handled."), std::string::npos);
  EXPECT_EQ(keep[0], 9);
  // In place, narrowing: floats to bytes.
  float inplace[3] = {1.6f, 2.4f, 300.0f};
  // This works only if each float is read before its byte is written, going forward. Byte i lies
  // inside float i / 4, which has been read by then; a backward pass would overwrite float 0 while
  // it was still needed.
  ConvertBuffer(inplace, BUF_F32, inplace, BUF_U8, 3);
  const uint8_t *b = reinterpret_cast<const uint8_t *>(inplace);
  EXPECT_EQ(b[0], 2);
  EXPECT_EQ(b[1], 2);
  EXPECT_EQ(b[2], 255);
}

TEST(ConvertBuffer, FloatLineConvertersRoundAndClip) {
  // The values straddle the limits of the four output types. 40000, for example, clips to 32767 as
  // a signed short but fits an unsigned one, and -2.5 rounds to -3.
  const float f[] = {-70000.0f, -2.5f, -0.4f, 0.5f, 126.6f, 254.5f, 40000.0f, 70000.0f};
  signed char s8[8];
  unsigned char u8[8];
  short s16[8];
  unsigned short u16[8];
  ConvertFloatToS8(f, s8, 8);
  ConvertFloatToU8(f, u8, 8);
  ConvertFloatToS16(f, s16, 8);
  ConvertFloatToU16(f, u16, 8);
  EXPECT_EQ(std::vector<int>(s8, s8 + 8), (std::vector<int>{-128, -3, 0, 1, 127, 127, 127, 127}));
  EXPECT_EQ(std::vector<int>(u8, u8 + 8), (std::vector<int>{0, 0, 0, 1, 127, 255, 255, 255}));
  EXPECT_EQ(std::vector<int>(s16, s16 + 8), (std::vector<int>{-32768, -3, 0, 1, 127, 255, 32767, 32767}));
  EXPECT_EQ(std::vector<int>(u16, u16 + 8), (std::vector<int>{0, 0, 0, 1, 127, 255, 40000, 65535}));
  unsigned char keep[1] = {9};
  // A length of 0 must leave the output alone.
  ConvertFloatToU8(f, keep, 0);
  EXPECT_EQ(keep[0], 9);
}

// Buffer filtering and the derived measures against numpy, for each filter
// family, with borders, an integer input and a float output.
TEST(RecursiveFilterOnBuffer, MatchesNumpyRecursions) {
  ornu_test::TempDir dir("recursive");
  ASSERT_TRUE(dir.ok());
  // Three different extents make a swapped axis show up as an error. x varies fastest, so the
  // numpy shape is the reverse, (7, 9, 11).
  const int nx = 11, ny = 9, nz = 7, n = nx * ny * nz;
  const int dims[3] = {nx, ny, nz};
  // A fixed seed with plain modulo gives the same volume on every platform: the mt19937 sequence
  // is set by the C++ standard, whereas the output of the std distributions is not.
  std::mt19937 rng(9);
  std::vector<int16_t> in(n);
  for (int16_t &v : in) v = (int16_t)(rng() % 200);
  // The oracle reads floats, and integers below 200 convert to them exactly.
  std::vector<float> fin(in.begin(), in.end());
  ASSERT_TRUE(write_floats(dir.file("in.f32"), fin));
  struct Case {
    int family;
    float coef;
  } cases[] = {{1, 0.8f}, {2, 1.5f}, {3, 1.2f}};
  // Borders differ per axis, with none along y. The script repeats these values and the
  // coefficients, so both places must change together.
  const int borders[3] = {3, 0, 6};
  std::vector<float> all;
  for (const Case &c : cases) {
    const float coef[3] = {c.coef, c.coef, c.coef};
    const int orders[3] = {DERIV_FIRST, DERIV_SMOOTH, DERIV_SECOND};
    std::vector<float> out(n);
    ASSERT_EQ(RecursiveFilterOnBuffer(in.data(), BUF_S16, out.data(), BUF_F32, dims, borders, orders, coef, c.family),
              1);
    // The append order is a contract with the script: for each family the filtered buffer, then
    // modulus, Laplacian and gradient-Hessian-gradient. It reads the file as (-1, 4, 7, 9, 11) and
    // compares in that order.
    all.insert(all.end(), out.begin(), out.end());
    std::vector<float> gm(n), lap(n), ghg(n);
    ASSERT_EQ(GradientModulus(in.data(), BUF_S16, gm.data(), BUF_F32, dims, borders, coef, c.family), 1);
    ASSERT_EQ(Laplacian(in.data(), BUF_S16, lap.data(), BUF_F32, dims, borders, coef, c.family), 1);
    testing::internal::CaptureStderr();  // the slice counter
    ASSERT_EQ(GradientHessianGradient(in.data(), BUF_S16, ghg.data(), BUF_F32, dims, borders, coef, c.family), 1);
    const std::string counter = testing::internal::GetCapturedStderr();
    // The slice number counts from 0 and is padded to three places, so the last of 7 slices reads
    // "  6/7". The carriage return redraws the same terminal line.
    EXPECT_NE(counter.find("GradientHessianGradient: processing slice   6/7\r"), std::string::npos);
    for (auto *v : {&gm, &lap, &ghg}) all.insert(all.end(), v->begin(), v->end());
  }
  ASSERT_TRUE(write_floats(dir.file("ours.f32"), all));
  // The script rebuilds each measure from separable passes, where order -1 leaves an axis
  // unfiltered. The last measure is gHg / |g|^2, with the division skipped where |g|^2 is at most
  // 1e-10. Errors are divided by max(1, largest reference value), so they are relative for large
  // results and absolute for small ones.
  const ornu_test::RunResult r = ornu_test::run_python(R"(
import sys; sys.path.insert(0, sys.argv[2])
import numpy as np
from recursive_filter_oracle import filter_buffer as F
d = sys.argv[1]; shape = (7, 9, 11)
v = np.fromfile(d + '/in.f32', dtype=np.float32).reshape(shape)
ours = np.fromfile(d + '/ours.f32', dtype=np.float32).reshape(-1, 4, *shape)
b = (3, 0, 6)
for row, (fam, c) in enumerate(((1, 0.8), (2, 1.5), (3, 1.2))):
    cf = (c, c, c)
    f = lambda src, o: F(src, o, cf, b, fam).astype(float)
    filt = f(v, (1, 0, 2))
    B = f(v, (-1, -1, 0)); A = f(B, (1, 0, -1)); B2 = f(B, (0, 1, -1))
    gm = np.sqrt(f(v, (0, 0, 1)) ** 2 + (A ** 2 + B2 ** 2))
    lap = f(v, (0, 0, 2)) + f(B, (2, 0, -1)) + f(B, (0, 2, -1))
    Z1 = f(v, (-1, -1, 1)); gz = f(v, (0, 0, 1)); izz = f(v, (0, 0, 2))
    ixz, iyz = f(Z1, (1, 0, -1)), f(Z1, (0, 1, -1))
    ixx, iyy, ixy = f(B, (2, 0, -1)), f(B, (0, 2, -1)), f(B, (1, 1, -1))
    gx, gy = f(B, (1, 0, -1)), f(B, (0, 1, -1))
    num = gx * (gx * ixx + gy * ixy + gz * ixz) + gy * (gx * ixy + gy * iyy + gz * iyz) + gz * (gx * ixz + gy * iyz + gz * izz)
    q = gx * gx + gy * gy + gz * gz
    ghg = np.where(q > 1e-10, num / np.where(q > 1e-10, q, 1), num)
    for k, ref in enumerate((filt, gm, lap, ghg)):
        scale = max(1.0, np.abs(ref).max())
        print(np.abs(ours[row, k] - ref).max() / scale)
)",
                                                       {dir.path(), oracle_dir()});
  ASSERT_TRUE(r.ok()) << r.out;
  const std::vector<double> e = ornu_test::parse_numbers(r.out);
  // Three families times four measures. In the loop below k = 6 means row 1, measure 2, which is
  // the Laplacian of family 2.
  ASSERT_EQ(e.size(), 12u) << r.out;
  for (size_t k = 0; k < e.size(); k++) EXPECT_LT(e[k], 2e-5) << "family row " << k / 4 << " measure " << k % 4;
}

TEST(RecursiveFilterOnBuffer, EdgeCases) {
  // A single line of 20 samples; the y and z axes have one sample each and are switched off with
  // order -1. The border of 50 is longer than the line itself.
  const int dims20[3] = {20, 1, 1}, none[3] = {0, 0, 0}, b50[3] = {50, 50, 50};
  const float a1[3] = {1, 1, 1};
  std::vector<float> seven(20, 7.0f), out(20);
  // Long borders: a constant stays (family 1); derivatives give 0.
  for (int order : {0, 1, 2, 3, 11}) {
    const int o[3] = {order, -1, -1};
    ASSERT_EQ(RecursiveFilterOnBuffer(seven.data(), BUF_F32, out.data(), BUF_F32, dims20, b50, o, a1, 1), 1);
    for (float v : out) EXPECT_NEAR(v, order == 0 ? 7.0f : 0.0f, 1e-4) << order;
  }
  // No borders: the recursions start from rest at the ends.
  const int o0[3] = {0, -1, -1};
  ASSERT_EQ(RecursiveFilterOnBuffer(seven.data(), BUF_F32, out.data(), BUF_F32, dims20, none, o0, a1, 1), 1);
  // Starting from rest, the first sample sees only the centre and one side of the smoothing
  // kernel: (1 + P0) / 2 = (1 + 0.24967) / 2 = 0.62483, times 7 gives 4.374. Ten samples further
  // in, the missing part has decayed and the constant is back.
  EXPECT_NEAR(out[0], 4.37f, 0.01f);
  EXPECT_NEAR(out[10], 7.0f, 0.01f);
  // In place equals a separate output.
  std::vector<float> ip = seven;
  // One sample is changed so that the line is not constant. The separate result has to be computed
  // first, since the second call overwrites its input.
  ip[4] = 1;
  std::vector<float> sep(20);
  ASSERT_EQ(RecursiveFilterOnBuffer(ip.data(), BUF_F32, sep.data(), BUF_F32, dims20, none, o0, a1, 1), 1);
  ASSERT_EQ(RecursiveFilterOnBuffer(ip.data(), BUF_F32, ip.data(), BUF_F32, dims20, none, o0, a1, 1), 1);
  EXPECT_EQ(ip, sep);
  // A 4 x 4 image is not filtered: the output is the converted input.
  const int d44[3] = {4, 4, 1};
  std::vector<uint8_t> img(16);
  for (int i = 0; i < 16; i++) img[i] = (uint8_t)(i * 9);
  std::vector<float> fo(16);
  const int sm[3] = {0, 0, 0};
  // Null is accepted for the borders. Smoothing is requested on all axes, so any filtering that
  // did take place would disturb the ramp.
  ASSERT_EQ(RecursiveFilterOnBuffer(img.data(), BUF_U8, fo.data(), BUF_F32, d44, nullptr, sm, a1, 1), 1);
  for (int i = 0; i < 16; i++) EXPECT_EQ(fo[i], (float)(i * 9));
  // Refusals.
  const float bad[3] = {2.0f, 1, 1};
  const int bad_dims[3] = {20, 0, 1};
  EXPECT_EQ(RecursiveFilterOnBuffer(seven.data(), BUF_F32, out.data(), BUF_F32, dims20, none, o0, bad, 1), 0);
  EXPECT_EQ(RecursiveFilterOnBuffer(seven.data(), BUF_F32, out.data(), BUF_F32, bad_dims, none, o0, a1, 1), 0);
  EXPECT_EQ(RecursiveFilterOnBuffer(seven.data(), BUF_U32, out.data(), BUF_F32, dims20, none, o0, a1, 1), 0);
  EXPECT_EQ(RecursiveFilterOnBuffer(nullptr, BUF_F32, out.data(), BUF_F32, dims20, none, o0, a1, 1), 0);
}

// Gradient maxima of slices against numpy's gradients and maxima test.
TEST(GradientMaxima, SlicesMatchNumpy) {
  ornu_test::TempDir dir("maxima");
  ASSERT_TRUE(dir.ok());
  // Two slices are few enough for the 3D entry point to fall back to the 2D method, which the
  // comparison of out3 with out depends on.
  const int nx = 24, ny = 20, nz = 2, nxy = nx * ny;
  const int dims[3] = {nx, ny, nz}, borders[3] = {50, 50, 50};
  const float coef[3] = {1.0f, 1.0f, 1.0f};
  // Two discs of different brightness, one per slice, plus a little texture.
  std::vector<uint8_t> in((size_t)nxy * nz);
  for (int z = 0; z < nz; z++)
    for (int y = 0; y < ny; y++)
      for (int x = 0; x < nx; x++) {
        // The centre lies off the pixel grid and moves by one in x per slice, so mixed-up slices
        // would be noticed. The brightest value is 180 + 4 = 184, which fits a byte.
        const double r = std::hypot(x - 11.3 - z, y - 9.6);
        in[(size_t)z * nxy + y * nx + x] = (uint8_t)((r < 6.5 ? 120 + 60 * z : 20) + (x * 7 + y * 3) % 5);
      }
  std::vector<float> fin(in.begin(), in.end()), out((size_t)nxy * nz);
  ASSERT_EQ(Extract_Gradient_Maxima_2D(in.data(), BUF_U8, out.data(), BUF_F32, dims, borders, coef, 1), 1);
  // The thin-volume switch gives the same; a byte output holds the rounded moduli.
  std::vector<float> out3((size_t)nxy * nz);
  std::vector<uint8_t> ob((size_t)nxy * nz);
  ASSERT_EQ(Extract_Gradient_Maxima_3D(in.data(), BUF_U8, out3.data(), BUF_F32, dims, borders, coef, 1), 1);
  ASSERT_EQ(Extract_Gradient_Maxima_2D(in.data(), BUF_U8, ob.data(), BUF_U8, dims, borders, coef, 1), 1);
  EXPECT_EQ(out3, out);
  int kept = 0;
  for (size_t q = 0; q < out.size(); q++) {
    // The float result serves as reference for the byte one: 12.4 must be stored as 12 and
    // anything from 254.5 up as 255.
    EXPECT_EQ(ob[q], (uint8_t)std::min(255.0, std::floor(out[q] + 0.5))) << q;
    kept += out[q] > 0;
  }
  // Guards against an empty result, which would pass the comparisons above. Each disc has a
  // circumference of about 41 pixels.
  EXPECT_GT(kept, 40);
  ASSERT_TRUE(write_floats(dir.file("in.f32"), fin));
  ASSERT_TRUE(write_floats(dir.file("out.f32"), out));
  // The score combines the largest difference in value with the number of pixels kept by only one
  // side, so a single misplaced maximum scores at least 1 and fails the 1e-3 limit.
  const ornu_test::RunResult r = ornu_test::run_python(R"(
import sys; sys.path.insert(0, sys.argv[2])
import numpy as np
from recursive_filter_oracle import filter_buffer as F, keep_maxima_2d
d = sys.argv[1]
v = np.fromfile(d + '/in.f32', dtype=np.float32).reshape(2, 20, 24)
ours = np.fromfile(d + '/out.f32', dtype=np.float32).reshape(2, 20, 24)
worst = 0
for z in range(2):
    s = v[z:z + 1]
    gx = F(s, (11, 0, -1), (1, 1, 1), (50, 50, 50), 1)[0]
    gy = F(s, (0, 11, -1), (1, 1, 1), (50, 50, 50), 1)[0]
    G = np.sqrt(gx * gx + gy * gy).astype(np.float32)
    ref = keep_maxima_2d(gx, gy, G)
    worst = max(worst, np.abs(ref - ours[z]).max(), float(((ref > 0) != (ours[z] > 0)).sum()))
print(worst)
)",
                                                       {dir.path(), oracle_dir()});
  ASSERT_TRUE(r.ok()) << r.out;
  const std::vector<double> e = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(e.size(), 1u) << r.out;
  EXPECT_LT(e[0], 1e-3);
  // Refusals: an input code without a slice size writes nothing.
  std::vector<float> untouched(out.size(), -1.0f);
  const float neg[3] = {-1.0f, 1.0f, 1.0f};
  EXPECT_EQ(Extract_Gradient_Maxima_2D(in.data(), BUF_U32, untouched.data(), BUF_F32, dims, borders, coef, 1), 0);
  EXPECT_EQ(Extract_Gradient_Maxima_2D(in.data(), BUF_U8, untouched.data(), BUF_F32, dims, borders, neg, 1), 0);
  EXPECT_EQ(untouched[0], -1.0f);
}

// A bright ball in a volume: maxima form a thin shell around its surface,
// borders are 0, in-place use of a float buffer works, and the thresholds
// keep their rules.
TEST(GradientMaxima, VolumeShell) {
  const int n = 20, dims[3] = {n, n, n}, borders[3] = {50, 50, 50};
  const float coef[3] = {1.0f, 1.0f, 1.0f};
  // The centre 9.5 falls between voxels, which makes the ball symmetric in the volume. Its radius
  // of 6 leaves more than 3 voxels to every face.
  std::vector<float> ball((size_t)n * n * n);
  for (int z = 0; z < n; z++)
    for (int y = 0; y < n; y++)
      for (int x = 0; x < n; x++)
        ball[((size_t)z * n + y) * n + x] =
            std::sqrt((x - 9.5) * (x - 9.5) + (y - 9.5) * (y - 9.5) + (z - 9.5) * (z - 9.5)) < 6 ? 100.0f : 0.0f;
  std::vector<float> out(ball.size()), inplace = ball;
  ASSERT_EQ(Extract_Gradient_Maxima_3D(ball.data(), BUF_F32, out.data(), BUF_F32, dims, borders, coef, 1), 1);
  ASSERT_EQ(Extract_Gradient_Maxima_3D(inplace.data(), BUF_F32, inplace.data(), BUF_F32, dims, borders, coef, 1), 1);
  EXPECT_EQ(inplace, out);
  int kept = 0;
  for (int z = 0; z < n; z++)
    for (int y = 0; y < n; y++)
      for (int x = 0; x < n; x++) {
        const float v = out[((size_t)z * n + y) * n + x];
        // Only the x and y faces are tested for exact zeros. A positive value on a z face would
        // fail the radius test below, being at least 9.5 from the centre.
        if (x == 0 || y == 0 || x == n - 1 || y == n - 1) {
          EXPECT_EQ(v, 0.0f);
        }
        if (v > 0) {
          kept++;
          const double r = std::sqrt((x - 9.5) * (x - 9.5) + (y - 9.5) * (y - 9.5) + (z - 9.5) * (z - 9.5));
          EXPECT_NEAR(r, 6.0, 1.3) << x << " " << y << " " << z;
        }
      }
  // A sphere of radius 6 has an area of about 452, so a thin shell should keep well over 200
  // voxels. Without this an empty output would pass.
  EXPECT_GT(kept, 200);
  // A norm threshold above every modulus leaves nothing; 0 is ignored.
  SetGradientNormThreshold(1e9);
  SetGradientNormThreshold(0);
  ASSERT_EQ(Extract_Gradient_Maxima_3D(ball.data(), BUF_F32, out.data(), BUF_F32, dims, borders, coef, 1), 1);
  // All zeros prove both rules at once: 1e9 took effect, and the later 0 did not replace it, or
  // the shell would be back.
  for (float v : out) ASSERT_EQ(v, 0.0f);
  // The threshold outlives the call, so without a small value here later extractions in the same
  // process would come out empty.
  SetGradientNormThreshold(0.5);
  SetGradientAxisThreshold(0.05);
  SetGradientAxisThreshold(1.0);  // ignored
}
