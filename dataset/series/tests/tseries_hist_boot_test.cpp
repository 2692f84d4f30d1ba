// Two-dimensional histogram, byte quantisation and bootstrap intervals.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "dataset/series/bootstrap.h"
#include "dataset/series/correlation.h"
#include "dataset/series/histogram_2d.h"

TEST(TseriesHist2D, BinsPlacementAndQuantisation) {
  // The histogram and its bin settings are kept between calls, so the test clears them first. A
  // bin count of 0 lets the number of bins follow from the number of pairs, 9 for 1000 and 4 for
  // 100 below.
  reset_2Dhist();
  set_2Dhist_bin_count(0);
  std::vector<float> x(1000), y(1000);
  for (int i = 0; i < 1000; i++) x[i] = (float)(i % 97), y[i] = (float)((i * 7) % 89);
  // A range from 1 to 0 holds nothing, yet the full weight of 1000 is expected, so the limits have
  // to come from the data.
  build_2Dhist(1000, x.data(), y.data(), nullptr, 1, 0, 1, 0);
  float *xh, *yh;
  // The return value is the number of knots, one more than the bins. The joint table has knots *
  // knots entries, hence the 100 values summed below.
  EXPECT_EQ(fetch_2Dhist_marginals(&xh, &yh), 10);  // 9 bins
  double s = 0;
  for (int k = 0; k < 10; k++) s += xh[k];
  EXPECT_NEAR(s, 1000.0, 1e-2);
  normalize_2Dhist();
  float *j;
  EXPECT_EQ(fetch_2Dhist_joint(&j), 10);
  s = 0;
  for (int k = 0; k < 100; k++) s += j[k];
  EXPECT_NEAR(s, 1.0, 1e-4);
  build_2Dhist(100, x.data(), y.data(), nullptr, 1, 0, 1, 0);
  EXPECT_EQ(fetch_2Dhist_marginals(&xh, &yh), 5);  // 4 bins
  // normalising divides by the total weight (3/7 is not 3 * (1/7) in float)
  const float x3[3] = {0, 1, 1}, y3[3] = {0, 1, 0.5f}, w3[3] = {3, 2, 2};
  stuff_2Dhist(3, x3, y3, w3, 0, 0, 1, 0, 1);
  fetch_2Dhist_marginals(&xh, &yh);
  ASSERT_EQ(xh[0], 3.0f);
  // xh is read again without another fetch, so normalising has to work in place on the fetched
  // array.
  normalize_2Dhist();
  EXPECT_EQ(xh[0], 3.0f / 7.0f);
  // a fresh build of no pairs (and a negative count) leaves the histogram empty
  for (int n : {0, -4}) {
    // A filled histogram is built first, so that an empty result cannot be mistaken for one that
    // was empty all along.
    build_2Dhist(100, x.data(), y.data(), nullptr, 1, 0, 1, 0);
    stuff_2Dhist(n, x.data(), y.data(), nullptr, 0, 1, 0, 1, 0);
    EXPECT_EQ(fetch_2Dhist_marginals(&xh, &yh), 0) << n;
    EXPECT_EQ(get_2Dhist_total_weight(), 0.0f) << n;
  }

  // Equal width: range [0,10] with 11 bins puts 2.5 half on knots 2 and 3.
  set_2Dhist_bin_count(11);
  std::vector<float> a(20, 2.5f), b(20, 2.5f);
  // One pair sits at each end of the range, which leaves 18 pairs at 2.5. Half of their weight
  // goes to each neighbouring knot, 18 * 0.5 = 9.
  a[0] = 0, a[1] = 10, b[0] = 0, b[1] = 10;
  build_2Dhist(20, a.data(), b.data(), nullptr, 0, 10, 0, 10);
  fetch_2Dhist_marginals(&xh, &yh);
  EXPECT_NEAR(xh[2], 9.0f, 1e-4);
  EXPECT_NEAR(xh[3], 9.0f, 1e-4);
  set_2Dhist_bin_count(0);

  // Three bins need four edges. The repeated 1 in bad makes a bin of no width, which is refused
  // for x and accepted for y.
  const float bad[4] = {0, 1, 1, 2}, good[4] = {0, 1, 2, 3};
  set_2Dhist_xybin(3, bad, good);  // warns, stays off
  EXPECT_EQ(get_2Dhist_xybin(nullptr, nullptr), 0);
  set_2Dhist_xybin(3, good, bad);  // y may repeat
  EXPECT_EQ(get_2Dhist_xybin(nullptr, nullptr), 3);
  // y values on the repeated boundary fall in a bin of zero width: the
  // histogram stays finite and keeps the whole weight.
  std::vector<float> xs(12, 0.5f), ys(12, 1.0f);
  build_2Dhist(12, xs.data(), ys.data(), nullptr, 0, 0, 0, 0);
  fetch_2Dhist_marginals(&xh, &yh);
  float ysum = 0.0f;
  for (int k = 0; k <= 3; k++) {
    EXPECT_TRUE(std::isfinite(yh[k])) << k;
    ysum += yh[k];
  }
  EXPECT_NEAR(ysum, 12.0f, 1e-4);
  // Explicit edges stay in force until cleared, and would override the range arguments of the
  // calls that follow.
  set_2Dhist_xybin(0, nullptr, nullptr);

  std::vector<float> small(665, 1.0f);
  // With 665 values no clip range is given. The pair (1, 0) says so by putting the bottom above
  // the top.
  float_pair c = clipate(665, small.data());
  EXPECT_EQ(c.a, 1.0f);
  EXPECT_EQ(c.b, 0.0f);

  // The image is 1000 wide and holds both vectors, so 2000 bytes are scanned for the largest bin
  // number.
  MRI_IMAGE *q = build_byteized_vectors(1000, x.data(), y.data(), 1, 0, 1, 0);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->nx, 1000);
  int mx = 0;
  for (int i = 0; i < 2000; i++) mx = std::max(mx, (int)mri_byte_ptr(q)[i]);
  EXPECT_EQ(mx, 15);  // 16 bins, top value in bin 15
  mri_free(q);
  // The range 0 to 1000 covers all the data here, so what gets refused is the count of 47.
  EXPECT_EQ(build_byteized_vectors(47, x.data(), y.data(), 0, 1000, 0, 1000), nullptr);
  // More explicit bins than one byte can number are refused, not aliased, without a message.
  std::vector<float> edges(302);
  // 302 edges make 301 bins, while a byte has only 256 different values.
  for (int i = 0; i < 302; i++) edges[i] = static_cast<float>(i);
  set_2Dhist_xybin(301, edges.data(), edges.data());
  testing::internal::CaptureStderr();
  EXPECT_EQ(build_byteized_vectors(1000, x.data(), y.data(), 0, 0, 0, 0), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  set_2Dhist_xybin(0, nullptr, nullptr);
  // A constant vector has no spread to divide into bins, so null is expected.
  std::vector<float> same(100, 3.0f);
  EXPECT_EQ(build_byteized_vectors(100, same.data(), y.data(), 1, 0, 1, 0), nullptr);
}

TEST(TseriesBootstrap, IntervalsAndDeterminism) {
  // 99 resampled values are too few for an interval, and the result is zeros.
  std::vector<float> r99(99, 1.0f);
  float_triple z = THD_bootstrap_confinv(99, r99.data(), 0.5f, 0.05f);
  EXPECT_EQ(z.a, 0.0f);
  std::vector<float> rb(1000);
  // The samples run evenly from 0 to 0.999 and the estimate sits in their middle, so no bias
  // correction is needed. A level of 0.05 leaves 0.025 in each tail, giving about 0.025, 0.5 and
  // 0.975.
  for (int i = 0; i < 1000; i++) rb[i] = (float)i / 1000.0f;
  float_triple ci = THD_bootstrap_confinv(1000, rb.data(), 0.5f, 0.05f);
  EXPECT_NEAR(ci.a, 0.025f, 0.003f);
  EXPECT_NEAR(ci.b, 0.5f, 0.003f);
  EXPECT_NEAR(ci.c, 0.975f, 0.003f);
  std::vector<float> r49(49, 1.0f);
  // With 49 samples the estimate comes back uncorrected.
  EXPECT_EQ(THD_bootstrap_biascorr(49, r49.data(), 0.3f), 0.3f);
  std::vector<float> below(200);
  // The samples start at 1, so the estimate 0 lies outside all of them and no bias can be
  // measured. The centre must then stay the estimate itself.
  for (int i = 0; i < 200; i++) below[i] = 1.0f + i;
  EXPECT_EQ(THD_bootstrap_confinv(200, below.data(), 0.0f, 0.05f).b, 0.0f);

  // Vector sets: one vector each is plain Pearson; results are repeatable.
  std::mt19937 rng(4);
  std::normal_distribution<float> g(0.0f, 1.0f);
  const int nlen = 30, nx = 8, ny = 7;
  std::vector<float> xs(nlen * nx), ys(nlen * ny);
  for (float &v : xs) v = g(rng);
  // Each y vector is the first x vector plus noise of half its size, so the correlation of the two
  // sets should come out positive.
  for (int k = 0; k < ny; k++)
    for (int t = 0; t < nlen; t++) ys[k * nlen + t] = xs[t] + 0.5f * g(rng);
  EXPECT_EQ(THD_bootstrap_vectcorr(nlen, 50, 0, 0, 1, xs.data(), 1, ys.data()),
            THD_pearson_corr_float(nlen, xs.data(), ys.data()));
  const float r1 = THD_bootstrap_vectcorr(nlen, 50, 0, 0, nx, xs.data(), ny, ys.data());
  // Exact equality with the first call means the result may not depend on random state left behind
  // by it.
  const float r2 = THD_bootstrap_vectcorr(nlen, 50, 0, 0, nx, xs.data(), ny, ys.data());
  EXPECT_EQ(r1, r2);
  EXPECT_GT(r1, 0.0f);
  const float p1 = THD_bootstrap_vectcorr(nlen, 50, 1, 0, nx, xs.data(), ny, ys.data());
  EXPECT_TRUE(std::isfinite(p1));

  // The 9s mark the output as untouched. Four points are too few, so the call must leave them in
  // place.
  float_triple out{9, 9, 9};
  THD_spearman_corr_boot(4, xs.data(), ys.data(), &out);
  EXPECT_EQ(out.a, 9.0f);
  THD_spearman_corr_boot(nlen, xs.data(), ys.data(), &out);
  EXPECT_LE(out.b, out.a);
  EXPECT_GE(out.c, out.a);
  float_triple lr{0, 0, 0};
  // The last two outputs are optional and passed as null.
  THD_pearson_corr_boot(nlen, xs.data(), ys.data(), &lr, nullptr, nullptr);
  EXPECT_NEAR(lr.a, THD_pearson_corr_float(nlen, xs.data(), ys.data()), 1e-5);
}
