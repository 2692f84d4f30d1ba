// Image warps: the four kernels against scipy's affine resampling, the
// settings, the datum kinds and the refusals.
#include "image/warp3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "image/mri_image.h"
#include "image/tests/oracle.h"

namespace {

// Lets a unique_ptr release images through mri_free, so a failed ASSERT that leaves a test early
// does not leak them.
struct image_deleter {
  void operator()(MRI_IMAGE *im) const { mri_free(im); }
};
using image_ptr = std::unique_ptr<MRI_IMAGE, image_deleter>;

// The affine index map of the comparison: input = M * output + t.
const float kM[3][3] = {{0.93f, 0.11f, 0.04f}, {-0.07f, 1.06f, 0.09f}, {0.05f, -0.08f, 0.97f}};
// With this offset, output voxel (0, 0, 0) lands at (1.3, 0.7, -0.45): within the half-voxel face
// of the warp, yet below index 0 and so left out of the comparison.
const float kT[3] = {1.3f, 0.7f, -0.45f};

// Serves both as the map handed to the kernels and as the position test of interior_max_diff, so
// the two work on the same float coordinates.
void affine_map(float a, float b, float c, float *x, float *y, float *z) {
  *x = kM[0][0] * a + kM[0][1] * b + kM[0][2] * c + kT[0];
  *y = kM[1][0] * a + kM[1][1] * b + kM[1][2] * c + kT[1];
  *z = kM[2][0] * a + kM[2][1] * b + kM[2][2] * c + kT[2];
}

// Lands exactly on voxel centres, where an interpolating kernel must give back the stored value.
void identity_map(float a, float b, float c, float *x, float *y, float *z) {
  *x = a;
  *y = b;
  *z = c;
}

// Lands midway between voxels on all three axes, where the negative side weights of the cubic and
// quintic kernels come into play.
void half_shift_map(float a, float b, float c, float *x, float *y, float *z) {
  *x = a + 0.5f;
  *y = b + 0.5f;
  *z = c + 0.5f;
}

// A point map is a plain function without a context argument, so the shift reaches x_shift_map
// through this global. It must be set before the warp is called.
float g_shift = 0.0f;
void x_shift_map(float a, float b, float c, float *x, float *y, float *z) {
  *x = a + g_shift;
  *y = b;
  *z = c;
}

// Counts the positions a warp asks for; a test sets it to 0 first.
int g_calls = 0;
void counting_map(float a, float b, float c, float *x, float *y, float *z) {
  ++g_calls;
  identity_map(a, b, c, x, y, z);
}

// Stands for a map that has no answer for any voxel.
void nan_map(float, float, float, float *x, float *y, float *z) { *x = *y = *z = NAN; }

// Three different sizes, so mixing up the axes also changes the strides. The grid holds 22 * 19 *
// 17 = 7106 voxels.
const int NX = 22, NY = 19, NZ = 17;

// Smooth data with a different frequency along each axis, so a swapped
// axis or matrix shows.
image_ptr smooth_image() {
  image_ptr im(mri_new_3D(NX, NY, NZ, MRI_float));
  float *v = mri_float_ptr(im.get());
  for (int k = 0; k < NZ; ++k)
    for (int j = 0; j < NY; ++j)
      for (int i = 0; i < NX; ++i)
        v[i + NX * (j + NY * k)] = 10.0f + 3.0f * std::sin(0.31f * i + 0.2f) + 2.0f * std::cos(0.23f * j) +
                                   1.5f * std::sin(0.17f * k + 0.05f * i);
  return im;
}

// scipy.ndimage.affine_transform of the image with the given spline order.
std::vector<float> scipy_affine(MRI_IMAGE *im, int order) {
  // Nine significant digits are enough to carry a float through text unchanged, so scipy works
  // with the same matrix and offset as the kernels.
  std::ostringstream py;
  py << std::setprecision(9) << "from scipy import ndimage\nM=np.array([";
  for (int r = 0; r < 3; ++r) py << "[" << kM[r][0] << "," << kM[r][1] << "," << kM[r][2] << "],";
  py << "]);T=np.array([" << kT[0] << "," << kT[1] << "," << kT[2] << "])\n"
     << "a=np.fromfile(IN,dtype=np.float32).reshape(" << NZ << "," << NY << "," << NX
     << ").transpose(2,1,0).astype(np.float64)\n"
     << "o=ndimage.affine_transform(a,M,offset=T,order=" << order << ",mode='nearest')\n"
     << "o.transpose(2,1,0).astype(np.float32).tofile(OUT)\n";
  // The image stores x fastest, which numpy reads as [z][y][x]. The script transposes to [x][y][z]
  // so that the matrix rows apply in x, y, z order, and transposes back before writing.
  const std::string script = py.str();
  return oracle::as<float>(oracle::run(script, mri_float_ptr(im), sizeof(float) * im->nvox));
}

// Largest difference over output voxels whose input position lies at least
// `margin` voxels inside the grid; `skip_half` leaves out positions within
// 1e-3 of a rounding tie on some axis (nearest neighbour).
double interior_max_diff(MRI_IMAGE *w, const std::vector<float> &ref, float margin, bool skip_half, int *count) {
  double worst = 0.0;
  *count = 0;
  const float *v = mri_float_ptr(w);
  for (int k = 0; k < NZ; ++k)
    for (int j = 0; j < NY; ++j)
      for (int i = 0; i < NX; ++i) {
        float p[3];
        affine_map(float(i), float(j), float(k), &p[0], &p[1], &p[2]);
        const int n[3] = {NX, NY, NZ};
        bool inside = true;
        for (int a = 0; a < 3; ++a) {
          // With the margins used below, the stencils stay within the grid. For cubic on the x
          // axis, positions 2 to 19 are kept, and position 19 reads nodes 18 to 21, the last
          // voxel; edge handling therefore never enters the comparison.
          inside = inside && p[a] >= margin && p[a] <= n[a] - 1 - margin;
          // Near a fraction of 0.5 a tiny rounding difference picks the other neighbour, which
          // would be a whole-voxel difference and not a kernel error.
          const float frac = p[a] - std::floor(p[a]);
          if (skip_half && std::fabs(frac - 0.5f) < 1e-3f) inside = false;
        }
        if (!inside) continue;
        const int q = i + NX * (j + NY * k);
        worst = std::max(worst, std::fabs(double(v[q]) - double(ref[q])));
        ++*count;
      }
  return worst;
}

TEST(Warp3D, KernelsAgreeWithScipyOnSmoothData) {
  image_ptr im = smooth_image();
  struct Case {
    const char *name;
    MRI_IMAGE *(*kernel)(MRI_IMAGE *, int, int, int, warp3D_point_map);
    int order;
    float margin;
    double tol;
  };
  // Nearest and trilinear are the same definitions as scipy's orders 0 and
  // 1; the cubic and quintic Lagrange kernels differ from the splines only
  // by their interpolation error on smooth data.
  const Case cases[] = {{"nearest", mri_warp3D_NN, 0, 0.0f, 0.0},
                        {"linear", mri_warp3D_linear, 1, 0.0f, 2e-5},
                        {"cubic", mri_warp3D_cubic, 3, 2.0f, 0.02},
                        {"quintic", mri_warp3D_quintic, 5, 3.0f, 0.02}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Output sizes of 0 ask for the size of the input.
    image_ptr w(c.kernel(im.get(), 0, 0, 0, affine_map));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->kind, MRI_float);
    ASSERT_EQ(w->nx, NX);
    ASSERT_EQ(w->nz, NZ);
    const std::vector<float> ref = scipy_affine(im.get(), c.order);
    ASSERT_EQ(ref.size(), size_t(w->nvox));
    int count = 0;
    const double d = interior_max_diff(w.get(), ref, c.margin, c.order == 0, &count);
    // Guards against a comparison that passes because hardly any voxel was compared.
    EXPECT_GT(count, 500);
    EXPECT_LE(d, c.tol);
  }
}

TEST(Warp3D, IdentityMapReturnsTheInput) {
  image_ptr im = smooth_image();
  const float *v = mri_float_ptr(im.get());
  for (auto kernel : {mri_warp3D_NN, mri_warp3D_linear, mri_warp3D_quintic, mri_warp3D_cubic}) {
    image_ptr w(kernel(im.get(), NX, NY, NZ, identity_map));
    ASSERT_NE(w, nullptr);
    const float *o = mri_float_ptr(w.get());
    // The tolerance is relative and covers float rounding in the weight products; the weights of
    // the neighbouring nodes vanish at a whole index.
    for (int q = 0; q < im->nvox; ++q) ASSERT_NEAR(o[q], v[q], 4e-6f * std::fabs(v[q])) << q;
  }
}

TEST(Warp3D, FacesCountAsInsideAndZeroOutsideCanBeTurnedOff) {
  image_ptr im(mri_new_3D(4, 1, 1, MRI_float));
  float *v = mri_float_ptr(im.get());
  for (int i = 0; i < 4; ++i) v[i] = float(i + 1);
  struct Case {
    float shift;
    int zero_outside;
    float first;  // output voxel 0 with the nearest kernel
  };
  // Voxel 0 is read at the shift itself. At -0.5 it lies on the lower face and rounds to voxel 0;
  // at -0.51 it is outside and gives 0; at -3 with the outside rule off, the index is clamped to
  // voxel 0, giving 1.
  const Case cases[] = {{-0.5f, 1, 1.0f}, {-0.51f, 1, 0.0f}, {-3.0f, 0, 1.0f}};
  for (const Case &c : cases) {
    g_shift = c.shift;
    mri_warp3D_set_zero_outside(c.zero_outside);
    image_ptr w(mri_warp3D_NN(im.get(), 4, 1, 1, x_shift_map));
    image_ptr wl(mri_warp3D_linear(im.get(), 4, 1, 1, x_shift_map));
    // The setting is process-wide, so it is put back before the ASSERT, which could leave the test
    // early.
    mri_warp3D_set_zero_outside(1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(mri_float_ptr(w.get())[0], c.first) << c.shift;
    if (!c.zero_outside) {
      EXPECT_EQ(mri_float_ptr(wl.get())[0], 1.0f);  // constant continuation
    }
  }
  g_shift = 3.5f;  // exactly on the upper face: rounds to 4, clamped to the last voxel
  image_ptr w(mri_warp3D_NN(im.get(), 4, 1, 1, x_shift_map));
  EXPECT_EQ(mri_float_ptr(w.get())[0], 4.0f);
  // Voxel 1 is read at 4.5, beyond the upper face at 3.5.
  EXPECT_EQ(mri_float_ptr(w.get())[1], 0.0f);
}

TEST(Warp3D, CubicAndQuinticDoNotOvershootTheInputRange) {
  image_ptr im(mri_new_3D(9, 9, 9, MRI_float));
  // A single spike at the centre of a zero image gives the strongest overshoot. Midway beside it,
  // the cubic weights are 0.5625 and -0.0625 per axis, so some outputs would fall to about -2
  // without the clip to the input's range.
  mri_float_ptr(im.get())[4 + 9 * (4 + 9 * 4)] = 100.0f;
  for (auto kernel : {mri_warp3D_cubic, mri_warp3D_quintic}) {
    image_ptr w(kernel(im.get(), 0, 0, 0, half_shift_map));
    ASSERT_NE(w, nullptr);
    const float *o = mri_float_ptr(w.get());
    float lo = 1e9f, hi = -1e9f;
    for (int q = 0; q < w->nvox; ++q) {
      lo = std::min(lo, o[q]);
      hi = std::max(hi, o[q]);
    }
    EXPECT_GE(lo, 0.0f);
    EXPECT_LE(hi, 100.0f);
    // Shows that the spike was really interpolated: the cubic peak is 0.5625 cubed times 100,
    // about 17.8.
    EXPECT_GT(hi, 10.0f);
  }
}

TEST(Warp3D, KindsComeBackAndMaskSkipsVoxels) {
  image_ptr sh(mri_new_3D(5, 4, 3, MRI_short));
  int16_t *s = mri_short_ptr(sh.get());
  // Values run from -50 to 363, small enough to pass through float and back without change.
  for (int q = 0; q < sh->nvox; ++q) s[q] = int16_t(q * 7 - 50);
  image_ptr ws(mri_warp3D_linear(sh.get(), 0, 0, 0, identity_map));
  ASSERT_NE(ws, nullptr);
  EXPECT_EQ(ws->kind, MRI_short);
  EXPECT_EQ(std::memcmp(mri_short_ptr(ws.get()), s, sizeof(int16_t) * sh->nvox), 0);

  image_ptr cx(mri_new_3D(5, 4, 3, MRI_complex));
  complex *c = mri_complex_ptr(cx.get());
  for (int q = 0; q < cx->nvox; ++q) c[q] = complex{float(q), float(-2 * q)};
  image_ptr wc(mri_warp3D_NN(cx.get(), 0, 0, 0, identity_map));
  ASSERT_NE(wc, nullptr);
  ASSERT_EQ(wc->kind, MRI_complex);
  // Voxel 17 was given the imaginary part -2 * 17, so this checks that the second part survives
  // the split and the joining.
  EXPECT_EQ(mri_complex_ptr(wc.get())[17].i, -34.0f);

  // Two of 60 mask voxels are set, with different values, because any non-zero byte selects a
  // voxel.
  image_ptr mask(mri_new_3D(5, 4, 3, MRI_byte));
  mri_byte_ptr(mask.get())[0] = 7;
  mri_byte_ptr(mask.get())[59] = 1;
  mri_warp3D_set_output_mask(mask.get());
  g_calls = 0;
  image_ptr wm(mri_warp3D_NN(sh.get(), 0, 0, 0, counting_map));
  image_ptr big(mri_warp3D_NN(sh.get(), 6, 4, 3, counting_map));  // mask too small
  // The setting keeps a pointer into the mask's data, so it is cleared before the mask image is
  // freed at the end of the test.
  mri_warp3D_set_output_mask(nullptr);
  ASSERT_NE(wm, nullptr);
  // One call for each selected voxel. The larger warp needs 72 voxels against a mask of 60 and is
  // refused before its map is called.
  EXPECT_EQ(g_calls, 2);
  EXPECT_EQ(mri_short_ptr(wm.get())[0], -50);
  // The input holds -43 here; a voxel skipped by the mask stays 0.
  EXPECT_EQ(mri_short_ptr(wm.get())[1], 0);
  EXPECT_EQ(mri_short_ptr(wm.get())[59], s[59]);
  EXPECT_EQ(big, nullptr);
}

TEST(Warp3D, RefusalsAndNonFiniteInput) {
  image_ptr im = smooth_image();
  EXPECT_EQ(mri_warp3D_linear(nullptr, 0, 0, 0, identity_map), nullptr);
  EXPECT_EQ(mri_warp3D_linear(im.get(), 0, 0, 0, nullptr), nullptr);
  // At least one size must be 1 or more, since the others are derived from it.
  EXPECT_EQ(mri_warp3D_to_size(im.get(), 0, -1, 0), nullptr);
  mri_float_ptr(im.get())[5] = NAN;
  testing::internal::CaptureStderr();
  MRI_IMAGE *w = mri_warp3D_cubic(im.get(), 0, 0, 0, identity_map);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(w, nullptr);
  EXPECT_NE(err.find("non-finite"), std::string::npos);
  // The NaN has to go, or the next warp would be refused before it calls its map.
  mri_float_ptr(im.get())[5] = 1.0f;
  // A map that gives no position leaves the voxel at 0.
  image_ptr wn(mri_warp3D_linear(im.get(), 0, 0, 0, nan_map));
  ASSERT_NE(wn, nullptr);
  EXPECT_EQ(mri_float_ptr(wn.get())[3], 0.0f);
}

TEST(Warp3D, ResamplingToSizeDerivesMissingAxes) {
  image_ptr im(mri_new_3D(64, 64, 32, MRI_byte));
  mri_warp3D_set_kernel(WARP3D_NEAREST);
  // 64 voxels spread over 128 give a step of 0.5, which the other axes take over: 64 / 0.5 = 128
  // and 32 / 0.5 = 64.
  image_ptr w(mri_warp3D_to_size(im.get(), 128, 0, 0));
  mri_warp3D_set_kernel(WARP3D_LINEAR);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->nx, 128);
  EXPECT_EQ(w->ny, 128);
  EXPECT_EQ(w->nz, 64);
  EXPECT_EQ(w->kind, MRI_byte);
  float x, y, z;
  // The steps of the last resize stay in force, so the scale map halves each coordinate.
  warp3D_scale_map(2.0f, 4.0f, 6.0f, &x, &y, &z);
  EXPECT_FLOAT_EQ(x, 1.0f);
  EXPECT_FLOAT_EQ(y, 2.0f);
  EXPECT_FLOAT_EQ(z, 3.0f);
  // a derived size of 0 stands for the input's size: a 2-slice input scaled by 8 keeps nz 2
  image_ptr thin(mri_new_3D(16, 16, 2, MRI_float));
  image_ptr t(mri_warp3D_to_size(thin.get(), 2, 0, 0));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->ny, 2);
  EXPECT_EQ(t->nz, 2);
}

}  // namespace
