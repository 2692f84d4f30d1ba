// FWHM estimates from neighbour differences, against a numpy version of the
// same estimators on a field smoothed by scipy.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "image/mri_image.h"
#include "numeric/fwhm_estimates.h"
#include "tests/support/oracle.h"

namespace {

MRI_IMAGE *volume(int nx, int ny, int nz, const std::vector<double> &v) {
  MRI_IMAGE *im = mri_new_3D(nx, ny, nz, MRI_float);
  for (size_t i = 0; i < v.size(); i++) MRI_FLOAT_PTR(im)[i] = float(v[i]);
  im->dx = 2.0f;
  im->dy = 1.0f;
  im->dz = 3.0f;
  return im;
}

}  // namespace

TEST(FwhmEstimates, AgreeWithNumpyOnSmoothedNoise) {
  const ornu_test::RunResult o = ornu_test::run_python(R"(
import numpy as np, scipy.ndimage as nd
rng = np.random.default_rng(4)
f = nd.gaussian_filter(rng.standard_normal((16, 20, 24)), 1.5).astype(np.float32)   # z, y, x
d = {2: 2.0, 1: 1.0, 0: 3.0}
def width(rho, dd):
    return np.sqrt(-1 / (4 * np.log(rho))) * 2.35482 * dd if 0 < rho < 1 else -1
g = f.astype(float)
V = g.var(ddof=1)
out = []
for ax in (2, 1, 0):
    D = np.diff(g, axis=ax).ravel().var(ddof=1)
    out.append(width(1 - 0.5 * D / V, d[ax]))
for ax in (2, 1, 0):
    n = g.shape[ax]
    lo = np.take(g, range(0, n - 2), axis=ax); mid = np.take(g, range(1, n - 1), axis=ax); hi = np.take(g, range(2, n), axis=ax)
    V1 = (hi - mid).ravel().var(ddof=1); V2 = (hi - lo).ravel().var(ddof=1)
    R = V2 / V1
    t = np.cbrt(12 * np.sqrt(81 * R * R - 120 * R + 48) + 108 * R - 80)
    out.append(width(t / 6 - 4 / (3 * t) - 1 / 3, d[ax]))
print(' '.join('%.9g' % v for v in f.ravel()))
print(' '.join('%.9g' % v for v in out))
)");
  ASSERT_EQ(o.status, 0);
  std::vector<double> v = ornu_test::parse_numbers(o.out);
  ASSERT_EQ(v.size(), size_t(24 * 20 * 16 + 6));
  const std::vector<double> want(v.end() - 6, v.end());
  v.resize(24 * 20 * 16);
  MRI_IMAGE *im = volume(24, 20, 16, v);
  const float_triple d1 = mri_estimate_FWHM_diff1(im, nullptr), d2 = mri_estimate_FWHM_diff2(im, nullptr);
  const float got1[3] = {d1.a, d1.b, d1.c}, got2[3] = {d2.a, d2.b, d2.c};
  const float spacing[3] = {2, 1, 3};
  for (int a = 0; a < 3; a++) {
    EXPECT_NEAR(got1[a], want[size_t(a)], 1e-3 * want[size_t(a)]) << a;
    EXPECT_NEAR(got2[a], want[size_t(3 + a)], 1e-3 * want[size_t(3 + a)]) << a;
    // Both near the smoothing kernel's FWHM of 1.5 voxels.
    EXPECT_NEAR(got1[a] / spacing[a], 2.35482 * 1.5, 0.6) << a;
  }
  const float_triple mad = mri_estimate_FWHM_diffmad(im, nullptr), ab = mri_estimate_FWHM_diffabs(im, nullptr);
  EXPECT_NEAR(mad.a / 2.0f, 2.35482 * 1.5, 1.0);
  // The absolute-difference estimator runs high on so small a field; it
  // must still land within half again of the kernel.
  EXPECT_GT(ab.b, 0.5 * 2.35482 * 1.5);
  EXPECT_LT(ab.b, 1.5 * 2.35482 * 1.5);
  mri_free(im);
}

TEST(FwhmEstimates, RejectionsAndShortAxes) {
  MRI_IMAGE *c = volume(5, 5, 5, std::vector<double>(125, 3.0));
  for (auto est : {mri_estimate_FWHM_diff1, mri_estimate_FWHM_diffabs, mri_estimate_FWHM_diff2,
                   mri_estimate_FWHM_diffmad}) {
    const float_triple r = est(c, nullptr);
    EXPECT_EQ(r.a, -1.0f);
    EXPECT_EQ(r.b, -1.0f);
    EXPECT_EQ(r.c, -1.0f);
  }
  mri_free(c);
  MRI_IMAGE *empty = mri_new_3D_nodata(5, 5, 5, MRI_short);  // no pixels: rejected
  for (auto est : {mri_estimate_FWHM_diff1, mri_estimate_FWHM_diffabs, mri_estimate_FWHM_diff2,
                   mri_estimate_FWHM_diffmad})
    EXPECT_EQ(est(empty, nullptr).a, -1.0f);
  mri_free(empty);
  // One slice: z has neither pairs nor triples; two columns of y: pairs only.
  std::vector<double> v(30 * 2);
  uint32_t s = 9;
  for (double &x : v) {
    s = s * 1664525u + 1013904223u;
    x = double(s >> 8) / 16777216.0;
  }
  for (size_t i = 1; i < v.size(); i++) v[i] = 0.5 * (v[i] + v[i - 1]);
  MRI_IMAGE *sl = volume(30, 2, 1, v);
  const float_triple r1 = mri_estimate_FWHM_diff1(sl, nullptr), r2 = mri_estimate_FWHM_diff2(sl, nullptr);
  EXPECT_GT(r1.a, 0.0f);
  EXPECT_EQ(r1.c, -1.0f);
  EXPECT_EQ(r2.b, -1.0f);
  EXPECT_EQ(r2.c, -1.0f);
  EXPECT_GT(r2.a, 0.0f);
  mri_free(sl);
  // Eight voxels in the mask: too few for diff1 and diffmad, but diff2 has
  // six triples along x on this smooth row.
  std::vector<double> smooth(60);
  for (size_t i = 0; i < smooth.size(); i++) smooth[i] = std::sin(0.4 * double(i)) + 0.01 * double(i % 3);
  sl = volume(30, 2, 1, smooth);
  std::vector<uint8_t> eight(60, 0);
  for (int i = 0; i < 8; i++) eight[size_t(i)] = 1;
  EXPECT_EQ(mri_estimate_FWHM_diff1(sl, eight.data()).a, -1.0f);
  EXPECT_EQ(mri_estimate_FWHM_diffmad(sl, eight.data()).a, -1.0f);
  EXPECT_GT(mri_estimate_FWHM_diff2(sl, eight.data()).a, 0.0f);
  mri_free(sl);
  EXPECT_EQ(mri_estimate_FWHM_diff1(nullptr, nullptr).a, -1.0f);
}

// The two settings change what the pair estimators count and correct.
TEST(FwhmEstimates, UnmaskedPartnerAndAbsBias) {
  std::vector<double> v(8 * 8 * 8);
  uint32_t s = 5;
  for (double &x : v) {
    s = s * 1664525u + 1013904223u;
    x = double(s >> 8) / 16777216.0;
  }
  for (size_t i = 1; i < v.size(); i++) v[i] = 0.6 * v[i] + 0.4 * v[i - 1];
  MRI_IMAGE *im = volume(8, 8, 8, v);
  std::vector<uint8_t> half(v.size(), 0);
  for (size_t i = 0; i < v.size(); i++) half[i] = (i % 8) < 4;  // x = 0..3
  const float inside = mri_estimate_FWHM_diff1(im, half.data()).a;
  mri_fwhm_set_unmasked_partner(1);  // x = 3 now pairs with x = 4 outside
  const float across = mri_estimate_FWHM_diff1(im, half.data()).a;
  mri_fwhm_set_unmasked_partner(0);
  EXPECT_GT(inside, 0.0f);
  EXPECT_GT(across, 0.0f);
  EXPECT_NE(inside, across);
  EXPECT_EQ(mri_estimate_FWHM_diff1(im, half.data()).a, inside);

  // Sparse spikes make the differences heavy-tailed, so the absolute
  // differences understate their spread and the correction acts.
  for (size_t i = 0; i < v.size(); i += 17) MRI_FLOAT_PTR(im)[i] += 3.0f;
  const float corrected = mri_estimate_FWHM_diffabs(im, nullptr).a;
  mri_fwhm_set_abs_bias(0.0);  // no correction of the mean absolute difference
  const float plain = mri_estimate_FWHM_diffabs(im, nullptr).a;
  mri_fwhm_set_abs_bias(1.0);
  EXPECT_NE(corrected, plain);
  EXPECT_EQ(mri_estimate_FWHM_diffabs(im, nullptr).a, corrected);
  mri_free(im);
}
