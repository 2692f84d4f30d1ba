/*
 * Checks the order statistics, the comparators and Percentate in three ways: against a sorted
 * copy, against numpy through py_numbers, and against small arrays worked out by hand. The random
 * generators have fixed seeds, so a failure repeats with the same data. Many of the functions
 * reorder their input, so the tests copy an array first whenever its old order is still needed.
 * Exact comparison is kept for results that floats represent exactly, and computed sums get a
 * tolerance.
 */
#include "numeric/order_stats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>
#include <vector>

#include "numeric/percentate.h"
#include "numeric/tests/py_oracle.h"

TEST(Median, ExactOrderStatisticsForEveryCount) {
  std::mt19937 rng(21);
  for (int n = 1; n <= 70; ++n) {
    for (int rep = 0; rep < 5; ++rep) {
      std::vector<float> a(n);
      // Values are whole numbers from 0 to 8, so the mean of two middle ones is exact in float and
      // EXPECT_EQ can be used below.
      for (auto& x : a) x = float(int(rng() % 9));  // many ties
      auto s = a;
      std::sort(s.begin(), s.end());
      // For n = 6 the middle pair is s[2] and s[3]; for n = 7 the single middle is s[3].
      float want = n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) * 0.5f;
      EXPECT_EQ(median_float_inplace(n, a.data()), want) << n;
      std::sort(a.begin(), a.end());
      EXPECT_EQ(a, s);  // only reordered
    }
  }
  float six[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(median_float_inplace(6, six), 3.5f);
  float seven[7] = {7, 6, 5, 4, 3, 2, 1};
  EXPECT_EQ(median_float_inplace(7, seven), 4.0f);
  // A count of 0 gives 0 even though the pointer is valid.
  EXPECT_EQ(median_float_inplace(0, seven), 0.0f);
}

TEST(Median, SummariesAgreeWithNumpy) {
  std::mt19937 rng(5);
  std::normal_distribution<float> g(3, 2);
  std::vector<float> a(101);
  for (auto& x : a) x = g(rng);
  std::ostringstream code;
  // Nine significant digits are enough to carry a float through text without changing it.
  code.precision(9);
  code << "a=np.array([";
  for (float x : a) code << x << ",";
  // The reference keeps the MAD unscaled, drops points 9 MADs or more from the median in the
  // biweight, and divides by n - 1 in the deviation. The midmean slice 25:76 leaves the middle 51
  // of 101 sorted values.
  code << "],dtype=np.float64)\nm=np.median(a);d=np.abs(a-m);mad=np.median(d)\n"
       << "u=(a-m)/(9*mad);k=np.abs(u)<1\n"
       << "bw=0.989*np.sqrt(len(a)*np.sum(((a-m)**2*(1-u*u)**4)[k]))/abs(np.sum(((1-u*u)*(1-5*u*u))[k]))\n"
       << "print(m,mad,d.mean(),bw,a.mean(),a.std(ddof=1),np.mean(np.sort(a)[25:76]))";
  auto want = py_numbers(code.str());
  ASSERT_EQ(want.size(), 7u);
  auto copy = a;
  float med, mad, meanabs, bw, mean, sd;
  median_mad_float(101, a.data(), &med, &mad);
  EXPECT_EQ(a, copy);
  EXPECT_FLOAT_EQ(med, float(want[0]));
  EXPECT_FLOAT_EQ(mad, float(want[1]));
  // Null skips an output the caller does not want.
  median_mad_meanabs_float(101, a.data(), nullptr, nullptr, &meanabs);
  EXPECT_NEAR(meanabs, want[2], 1e-5);
  median_mad_biweight_float(101, a.data(), nullptr, nullptr, &bw);
  EXPECT_NEAR(bw, want[3], 1e-4 * want[3]);
  mean_stdev_float(101, a.data(), &mean, &sd);
  EXPECT_NEAR(mean, want[4], 1e-5);
  EXPECT_NEAR(sd, want[5], 1e-5);
  EXPECT_NEAR(midmean_float(101, a.data()), want[6], 1e-5);
}

TEST(Median, DocumentedSmallCases) {
  float v[5] = {1, 2, 3, 4, 100};
  float med, mad = -1;
  // Deviations from the median 3 are 2, 1, 0, 1, 97; their median is 1, so the outlier 100 has no
  // effect.
  median_mad_float(5, v, &med, &mad);
  EXPECT_EQ(med, 3);
  EXPECT_EQ(mad, 1);
  median_mad_float(1, v, &med, &mad);
  EXPECT_EQ(mad, 0);
  float eq[5] = {2.5f, 2.5f, 2.5f, 2.5f, 2.5f}, m, s;
  mean_stdev_float(5, eq, &m, &s);
  EXPECT_EQ(m, 2.5f);
  EXPECT_EQ(s, 0.0f);
  // 1 and 2 both occur twice, and the tie goes to 1.
  float m1[4] = {1, 2, 2, 1};
  EXPECT_EQ(mode_float(4, m1), 1);
  // Here -9999 is a genuine mode, while the call with count -1 returns the same number for bad
  // input, so the result alone cannot tell the two apart.
  float m2[5] = {3, 3, -9999, -9999, -9999};
  EXPECT_EQ(mode_float(5, m2), -9999);
  float m3[4] = {0, 0, 0, 5}, m4[2] = {0, 0};
  EXPECT_EQ(mode_nonzero_float(4, m3), 5);
  EXPECT_EQ(mode_nonzero_float(2, m4), 0);
  EXPECT_EQ(mode_float(-1, m4), -9999);
  float eight[8] = {8, 1, 7, 2, 6, 3, 5, 4};
  EXPECT_EQ(midmean_float(8, eight), 4.5f);
  float d[5] = {1, 3, 0, 4, 4};
  EXPECT_EQ(median_absdiff_float(5, d, nullptr), 2.5f);  // diffs 2,3,4,0
  // Uses the first three values 1, 3, 0: squared successive differences 4 and 9, divided by n - 1
  // = 2.
  EXPECT_EQ(mssd_float(3, d), (4.0f + 9.0f) / 2.0f);
  // Zeros are left out of the divisor too: 6 / 2, not 6 / 4.
  float nz[4] = {0, 2, 0, 4};
  EXPECT_EQ(mean_nonzero_float(4, nz), 3.0f);
}

TEST(Quantile, MatchesInterpolationRuleAndLimits) {
  std::mt19937 rng(8);
  // With n = 5 the end and median zones cover every q in the list; the larger sizes reach the
  // interpolation.
  for (int n : {5, 21, 22, 60}) {
    std::vector<float> a(n);
    for (auto& x : a) x = std::uniform_real_distribution<float>(0, 10)(rng);
    auto s = a;
    std::sort(s.begin(), s.end());
    for (float q : {-0.5f, 0.0f, 0.13f, 0.37f, 0.5f, 0.81f, 1.0f}) {
      auto c = a;
      float got = quantile_float_inplace(n, c.data(), q);
      float want;
      // Within 1/n of either end the result is the extreme value, which also takes in q = -0.5.
      float r = 1.0f / n;
      if (q <= r) {
        want = s[0];
      } else if (q >= 1 - r) {
        want = s[n - 1];
      } else if (std::fabs(q - 0.5f) < r) {
        want = n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) * 0.5f;
      } else {
        // For n = 60 and q = 0.37, x is 21.7, so the result is 0.3 * s[21] + 0.7 * s[22].
        float x = q * n - 0.5f;
        // The cap keeps s[b + 1] inside the array.
        int b = std::min(int(x), n - 2);
        float f = x - b;
        want = (1 - f) * s[b] + f * s[b + 1];
      }
      EXPECT_FLOAT_EQ(got, want) << n << " " << q;
    }
  }
}

TEST(Median, WeightedMedianIsComputed) {
  float a[5] = {5, 1, 4, 2, 3}, w[5] = {1, 1, 1, 1, 10};
  // Sorted: 1 2 3 4 5 with weights 1 1 1 1 1... weight 10 belongs to 3.
  EXPECT_EQ(median_weighted_float(5, a, w), 3.0f);
  // The call has sorted a in place.
  EXPECT_EQ(a[0], 1.0f);
  float b[4] = {1, 2, 3, 4}, wb[4] = {0, 0, 0, 1};
  EXPECT_EQ(median_weighted_float(4, b, wb), 4.0f);
  float c[3] = {3, 1, 2};
  // Null weights count every value equally.
  EXPECT_EQ(median_weighted_float(3, c, nullptr), 2.0f);
  // A tie, where the running weight reaches exactly half the total: the
  // value at which it does (the lower one), whatever the input order.
  struct Tie {
    std::vector<float> a, w;
    float want;
  } ties[] = {
      {{1, 2}, {1, 1}, 1.0f},
      {{2, 1}, {1, 1}, 1.0f},
      {{4, 3, 2, 1}, {1, 1, 1, 1}, 2.0f},
      {{1, 2, 3}, {1, 2, 3}, 2.0f},
      {{1, 2, 3, 4}, {-5, 1, 1, 1}, 3.0f},  // a weight that is not positive counts for nothing
  };
  // For values 1, 2, 3 with weights 1, 2, 3 half the total is 3, reached at 2. With weights -5, 1,
  // 1, 1 the total is 3, and the running sum first passes 1.5 at value 3.
  for (Tie &t : ties) {
    EXPECT_EQ(median_weighted_float(static_cast<int>(t.a.size()), t.a.data(), t.w.data()), t.want)
        << t.a[0] << " " << t.a[1];
  }
}

TEST(Comparators, OrderingRules) {
  signed char b[3] = {1, -1, 0};
  std::qsort(b, 3, 1, compare_byte);
  EXPECT_EQ(b[0], -1);
  // Read as signed, 255 would be -1 and sort first.
  unsigned char ub[2] = {255, 1};
  std::qsort(ub, 2, 1, compare_ubyte);
  EXPECT_EQ(ub[0], 1);
  // Null pointers must sort ahead of strings without being dereferenced.
  const char* s[4] = {"b", nullptr, "a", nullptr};
  std::qsort(s, 4, sizeof(char*), compare_string_ptr);
  EXPECT_EQ(s[0], nullptr);
  EXPECT_EQ(s[1], nullptr);
  EXPECT_STREQ(s[2], "a");
  double d[3] = {1, 3, 2};
  std::qsort(d, 3, sizeof(double), compare_double_desc);
  EXPECT_EQ(d[0], 3);
  int x = 1, y = 2;
  EXPECT_EQ(compare_int(&x, &y), -1);
  EXPECT_EQ(compare_int(&y, &x), 1);
  EXPECT_EQ(compare_int_asc(&x, &x), 0);
  // NaN ranks above a number; plain < and > tests would both be false and report equality.
  double nan = NAN, one = 1;
  EXPECT_EQ(compare_double(&nan, &one), 1);
}

// The calls pass type code 0 with bytes, 1 with shorts, 2 with ints and 3 with floats. The last
// three flags admit zeros, positives and negatives in that order.
TEST(Percentate, FractionsMasksAndSigns) {
  float v[10];
  for (int k = 0; k < 10; ++k) v[k] = float(10 - k);
  double fr[5] = {0, 0.25, 0.5, 0.9, 1}, out[5];
  void* r = Percentate(v, nullptr, 10, 3, fr, 5, 1, out, 0, 0, 0);
  ASSERT_NE(r, nullptr);
  EXPECT_NE(r, static_cast<void*>(v));
  EXPECT_EQ(v[0], 10);  // caller's array untouched with option 1
  // Results are actual elements, never interpolated: sorted indices 0, 2, 4, 8 and 9.
  const double want[5] = {1, 3, 5, 9, 10};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(out[k], want[k]);
  // Option 1 returns a separate block that the caller must free; option 0 returns v itself, which
  // must not be freed.
  std::free(r);
  // Option 0 sorts in place; option 2 neither copies nor sorts.
  EXPECT_EQ(Percentate(v, nullptr, 10, 3, fr, 5, 0, out, 1, 1, 1), static_cast<void*>(v));
  EXPECT_EQ(v[0], 1);
  short sh[4] = {4, 3, 2, 1};
  double half = 0.5, o1;
  Percentate(sh, nullptr, 4, 1, &half, 1, 2, &o1, 0, 0, 0);
  EXPECT_EQ(o1, 3);  // unsorted data used as given: index 1
  // Masks (entry 2 counts) and sign classes.
  int iv[6] = {-3, 0, 5, -1, 7, 0};
  unsigned char mask[6] = {1, 1, 2, 0, 1, 1};
  double fr2[2] = {0, 1}, o2[2];
  // The mask removes -1 and the flags keep positives, leaving 5 and 7 as minimum and maximum.
  std::free(Percentate(iv, mask, 6, 2, fr2, 2, 1, o2, 0, 1, 0));
  EXPECT_EQ(o2[0], 5);
  EXPECT_EQ(o2[1], 7);
  void* rr = Percentate(iv, nullptr, 6, 2, fr2, 2, 1, o2, 0, 0, 1);
  EXPECT_EQ(o2[0], -3);
  EXPECT_EQ(o2[1], -1);
  std::free(rr);
  // NaN is not equal to 0: the zero class alone leaves it out
  float nz[3] = {NAN, 0.0f, 2.0f};
  void* rn = Percentate(nz, nullptr, 3, 3, fr2, 2, 1, o2, 1, 0, 0);
  EXPECT_EQ(o2[0], 0);
  EXPECT_EQ(o2[1], 0);
  std::free(rn);
  // Byte data asked for negatives: warning and zeros.
  unsigned char by[3] = {1, 2, 3};
  testing::internal::CaptureStderr();
  void* rb = Percentate(by, nullptr, 3, 0, fr2, 2, 1, o2, 0, 0, 1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Not possible to have negative values with byte data."), std::string::npos);
  EXPECT_EQ(o2[0], 0);
  EXPECT_EQ(o2[1], 0);
  std::free(rb);
  // Errors.
  testing::internal::CaptureStderr();
  // In turn: no fractions, an unknown option, null data, an unknown type code. One capture spans
  // the four calls, so the searches below do not depend on message order.
  EXPECT_EQ(Percentate(v, nullptr, 10, 3, fr, 0, 0, out, 0, 0, 0), nullptr);
  EXPECT_EQ(Percentate(v, nullptr, 10, 3, fr, 5, 3, out, 0, 0, 0), nullptr);
  EXPECT_EQ(Percentate(nullptr, nullptr, 10, 3, fr, 5, 0, out, 0, 0, 0), nullptr);
  EXPECT_EQ(Percentate(v, nullptr, 10, 9, fr, 5, 1, out, 0, 0, 0), nullptr);
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("No return carrier or no values."), std::string::npos);
  EXPECT_NE(err.find("RTFM please"), std::string::npos);
  EXPECT_NE(err.find("Null input or nxyz = 0."), std::string::npos);
  EXPECT_NE(err.find("Data type not supported."), std::string::npos);
  // Nothing kept: zeros, not a read outside the array.
  double o3[2] = {7, 7};
  int pos[3] = {1, 2, 3};
  void* rz = Percentate(pos, nullptr, 3, 2, fr2, 2, 1, o3, 1, 0, 0);
  EXPECT_EQ(o3[0], 0);
  EXPECT_EQ(o3[1], 0);
  std::free(rz);
}
