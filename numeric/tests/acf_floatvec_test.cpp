/*
 * Checks table interpolation and its inverse, then the fit of a model to correlation values listed
 * by offset. Sample tables are straight lines, steps or falling curves, so expected results follow
 * by hand. The fit gets a list of integer offsets with one value each and returns four numbers;
 * the tests read a, d and the image that ACF_get_model_image gives for the latest fit, so that
 * call must follow the fit it belongs to.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "numeric/acf_model.h"
#include "numeric/floatvec.h"

namespace {
// Sample k sits at x0 + k * dx. The caller owns the table and releases it with free_floatvec.
floatvec* table(std::vector<float> v, float dx = 1, float x0 = 0) {
  floatvec* fv = MAKE_floatvec(static_cast<int>(v.size()));
  for (size_t k = 0; k < v.size(); ++k) fv->values[k] = v[k];
  fv->dx = dx;
  fv->x0 = x0;
  return fv;
}

// The raw pointers are taken again after each push_back, because growth may move the vectors'
// storage. Fill one object in place and pass its address: a copy's pointers would still aim at the
// source's vectors.
struct Points {
  int num_pt = 0;
  std::vector<short> ii, jj, kk;
  std::vector<float> vv;
  short *i = nullptr, *j = nullptr, *k = nullptr;
  float* mag = nullptr;
  void add(int a, int b, int c, float v) {
    ii.push_back(short(a));
    jj.push_back(short(b));
    kk.push_back(short(c));
    vv.push_back(v);
    num_pt = int(vv.size());
    i = ii.data();
    j = jj.data();
    k = kk.data();
    mag = vv.data();
  }
};
}  // namespace

TEST(Floatvec, InterpolationLimitsAndLines) {
  floatvec* two = table({3, 5});
  EXPECT_EQ(interp_floatvec(two, 0.7f), 3.0f);
  EXPECT_EQ(invert_floatvec(two, 4.0f), 0.0f);
  free_floatvec(two);
  floatvec* line = table({1, 3, 5, 7, 9, 11}, 0.5f, 2.0f);  // y = 4x - 7
  EXPECT_EQ(interp_floatvec(line, 1.0f), 1.0f);
  EXPECT_EQ(interp_floatvec(line, 9.0f), 11.0f);
  EXPECT_EQ(interp_floatvec(line, 3.0f), 5.0f);
  EXPECT_NEAR(interp_floatvec(line, 3.3f), 4 * 3.3f - 7, 1e-5);  // interior: the cubic is the line
  // 6 = 4x - 7 gives x = 3.25, halfway between the samples 5 and 7.
  EXPECT_NEAR(invert_floatvec(line, 6.0f), 13.0f / 4, 1e-5);
  free_floatvec(line);
  // Monotone but sharply curved: no overshoot between neighbours.
  floatvec* step = table({0, 0, 0, 1, 1, 1});
  for (float x = 0; x <= 5; x += 0.05f) {
    float y = interp_floatvec(step, x);
    EXPECT_GE(y, 0.0f);
    EXPECT_LE(y, 1.0f);
  }
  free_floatvec(step);
  // Falling table: above the first value gives x0, below the last the end.
  floatvec* fall = table({1, 0.8f, 0.5f, 0.2f, 0.1f}, 2.0f, 1.0f);
  EXPECT_EQ(invert_floatvec(fall, 1.5f), 1.0f);
  // The last of the five samples lies at 1 + 4 * 2 = 9.
  EXPECT_EQ(invert_floatvec(fall, 0.05f), 9.0f);
  EXPECT_NEAR(invert_floatvec(fall, 0.5f), 5.0f, 1e-5);
  free_floatvec(fall);
  floatvec* flat = table({1, 2, 1}, 1.0f, 0.0f);
  EXPECT_EQ(invert_floatvec(flat, 5.0f), 1.0f);  // never reached: middle
  free_floatvec(flat);
  EXPECT_EQ(interp_floatvec(nullptr, 1.0f), 0.0f);
  EXPECT_EQ(invert_floatvec(nullptr, 1.0f), 0.0f);
}

TEST(AcfModel, GaussianAndExponentialProfiles) {
  const float b = 3.0f, c = 2.5f;
  Points g, e;
  for (int r = 0; r <= 15; ++r) {
    g.add(r, 0, 0, std::exp(-0.5f * r * r / (b * b)));
    e.add(r, 0, 0, std::exp(-float(r) / c));
  }
  float_quad q = ACF_cluster_to_modelE(&g, 1.0f, 1.0f, 1.0f);
  EXPECT_NEAR(q.a, 0.994f, 0.01f);
  // A Gaussian of sigma b has full width 2.35482 * b at half maximum, here about 7.06.
  EXPECT_NEAR(q.d, 2.35482f * b, 0.05f * b);
  MRI_IMAGE* im = ACF_get_model_image();
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(im->nx, 16);
  float_quad p = ACF_cluster_to_modelE(&e, 1.0f, 1.0f, 1.0f);
  EXPECT_NEAR(p.a, 0.006f, 0.02f);
  // exp(-r / c) reaches one half at r = c * ln 2, so the full width is twice that, about 3.47.
  EXPECT_NEAR(p.d, 2 * c * std::log(2.0f), 0.05f * c);
}

TEST(AcfModel, FailuresAndMerging) {
  Points four;
  for (int r = 0; r < 4; ++r) four.add(r, 0, 0, 0.1f);
  float_quad q = ACF_cluster_to_modelE(&four, 1, 1, 1);
  EXPECT_EQ(q.a, -1.0f);
  EXPECT_EQ(q.d, -1.0f);
  EXPECT_EQ(ACF_get_model_image(), nullptr);
  Points high;
  // The values fall from 0.90 to 0.83, the figure quoted in the expected message.
  for (int r = 0; r < 8; ++r) high.add(r, 0, 0, 0.9f - 0.01f * r);
  testing::internal::CaptureStderr();
  q = ACF_cluster_to_modelE(&high, 0, -1, 1);  // sizes <= 0 act as 1
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(q.a, -1.0f);
  EXPECT_NE(err.find("largest ACF found is 0.83 -- too big for model fit!"), std::string::npos);
  // Six face neighbours merge into one point: 1 + 1 + 6 radii -> N columns.
  Points ball;
  ball.add(0, 0, 0, 1.0f);
  const int off[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (auto& o : off) ball.add(o[0], o[1], o[2], 0.6f);
  for (int r = 2; r <= 6; ++r) ball.add(r, 0, 0, std::exp(-0.5f * r));
  q = ACF_cluster_to_modelE(&ball, 1, 1, 1);
  ASSERT_GT(q.d, 0.0f);
  MRI_IMAGE* im = ACF_get_model_image();
  ASSERT_NE(im, nullptr);
  // The 12 points have the distinct radii 0, 1 and 2 to 6, hence 7 columns. Row 0 holds radii; row
  // 1, starting at t[7], holds values.
  EXPECT_EQ(im->nx, 7);
  float* t = MRI_FLOAT_PTR(im);
  EXPECT_FLOAT_EQ(t[1], 1.0f);      // radius of the merged face neighbours
  EXPECT_FLOAT_EQ(t[7 + 1], 0.6f);  // their mean value
}
