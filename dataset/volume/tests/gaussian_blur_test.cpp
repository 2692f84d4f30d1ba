// Gaussian blurs of volumes and images against scipy.ndimage and numpy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "dataset/add_bricks.h"
#include "dataset/volume/gaussian_blur_fir.h"
#include "dataset/volume/gaussian_blur_volume.h"
#include "dataset/volume/image_blur.h"
#include "image/mri_image.h"
#include "image/mri_rgb.h"
#include "tests/support/oracle.h"

namespace {

std::vector<float> random_volume(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<float> g(10.0f, 3.0f);
  std::vector<float> v(n);
  for (float &x : v) x = g(rng);
  return v;
}

bool write_floats(const std::string &path, const std::vector<float> &v) {
  FILE *fp = std::fopen(path.c_str(), "wb");
  if (fp == nullptr) return false;
  const size_t w = std::fwrite(v.data(), sizeof(float), v.size(), fp);
  std::fclose(fp);
  return w == v.size();
}

// Environment setting for the life of a test.
struct EnvSetting {
  std::string name;
  EnvSetting(const char *n, const char *value) : name(n) { setenv(n, value, 1); }
  ~EnvSetting() { unsetenv(name.c_str()); }
};

// Python helpers shared by the oracles: the kernels of the direct blur.
const char *kKernels = R"(
import sys, numpy as np, scipy.ndimage as nd
from scipy.special import erf
def weights(m, a, old):
    t = np.arange(m + 1, dtype=float)
    if old:
        w = np.exp(-0.5 * (t * a) ** 2)
    else:   # the Gaussian averaged over one voxel
        w = 0.5 * (erf((t + 0.5) * a / np.sqrt(2)) - erf((t - 0.5) * a / np.sqrt(2)))
    return w / (w[0] + 2 * w[1:].sum())
def fir_axis(v, axis, m, w, repeat_last):
    # low end mirrors about the first sample; high end about the outer face
    # of the last sample (repeat_last) or about the last sample itself
    v = np.moveaxis(v, axis, -1)
    f = np.pad(v, [(0, 0)] * (v.ndim - 1) + [(m, 0)], mode='reflect')
    f = np.pad(f, [(0, 0)] * (v.ndim - 1) + [(0, m)], mode='symmetric' if repeat_last else 'reflect')
    n = v.shape[-1]
    out = w[0] * f[..., m:m + n]
    for t in range(1, m + 1):
        out = out + w[t] * (f[..., m - t:m - t + n] + f[..., m + t:m + t + n])
    return np.moveaxis(out, -1, axis)
)";

}  // namespace

TEST(GaussianBlurFir, WeightTablesOfOneSigma) {
  struct Case {
    const char *old;
    float w[4];
  } cases[] = {{"NO", {0.383043f, 0.241840f, 0.060652f, 0.005987f}},
               {"YES", {0.399050f, 0.242036f, 0.054006f, 0.004433f}}};
  for (const Case &c : cases) {
    EnvSetting env("ORNU_BLUR_FIROLD", c.old);
    float wt[4] = {0, 0, 0, 0};
    fir_blur_weights(3, wt, 1.0f);
    for (int t = 0; t < 4; t++) EXPECT_NEAR(wt[t], c.w[t], 2e-6) << c.old << " t=" << t;
    EXPECT_NEAR(wt[0] + 2 * (wt[1] + wt[2] + wt[3]), 1.0f, 1e-6);
  }
  float untouched[2] = {7, 7};
  fir_blur_weights(1, untouched, 0.0f);  // a <= 0: nothing
  EXPECT_EQ(untouched[0], 7.0f);
}

// The whole volume, ends included, against numpy's own padding and sums,
// and the interior against scipy's gaussian_filter1d.
TEST(GaussianBlurFir, VolumeMatchesNumpyAndScipy) {
  ornu_test::TempDir dir("blur_fir");
  ASSERT_TRUE(dir.ok());
  const int nx = 23, ny = 19, nz = 17;
  const float dx = 1.0f, dy = 1.5f, dz = 2.5f, sx = 2.0f, sy = 2.2f, sz = 3.1f;
  const std::vector<float> v0 = random_volume((size_t)nx * ny * nz, 11);
  ASSERT_TRUE(write_floats(dir.file("in.f32"), v0));
  for (const char *old : {"YES", "NO"}) {
    EnvSetting env("ORNU_BLUR_FIROLD", old);
    std::vector<float> v = v0;
    ASSERT_EQ(FIR_blur_volume_3d(nx, ny, nz, dx, dy, dz, v.data(), sx, sy, sz), 1);
    const std::string code = std::string(kKernels) + R"(
import math
nx, ny, nz = 23, 19, 17
old = sys.argv[2] == 'YES'
v = np.fromfile(sys.argv[1] + '/in.f32', dtype=np.float32).reshape(nz, ny, nx).astype(float)
ours = np.fromfile(sys.argv[1] + '/out.f32', dtype=np.float32).reshape(nz, ny, nx)
spec = [(2, nx, 1.0, 2.0, True), (1, ny, 1.5, 2.2, True), (0, nz, 2.5, 3.1, False)]
ref = v.copy(); sp = v.copy(); ms = []
for axis, n, d, s, rep in spec:
    m = min(max(math.ceil(2.5 * s / d), 1), n // 2)
    a = np.float32(d) / np.float32(s)
    ref = fir_axis(ref, axis, m, weights(m, float(a), old), rep)
    sd = s / d
    sp = nd.gaussian_filter1d(sp, sd, axis=axis, mode='constant', truncate=(m + 0.25) / sd)
    ms.append(m)
print(np.abs(ours - ref).max())
mx, my, mz = ms
inner = (slice(mz, nz - mz), slice(my, ny - my), slice(mx, nx - mx))
print(np.abs(ours - sp)[inner].max() if old else 0.0)
)";
    ASSERT_TRUE(write_floats(dir.file("out.f32"), v));
    const ornu_test::RunResult r = ornu_test::run_python(code, {dir.path(), old});
    ASSERT_TRUE(r.ok()) << r.out;
    const std::vector<double> e = ornu_test::parse_numbers(r.out);
    ASSERT_EQ(e.size(), 2u) << r.out;
    EXPECT_LT(e[0], old[0] == 'Y' ? 2e-5 : 4e-4) << old;  // ends included (23-point rule vs erf)
    EXPECT_LT(e[1], 2e-5) << old;                         // scipy, interior
  }
}

TEST(GaussianBlurFir, EdgeRulesAndNoOps) {
  // 0,0,0,1 along x keeps wt0+wt1 in its last sample, along z only wt0.
  float wt[2];
  fir_blur_weights(1, wt, 1.0f);
  float lx[4] = {0, 0, 0, 1}, lz[4] = {0, 0, 0, 1};
  ASSERT_EQ(fir_blurx(1, wt, 4, 1, 1, lx), 1);
  ASSERT_EQ(fir_blurz(1, wt, 1, 1, 4, lz), 1);
  EXPECT_FLOAT_EQ(lx[3], wt[0] + wt[1]);
  EXPECT_FLOAT_EQ(lz[3], wt[0]);
  // A constant volume stays constant; an axis of length 1 is left alone.
  std::vector<float> c(5 * 4 * 1, 3.5f);
  ASSERT_EQ(FIR_blur_volume_3d(5, 4, 1, 1, 1, 1, c.data(), 1.0f, 1.0f, 9.0f), 1);
  for (float x : c) EXPECT_NEAR(x, 3.5f, 2e-6);
  // Bad input: clear failures, the volume unchanged.
  std::vector<float> bad = {1, 2, NAN, 4};
  EXPECT_EQ(FIR_blur_volume_3d(4, 1, 1, 1, 1, 1, bad.data(), 1, 1, 1), 0);
  EXPECT_EQ(bad[1], 2.0f);
  std::vector<float> ok = {1, 2, 3, 4};
  EXPECT_EQ(FIR_blur_volume_3d(0, 1, 1, 1, 1, 1, ok.data(), 1, 1, 1), 0);
  EXPECT_EQ(FIR_blur_volume_3d(4, 1, 1, 1, 1, 1, ok.data(), INFINITY, 1, 1), 0);
  EXPECT_EQ(FIR_blur_volume_3d(4, 1, 1, 1, 1, 1, nullptr, 1, 1, 1), 1);
  EXPECT_EQ(ok[0], 1.0f);
  // an infinite ORNU_BLUR_FIRFAC takes the half-width n/2, as a huge finite one does
  std::vector<float> big(9, 0.0f), inf(9, 0.0f);
  big[2] = inf[2] = 1.0f;
  setenv("ORNU_BLUR_FIRFAC", "1e9", 1);
  ASSERT_EQ(FIR_blur_volume_3d(9, 1, 1, 1, 1, 1, big.data(), 1.0f, 0, 0), 1);
  setenv("ORNU_BLUR_FIRFAC", "inf", 1);
  ASSERT_EQ(FIR_blur_volume_3d(9, 1, 1, 1, 1, 1, inf.data(), 1.0f, 0, 0), 1);
  unsetenv("ORNU_BLUR_FIRFAC");
  EXPECT_EQ(big, inf);
  EXPECT_GT(inf[6], 0.0f);  // four voxels away: beyond the 2.5-sigma half-width of 3
}

// FFT passes (direct convolution switched off) against scipy's Gaussian
// with zero ends, on voxels at least four sigmas from every end, for a
// float brick and for both parts of a complex brick.
TEST(GaussianBlurFir, OneSigmaOnEveryAxis) {
  std::vector<float> a(6 * 5 * 4), b;
  for (size_t q = 0; q < a.size(); q++) a[q] = float((q * 37) % 11);
  b = a;
  const std::vector<float> before = a;
  FIR_blur_volume_iso(6, 5, 4, 1.0f, 2.0f, 1.5f, a.data(), 1.3f);
  ASSERT_EQ(FIR_blur_volume_3d(6, 5, 4, 1.0f, 2.0f, 1.5f, b.data(), 1.3f, 1.3f, 1.3f), 1);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, before);
  std::vector<float> c = before;
  FIR_blur_volume_iso(6, 5, 4, 1.0f, 2.0f, 1.5f, c.data(), 0.0f);  // no sigma: nothing happens
  EXPECT_EQ(c, before);
  FIR_blur_volume_iso(6, 5, 4, 1.0f, 2.0f, 1.5f, nullptr, 1.0f);
}

TEST(GaussianBlurVolume, FftPathMatchesScipy) {
  ornu_test::TempDir dir("blur_fft");
  ASSERT_TRUE(dir.ok());
  const int nx = 40, ny = 36, nz = 44;
  const size_t n = (size_t)nx * ny * nz;
  const std::vector<float> v0 = random_volume(n, 5), w0 = random_volume(n, 6);
  ASSERT_TRUE(write_floats(dir.file("a.f32"), v0));
  ASSERT_TRUE(write_floats(dir.file("b.f32"), w0));
  EDIT_blur_allow_fir(0);
  std::vector<float> fv = v0;
  const int rf = EDIT_blur_volume_3d(nx, ny, nz, 1.0f, 1.25f, 0.8f, MRI_float, fv.data(), 2.5f, 3.0f, 2.0f);
  EDIT_blur_allow_fir(1);
  ASSERT_EQ(rf, 1);
  // Complex bricks take FFTs whatever the switch.
  std::vector<complex> cv(n);
  for (size_t q = 0; q < n; q++) cv[q] = complex{v0[q], w0[q]};
  ASSERT_EQ(EDIT_blur_volume_3d(nx, ny, nz, 1.0f, 1.25f, 0.8f, MRI_complex, cv.data(), 2.5f, 3.0f, 2.0f), 1);
  std::vector<float> re(n), im(n);
  for (size_t q = 0; q < n; q++) re[q] = cv[q].r, im[q] = cv[q].i;
  ASSERT_TRUE(write_floats(dir.file("f.f32"), fv));
  ASSERT_TRUE(write_floats(dir.file("re.f32"), re));
  ASSERT_TRUE(write_floats(dir.file("im.f32"), im));
  const ornu_test::RunResult r = ornu_test::run_python(R"(
import sys, numpy as np, scipy.ndimage as nd
d = sys.argv[1]; shape = (44, 36, 40)
rd = lambda f: np.fromfile(d + '/' + f, dtype=np.float32).reshape(shape)
sig = (2.0 / 0.8, 3.0 / 1.25, 2.5 / 1.0)          # z, y, x in voxels
e = [int(np.ceil(4 * s)) for s in sig]
inner = tuple(slice(k, n - k) for k, n in zip(e, shape))
for ours, src in (('f.f32', 'a.f32'), ('re.f32', 'a.f32'), ('im.f32', 'b.f32')):
    ref = nd.gaussian_filter(rd(src).astype(float), sig, mode='constant', truncate=10)
    print(np.abs(rd(ours) - ref)[inner].max())
)",
                                                       {dir.path()});
  ASSERT_TRUE(r.ok()) << r.out;
  const std::vector<double> e = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(e.size(), 3u) << r.out;
  for (double x : e) EXPECT_LT(x, 5e-5);
}

// Half-width 35 is the last one done by direct convolution: sigma 14 on a
// unit grid matches the direct blur exactly, sigma 14.01 does not (FFT with
// zero ends, then clipped to the input range).
TEST(GaussianBlurVolume, DirectUpToHalfWidth35ThenFft) {
  const int n = 100;
  std::vector<float> ramp(n);
  for (int i = 0; i < n; i++) ramp[i] = (float)i;
  for (float s : {14.0f, 14.01f}) {
    std::vector<float> a = ramp, b = ramp;
    ASSERT_EQ(EDIT_blur_volume_3d(n, 1, 1, 1, 1, 1, MRI_float, a.data(), s, 0, 0), 1);
    ASSERT_EQ(FIR_blur_volume_3d(n, 1, 1, 1, 1, 1, b.data(), s, 0, 0), 1);
    if (s == 14.0f) {
      for (int i = 0; i < n; i++) EXPECT_EQ(a[i], b[i]) << i;
    } else {
      EXPECT_GT(std::fabs(a[n - 1] - b[n - 1]), 1.0f);  // zeros beyond the end pull it down
      for (float x : a) {
        EXPECT_GE(x, 0.0f);
        EXPECT_LE(x, 99.0f);
      }
    }
  }
}

// Integer bricks: rounding halves away from zero, results within the input
// range, constant bricks stay constant on every path.
TEST(GaussianBlurVolume, IntegerBricks) {
  const int nx = 12, ny = 10, nz = 9, n = nx * ny * nz;
  std::vector<int16_t> s(n);
  std::vector<uint8_t> b(n);
  std::mt19937 rng(3);
  for (int q = 0; q < n; q++) s[q] = (int16_t)((int)(rng() % 2001) - 1000), b[q] = (uint8_t)(rng() % 256);
  // The short result is the float blur of its values, rounded and clipped.
  std::vector<float> f(s.begin(), s.end());
  ASSERT_EQ(FIR_blur_volume_3d(nx, ny, nz, 1, 1, 1, f.data(), 1.2f, 1.2f, 1.2f), 1);
  std::vector<int16_t> s1 = s;
  ASSERT_EQ(EDIT_blur_volume_3d(nx, ny, nz, 1, 1, 1, MRI_short, s1.data(), 1.2f, 1.2f, 1.2f), 1);
  const int16_t smin = *std::min_element(s.begin(), s.end()), smax = *std::max_element(s.begin(), s.end());
  for (int q = 0; q < n; q++) {
    const float v = f[q];
    float rnd = v >= 0 ? std::trunc(v + 0.5f) : std::trunc(v - 0.5f);
    rnd = std::min(std::max(rnd, (float)smin), (float)smax);
    EXPECT_EQ(s1[q], (int16_t)rnd) << q;
  }
  std::vector<uint8_t> b1 = b;
  ASSERT_EQ(EDIT_blur_volume_3d(nx, ny, nz, 2, 2, 2, MRI_byte, b1.data(), 2.0f, 2.0f, 2.0f), 1);
  EXPECT_NE(b1, b);
  // Constant bricks on the converted path, the old integer FFT path and the
  // FFT path of floats.
  for (int path = 0; path < 3; path++) {
    std::vector<int16_t> cs(n, -77);
    std::vector<uint8_t> cb(n, 200);
    std::vector<float> cf(n, 4.25f);
    if (path == 1) setenv("ORNU_BLUR_INTS_AS_OLD", "YES", 1);
    if (path == 2) EDIT_blur_allow_fir(0);
    ASSERT_EQ(EDIT_blur_volume_3d(nx, ny, nz, 1, 1, 1, MRI_short, cs.data(), 1.5f, 1.5f, 1.5f), 1);
    ASSERT_EQ(EDIT_blur_volume_3d(nx, ny, nz, 1, 1, 1, MRI_byte, cb.data(), 1.5f, 1.5f, 1.5f), 1);
    ASSERT_EQ(EDIT_blur_volume_3d(nx, ny, nz, 1, 1, 1, MRI_float, cf.data(), 1.5f, 1.5f, 1.5f), 1);
    unsetenv("ORNU_BLUR_INTS_AS_OLD");
    EDIT_blur_allow_fir(1);
    for (int q = 0; q < n; q++) {
      ASSERT_EQ(cs[q], -77) << path;
      ASSERT_EQ(cb[q], 200) << path;
      ASSERT_NEAR(cf[q], 4.25f, 2e-6) << path;
    }
  }
}

// Documented no-ops return 1 and leave the brick alone; bad input fails
// with the brick unchanged.
TEST(GaussianBlurVolume, NoOpsAndRefusals) {
  std::vector<float> v = {1, 5, 2, 8, 3, 9, 4, 7};
  const std::vector<float> v0 = v;
  std::vector<int32_t> iv = {1, 2, 3, 4};
  struct Case {
    const char *what;
    int nx, ny, nz, kind;
    void *brick;
    float sx, sigma_y, dx;
    int expect;
  } cases[] = {
      {"null brick", 8, 1, 1, MRI_float, nullptr, 1, 1, 1, 1},
      {"int kind", 4, 1, 1, MRI_int, iv.data(), 1, 1, 1, 1},
      {"no sigma above 0", 8, 1, 1, MRI_float, v.data(), 0, -1, 1, 1},
      {"one voxel", 1, 1, 1, MRI_float, v.data(), 2, 2, 1, 1},
      {"zero-sized", 0, 1, 1, MRI_float, v.data(), 1, 1, 1, 0},
      {"non-finite sigma", 8, 1, 1, MRI_float, v.data(), NAN, 1, 1, 0},
      {"non-finite spacing", 8, 1, 1, MRI_float, v.data(), 1, 1, INFINITY, 0},
      {"sigma too wide", 8, 1, 1, MRI_float, v.data(), 1e9f, 1, 1, 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(EDIT_blur_volume_3d(c.nx, c.ny, c.nz, c.dx, 1, 1, c.kind, c.brick, c.sx, c.sigma_y, 0), c.expect)
        << c.what;
    EXPECT_EQ(v, v0) << c.what;
    EXPECT_EQ(iv[2], 3) << c.what;
  }
  std::vector<float> nanv = {1, 2, NAN, 4, 5, 6};
  EXPECT_EQ(EDIT_blur_volume_3d(6, 1, 1, 1, 1, 1, MRI_float, nanv.data(), 1, 1, 1), 0);
  EXPECT_EQ(nanv[1], 2.0f);
  // The one-sigma form beside the dataset editing blurs through the same routine.
  std::vector<float> a = v0, b = v0;
  EXPECT_EQ(EDIT_blur_volume(8, 1, 1, 1, 1, 1, MRI_float, a.data(), 1.5f), 1);
  EXPECT_EQ(EDIT_blur_volume_3d(8, 1, 1, 1, 1, 1, MRI_float, b.data(), 1.5f, 1.5f, 1.5f), 1);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, v0);
}

TEST(ImageBlur, ImpulseAndKinds) {
  MRI_IMAGE *bim = mri_new(9, 9, MRI_byte);
  mri_byte_ptr(bim)[4 + 4 * 9] = 255;
  bim->dx = 0.7f;
  mri_add_name("impulse", bim);
  MRI_IMAGE *bb = mri_byte_blur2D(1.0f, bim);
  ASSERT_NE(bb, nullptr);
  const uint8_t *p = mri_byte_ptr(bb);
  EXPECT_EQ(p[40], 37);
  EXPECT_EQ(p[39], 24);
  EXPECT_EQ(p[31], 24);
  EXPECT_EQ(p[30], 15);
  EXPECT_FLOAT_EQ(bb->dx, 0.7f);
  ASSERT_NE(bb->name, nullptr);
  EXPECT_STREQ(bb->name, "impulse");
  MRI_IMAGE *rim = mri_new(9, 9, MRI_rgb);
  mri_rgb_bytes(rim)[3 * 40] = 255;
  MRI_IMAGE *rb = mri_rgb_blur2D(1.0f, rim);
  ASSERT_NE(rb, nullptr);
  const uint8_t *q = mri_rgb_bytes(rb);
  EXPECT_EQ(q[3 * 40], 37);
  EXPECT_EQ(q[3 * 39], 23);
  EXPECT_EQ(q[3 * 30], 14);
  EXPECT_EQ(q[3 * 40 + 1], 0);
  EXPECT_EQ(q[3 * 40 + 2], 0);
  EXPECT_EQ(mri_rgb_blur2D(1.0f, bim), nullptr);
  EXPECT_EQ(mri_byte_blur2D(1.0f, rim), nullptr);
  EXPECT_EQ(mri_byte_blur2D(0.0f, bim), nullptr);
  // A float image of two slices: only the first slice is blurred in 2-D.
  MRI_IMAGE *fim = mri_new_3D(6, 5, 2, MRI_float);
  for (int k = 0; k < 60; k++) mri_float_ptr(fim)[k] = (float)((k * 37) % 11);
  MRI_IMAGE *f2 = mri_float_blur2D(1.0f, fim), *f3 = mri_float_blur3D(1.0f, fim);
  ASSERT_NE(f2, nullptr);
  ASSERT_NE(f3, nullptr);
  for (int k = 30; k < 60; k++) EXPECT_EQ(mri_float_ptr(f2)[k], mri_float_ptr(fim)[k]);
  EXPECT_NE(mri_float_ptr(f2)[7], mri_float_ptr(fim)[7]);
  EXPECT_NE(mri_float_ptr(f3)[37], mri_float_ptr(fim)[37]);
  for (MRI_IMAGE *im : {bim, bb, rim, rb, fim, f2, f3}) mri_free(im);
}
