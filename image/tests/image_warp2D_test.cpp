// Resampling 2-D images: warps through coordinate functions, rotations,
// resizing and nearest-neighbour resizing, against scipy.ndimage.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "image/mri_warp2D.h"
#include "image/tests/oracle.h"

namespace {

struct ImFree {
  void operator()(MRI_IMAGE *im) const { mri_free(im); }
};
using Im = std::unique_ptr<MRI_IMAGE, ImFree>;

// A smooth float image (a low-order polynomial plus a slow wave).
Im smooth(int nx, int ny) {
  MRI_IMAGE *im = mri_new(nx, ny, MRI_float);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i)
      mri_float_ptr(im)[i + j * nx] = (float)(0.04 * (i - 9) * (i - 9) + 0.5 * j + 0.02 * i * j + 5.0);
  return Im(im);
}

// A float image of integers 1..nx*ny.
Im counting(int nx, int ny, int kind) {
  MRI_IMAGE *im = mri_new(nx, ny, kind);
  for (int k = 0; k < nx * ny; ++k) {
    if (kind == MRI_float) mri_float_ptr(im)[k] = (float)(k + 1);
    if (kind == MRI_byte) mri_byte_ptr(im)[k] = (uint8_t)(k + 1);
    if (kind == MRI_short) mri_short_ptr(im)[k] = (int16_t)(3 * k - 20);
    if (kind == MRI_int) mri_int_ptr(im)[k] = k * 7;
    if (kind == MRI_rgb) mri_rgb_ptr(im)[k] = rgbyte{(uint8_t)k, (uint8_t)(2 * k), (uint8_t)(255 - k)};
  }
  return Im(im);
}

void identity(float i, float j, float *x, float *y) { *x = i; *y = j; }
void half_right(float i, float j, float *x, float *y) { *x = i + 0.5f; *y = j; }

// The scipy transform of the float image in IN: output (row j, col i)
// samples input (row, col) = M (j, i) + offset.
std::vector<float> scipy_affine(MRI_IMAGE *im, const std::string &matrix, const std::string &offset,
                                int nxo, int nyo, int order, const char *mode) {
  char head[200];
  std::snprintf(head, sizeof head, "a=np.fromfile(IN,dtype=np.float32).astype(np.float64).reshape(%d,%d)\n", im->ny, im->nx);
  char tail[200];
  std::snprintf(tail, sizeof tail, ",output_shape=(%d,%d),order=%d,mode='%s',cval=0.0)\n", nyo, nxo, order, mode);
  std::string script = "import scipy.ndimage as nd\n";
  script += head;
  script += "o=nd.affine_transform(a,np.array(";
  script += matrix;
  script += "),offset=";
  script += offset;
  script += tail;
  script += "o.astype(np.float32).tofile(OUT)\n";
  return oracle::as<float>(oracle::run(script, mri_float_ptr(im), sizeof(float) * (size_t)im->nvox));
}

// The rotation's map as the routines define it: x = c i + n j + xs,
// y = c j - n i + ys, in (row, col) order for scipy.
struct rotation {
  double c, n, xs, ys;
  rotation(const MRI_IMAGE *im, double a, double b, double phi, double s) {
    const double c0 = (float)std::cos(phi), n0 = (float)std::sin(phi);
    xs = 0.5 * im->nx * (1 - c0) - 0.5 * im->ny * n0 - c0 * a - n0 * b;
    ys = 0.5 * im->ny * (1 - c0) + 0.5 * im->nx * n0 + n0 * a - c0 * b;
    c = s > 0 ? c0 / s : c0;
    n = s > 0 ? n0 / s : n0;
  }
  std::string matrix() const {
    char buf[200];
    std::snprintf(buf, sizeof buf, "[[%.17g,%.17g],[%.17g,%.17g]]", c, -n, n, c);
    return buf;
  }
  std::string offset() const {
    char buf[100];
    std::snprintf(buf, sizeof buf, "(%.17g,%.17g)", ys, xs);
    return buf;
  }
};

TEST(ImageWarp2D, LinearRotationMatchesScipyEverywhere) {
  Im src = smooth(24, 20);
  Im out(mri_rotscale_linear(src.get(), 1.5f, -2.0f, 0.3f, 0.0f));
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(out->kind, MRI_float);
  ASSERT_EQ(out->nx, 24);
  const rotation rot(src.get(), 1.5, -2.0, 0.3, 0.0);
  // Neighbours outside the image count as 0 and are still interpolated:
  // scipy's grid-constant mode.
  auto want = scipy_affine(src.get(), rot.matrix(), rot.offset(), 24, 20, 1, "grid-constant");
  ASSERT_EQ(want.size(), (size_t)out->nvox);
  for (size_t k = 0; k < want.size(); ++k) ASSERT_NEAR(mri_float_ptr(out.get())[k], want[k], 2e-3) << k;
}

// The cubic Lagrange warp reproduces low-order polynomials, as does scipy's
// cubic spline away from the borders: compare pixels that sample the
// interior.
TEST(ImageWarp2D, CubicRotationAndResizeMatchScipyInside) {
  Im src = smooth(24, 20);
  struct {
    const char *what;
    MRI_IMAGE *out;
    std::string matrix, offset;
  } cases[] = {
      {"rotation", mri_rotscale_cubic(src.get(), 0.5f, 1.0f, -0.4f, 1.5f), "", ""},
      {"resize", mri_resize(src.get(), 48, 40), "[[0.5,0],[0,0.5]]", "(0,0)"},
  };
  const rotation rot(src.get(), 0.5, 1.0, -0.4, 1.5);
  cases[0].matrix = rot.matrix();
  cases[0].offset = rot.offset();
  for (auto &c : cases) {
    Im out(c.out);
    ASSERT_NE(out, nullptr) << c.what;
    EXPECT_EQ(out->nx, c.what[0] == 'r' && c.what[1] == 'o' ? 36 : 48);
    auto want = scipy_affine(src.get(), c.matrix, c.offset, out->nx, out->ny, 3, "nearest");
    ASSERT_EQ(want.size(), (size_t)out->nvox);
    int compared = 0;
    for (int j = 0; j < out->ny; ++j)
      for (int i = 0; i < out->nx; ++i) {
        double x, y;
        if (c.what[1] == 'o') {
          x = rot.c * i + rot.n * j + rot.xs;
          y = rot.c * j - rot.n * i + rot.ys;
        } else {
          x = 0.5 * i;
          y = 0.5 * j;
        }
        if (x < 5 || y < 5 || x > src->nx - 6 || y > src->ny - 6) continue;
        ASSERT_NEAR(mri_float_ptr(out.get())[i + j * out->nx], want[i + j * out->nx], 2e-3) << c.what << " " << i << "," << j;
        ++compared;
      }
    EXPECT_GT(compared, 50) << c.what;
  }
}

TEST(ImageWarp2D, IdentityShiftAndKinds) {
  // The identity reproduces integer pixels with both methods and all kinds.
  for (int kind : {MRI_byte, MRI_short, MRI_float, MRI_rgb, MRI_int}) {
    Im src = counting(5, 4, kind);
    for (int method : {1, 2}) {
      Im out(mri_warp(src.get(), 0, 0, method, identity));
      ASSERT_NE(out, nullptr);
      const int want_kind = (method == 1 || kind == MRI_int) ? MRI_float : kind;
      ASSERT_EQ(out->kind, want_kind) << kind << " " << method;
      if (want_kind == kind) {
        EXPECT_EQ(std::memcmp(mri_data_pointer(out.get()), mri_data_pointer(src.get()),
                              (size_t)src->nvox * src->pixel_size), 0) << kind << " " << method;
      }
    }
  }
  // Half a pixel right: the mean of each pixel and its right neighbour, the
  // right-most column half the last pixel.
  Im f = counting(4, 2, MRI_float);
  Im h(mri_warp_linear(f.get(), 0, 0, half_right));
  EXPECT_EQ(std::vector<float>(mri_float_ptr(h.get()), mri_float_ptr(h.get()) + 8),
            (std::vector<float>{1.5f, 2.5f, 3.5f, 2.0f, 5.5f, 6.5f, 7.5f, 4.0f}));
  // Shift by 3 with the cubic rotation: columns 0..2 are raised to the
  // input minimum by the limiting step.
  Im shifted(mri_rotscale_cubic(f.get(), 3.0f, 0.0f, 0.0f, 0.0f));
  const float *p = mri_float_ptr(shifted.get());
  EXPECT_EQ(p[0], 1.0f);
  EXPECT_EQ(p[2], 1.0f);
  EXPECT_FLOAT_EQ(p[3], 1.0f);
  EXPECT_FLOAT_EQ(p[7], 5.0f);
  Im same(mri_rotscale_cubic(f.get(), 0.0f, 0.0f, 0.0f, 0.0f));
  for (int k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(mri_float_ptr(same.get())[k], (float)(k + 1));
  // A missing width keeps the aspect ratio.
  Im a(mri_resize(f.get(), 0, 4)), b(mri_resize(f.get(), 8, 4));
  ASSERT_EQ(a->nx, 8);
  EXPECT_EQ(std::memcmp(mri_float_ptr(a.get()), mri_float_ptr(b.get()), sizeof(float) * 32), 0);
  // Null images give null.
  EXPECT_EQ(mri_warp_cubic(nullptr, 3, 3, identity), nullptr);
  EXPECT_EQ(mri_rotscale_linear(nullptr, 0, 0, 0, 0), nullptr);
}

TEST(ImageWarp2D, FatalArguments) {
  Im f = counting(4, 2, MRI_float);
  EXPECT_EXIT(mri_warp(f.get(), 0, 0, 3, identity), ::testing::ExitedWithCode(1),
              "FATAL ERROR:.* mri_warp: illegal wtype 3\nin file: mri_warp at line [0-9]+\n");
  EXPECT_EXIT(mri_resize(f.get(), 0, 0), ::testing::ExitedWithCode(1),
              "FATAL ERROR:.* mri_resize: nxnew,nynew = 0 0\nin file: mri_warp at line [0-9]+\n");
}

TEST(ImageWarp2D, NearestResizeAndSquarePixels) {
  Im src = counting(7, 5, MRI_short);
  src->dx = 1.5f;
  src->dy = 2.0f;
  mri_add_name("grid", src.get());
  Im out(mri_nearest_resize2D(src.get(), 10, 12));
  ASSERT_EQ(out->kind, MRI_short);
  const std::string body = R"(
a=np.fromfile(IN,dtype=np.int16).reshape(5,7)
fx=np.float32(7)/np.float32(10); fy=np.float32(5)/np.float32(12)
r=(np.arange(12,dtype=np.float32)*fy).astype(int); c=(np.arange(10,dtype=np.float32)*fx).astype(int)
a[np.ix_(r,c)].astype(np.int16).tofile(OUT)
)";
  auto want = oracle::as<int16_t>(oracle::run(body, mri_short_ptr(src.get()), 70));
  ASSERT_EQ(want.size(), 120u);
  EXPECT_EQ(std::memcmp(want.data(), mri_short_ptr(out.get()), 240), 0);
  EXPECT_FLOAT_EQ(out->dx, 1.5f * 0.7f);
  EXPECT_STREQ(out->name, "grid");
  EXPECT_EQ(mri_nearest_resize2D(src.get(), 0, 3), nullptr);
  EXPECT_EQ(mri_nearest_resize2D(nullptr, 3, 3), nullptr);

  // dx = 2, dy = 1: every column twice, spacings 1 and 1.
  src->dx = 2.0f;
  src->dy = 1.0f;
  Im sq(mri_square_pixels(src.get()));
  ASSERT_NE(sq, nullptr);
  ASSERT_EQ(sq->nx, 14);
  EXPECT_EQ(sq->ny, 5);
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 14; ++i)
      ASSERT_EQ(mri_short_ptr(sq.get())[i + 14 * j], mri_short_ptr(src.get())[i / 2 + 7 * j]);
  EXPECT_EQ(sq->dx, 1.0f);
  EXPECT_EQ(sq->dy, 1.0f);
  src->dy = 2.0f;
  EXPECT_EQ(mri_square_pixels(src.get()), nullptr);
  src->dy = 0.0f;
  EXPECT_EQ(mri_square_pixels(src.get()), nullptr);
}

}  // namespace
