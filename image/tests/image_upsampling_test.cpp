// Enlarging images by integer factors: the line kernels, the byte and
// colour shortcuts and the kind-by-kind results, against numpy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "image/mri_complex.h"
#include "image/mri_dup2D.h"
#include "image/mri_dup2D_rgb.h"
#include "image/tests/oracle.h"

namespace {

struct ImFree {
  void operator()(MRI_IMAGE *im) const { mri_free(im); }
};
using Im = std::unique_ptr<MRI_IMAGE, ImFree>;

// A float image of smooth, non-polynomial values.
Im wavy_float(int nx, int ny) {
  MRI_IMAGE *im = mri_new(nx, ny, MRI_float);
  float *p = mri_float_ptr(im);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) p[i + j * nx] = (float)(50.0 * std::sin(0.7 * i) + 30.0 * std::cos(0.45 * j) + i);
  return Im(im);
}

Im random_rgb(int nx, int ny, unsigned seed) {
  MRI_IMAGE *im = mri_new(nx, ny, MRI_rgb);
  uint8_t *p = mri_rgb_bytes(im);
  srand(seed);
  for (int k = 0; k < 3 * nx * ny; ++k) p[k] = (uint8_t)(rand() & 255);
  return Im(im);
}

std::vector<float> floats(MRI_IMAGE *im) {
  const float *p = mri_float_ptr(im);
  return std::vector<float>(p, p + im->nvox);
}

// numpy's header of every oracle: the image in IN, its shape, the factor.
std::string with_shape(int nx, int ny, int U, const std::string &body) {
  return "nx,ny,U=" + std::to_string(nx) + "," + std::to_string(ny) + "," + std::to_string(U) + "\n" + body;
}

// Separable enlargement by np.interp (the linear kernel), clipped to the
// input's range.
const char *linear_oracle = R"(
a=np.fromfile(IN,dtype=np.float32).astype(np.float64).reshape(ny,nx)
def up(v,n):
    return np.interp(np.arange(n*U)/U, np.arange(n), v)
r=np.array([up(row,nx) for row in a])
c=np.array([up(col,ny) for col in r.T]).T
np.clip(c,a.min(),a.max()).astype(np.float32).tofile(OUT)
)";

// Separable enlargement by the 8-point Lagrange polynomial through the
// samples at offsets -3..+4 (ends clamped), clipped to the input's range.
const char *lagrange_oracle = R"(
a=np.fromfile(IN,dtype=np.float32).astype(np.float64).reshape(ny,nx)
nodes=np.arange(-3,5)
def w(x):
    return np.array([np.prod([(x-m)/(t-m) for m in nodes if m!=t]) for t in nodes])
def up(v,n):
    out=np.zeros(n*U)
    for k in range(n):
        idx=np.clip(k+nodes,0,n-1)
        for i in range(U):
            out[k*U+i]=np.dot(w(i/U),v[idx])
    return out
r=np.array([up(row,nx) for row in a])
c=np.array([up(col,ny) for col in r.T]).T
np.clip(c,a.min(),a.max()).astype(np.float32).tofile(OUT)
)";

void expect_near_all(const std::vector<float> &got, const std::vector<float> &want, float tol) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < got.size(); ++k) ASSERT_NEAR(got[k], want[k], tol) << "at " << k;
}

TEST(ImageUpsampling, LineKernelsFollowTheirDefinitions) {
  const float in[2] = {0.0f, 10.0f};
  float out[8];
  dup_line_linear(2, 2, in, out);
  EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{0, 5, 10, 10}));
  dup_line_linear(4, 2, in, out);
  EXPECT_EQ(std::vector<float>(out, out + 8), (std::vector<float>{0, 2.5f, 5, 7.5f, 10, 10, 10, 10}));

  const float line[9] = {3, -1, 4, 1, -5, 9, 2, -6, 5};
  float big[9 * 5];
  dup_line_lagrange8(5, 9, line, big);
  for (int k = 0; k < 9; ++k) EXPECT_FLOAT_EQ(big[k * 5], line[k]);  // phase 0 is the sample
  const float flat[4] = {7, 7, 7, 7};
  dup_line_lagrange8(3, 4, flat, big);
  for (int k = 0; k < 12; ++k) EXPECT_NEAR(big[k], 7.0f, 1e-5f);

  // Nothing written for short lines, bad factors or null pointers.
  float guard[4] = {-1, -1, -1, -1};
  dup_line_linear(2, 1, in, guard);
  dup_line_lagrange8(0, 2, in, guard);
  dup_line_lagrange8(2, 2, nullptr, guard);
  EXPECT_EQ(guard[0], -1.0f);

  struct {
    void (*kern)(int, const uint8_t *, uint8_t *);
    std::vector<int> want;
  } bytes[] = {{dup_bytes_by2, {10, 15, 20, 20}},
               {dup_bytes_by3, {10, 13, 16, 20, 20, 20}},
               {dup_bytes_by4, {10, 12, 15, 17, 20, 20, 20, 20}}};
  const uint8_t bin[2] = {10, 20};
  for (const auto &c : bytes) {
    uint8_t bout[8];
    c.kern(2, bin, bout);
    EXPECT_EQ(std::vector<int>(bout, bout + c.want.size()), c.want);
  }
}

TEST(ImageUpsampling, FloatImagesMatchNumpy) {
  Im src = wavy_float(11, 9);
  mri_dup2D_mode(1);
  Im lin(mri_dup2D(3, src.get()));
  mri_dup2D_mode(7);
  Im lag(mri_dup2D(5, src.get()));
  ASSERT_NE(lin, nullptr);
  ASSERT_NE(lag, nullptr);
  EXPECT_EQ(lin->nx, 33);
  EXPECT_EQ(lag->ny, 45);
  const size_t nb = sizeof(float) * 99;
  auto want_lin = oracle::as<float>(oracle::run(with_shape(11, 9, 3, linear_oracle), mri_float_ptr(src.get()), nb));
  auto want_lag = oracle::as<float>(oracle::run(with_shape(11, 9, 5, lagrange_oracle), mri_float_ptr(src.get()), nb));
  expect_near_all(floats(lin.get()), want_lin, 1e-3f);
  expect_near_all(floats(lag.get()), want_lag, 2e-3f);
}

TEST(ImageUpsampling, KindsLimitsAndShortcuts) {
  // Bytes by 2 and 4 take the linear shortcut even with the 8-point kernel
  // selected: the floor of the linear interpolation.
  MRI_IMAGE *b = mri_new(6, 5, MRI_byte);
  for (int k = 0; k < 30; ++k) mri_byte_ptr(b)[k] = (uint8_t)((k * 37) % 251);
  Im bim(b);
  for (int U : {2, 4}) {
    Im out(mri_dup2D(U, bim.get()));
    ASSERT_EQ(out->kind, MRI_byte);
    // Each pass truncates, so the oracle floors after each pass.
    const std::string body = R"(
a=np.fromfile(IN,dtype=np.uint8).astype(np.float64).reshape(ny,nx)
def up(v,n):
    return np.floor(np.interp(np.arange(n*U)/U, np.arange(n), v))
r=np.array([up(row,nx) for row in a])
np.array([up(col,ny) for col in r.T]).T.astype(np.uint8).tofile(OUT)
)";
    auto want = oracle::as<uint8_t>(oracle::run(with_shape(6, 5, U, body), mri_byte_ptr(bim.get()), 30));
    ASSERT_EQ(want.size(), (size_t)out->nvox);
    EXPECT_EQ(std::memcmp(want.data(), mri_byte_ptr(out.get()), want.size()), 0) << U;
  }
  // By 5 the 8-point kernel overshoots; results stay in the image's range.
  Im b5(mri_dup2D(5, bim.get()));
  const uint8_t *p5 = mri_byte_ptr(b5.get());
  for (int k = 0; k < b5->nvox; ++k) ASSERT_LE(p5[k], 248);  // the source maximum

  // Short: limited to [min, max] and truncated toward zero.
  MRI_IMAGE *s = mri_new(8, 1, MRI_short);
  const int16_t sv[8] = {-3, -3, -3, 3, 3, 3, 3, 3};
  std::memcpy(mri_short_ptr(s), sv, sizeof sv);
  Im sim(s);
  Im sup(mri_dup2D(4, sim.get()));
  ASSERT_EQ(sup->kind, MRI_short);
  bool interior = false;
  for (int k = 0; k < sup->nvox; ++k) {
    const int v = mri_short_ptr(sup.get())[k];
    ASSERT_GE(v, -3);
    ASSERT_LE(v, 3);
    if (v > -3 && v < 3) interior = true;
  }
  EXPECT_TRUE(interior);

  // Int and double give float; factor 1 copies; factor 0 and null give null.
  Im iim(mri_new(4, 4, MRI_int));
  Im iup(mri_dup2D(2, iim.get()));
  EXPECT_EQ(iup->kind, MRI_float);
  Im copy(mri_dup2D(1, sim.get()));
  EXPECT_EQ(copy->kind, MRI_short);
  EXPECT_EQ(std::memcmp(mri_short_ptr(copy.get()), sv, sizeof sv), 0);
  EXPECT_EQ(mri_dup2D(0, sim.get()), nullptr);
  EXPECT_EQ(mri_dup2D(2, nullptr), nullptr);
  // Without a pixel array: factor 1 still copies (a copy without pixels),
  // a real enlargement gives null.
  Im bare(mri_new_vol_empty(4, 4, 1, MRI_short));
  Im bare1(mri_dup2D(1, bare.get()));
  ASSERT_NE(bare1, nullptr);
  EXPECT_EQ(bare1->kind, MRI_short);
  EXPECT_EQ(bare1->nx, 4);
  EXPECT_EQ(mri_data_pointer(bare1.get()), nullptr);
  EXPECT_EQ(mri_dup2D(2, bare.get()), nullptr);

  // A one-pixel-wide float image repeats its single column.
  MRI_IMAGE *col = mri_new(1, 3, MRI_float);
  mri_float_ptr(col)[0] = 1; mri_float_ptr(col)[1] = 2; mri_float_ptr(col)[2] = 3;
  Im cim(col);
  Im cup(mri_dup2D(2, cim.get()));
  ASSERT_EQ(cup->nvox, 12);
  for (int j = 0; j < 6; ++j) EXPECT_EQ(mri_float_ptr(cup.get())[2 * j], mri_float_ptr(cup.get())[2 * j + 1]);
  EXPECT_EQ(mri_float_ptr(cup.get())[0], 1.0f);
  EXPECT_EQ(mri_float_ptr(cup.get())[4], 2.0f);
}

TEST(ImageUpsampling, ComplexAndAuxiliaryData) {
  Im re = wavy_float(7, 6), ip = wavy_float(7, 6);
  for (int k = 0; k < 42; ++k) mri_float_ptr(ip.get())[k] *= -2.0f;
  Im z(mri_pair_to_complex(re.get(), ip.get()));
  z->dx = 2.5f;
  z->yo = -4.0f;
  mri_add_name("zed", z.get());
  z->comments = strdup("a note");
  Im zu(mri_dup2D(3, z.get()));
  Im ru(mri_dup2D(3, re.get())), iu(mri_dup2D(3, ip.get()));
  ASSERT_EQ(zu->kind, MRI_complex);
  for (int k = 0; k < zu->nvox; ++k) {
    ASSERT_EQ(mri_complex_ptr(zu.get())[k].r, mri_float_ptr(ru.get())[k]);
    ASSERT_EQ(mri_complex_ptr(zu.get())[k].i, mri_float_ptr(iu.get())[k]);
  }
  EXPECT_EQ(zu->dx, 2.5f);  // spacings are not divided
  EXPECT_EQ(zu->yo, -4.0f);
  EXPECT_STREQ(zu->name, "zed");
  ASSERT_NE(zu->comments, nullptr);
  EXPECT_STREQ(zu->comments, "a note");
  EXPECT_NE(zu->comments, z->comments);
}

// Bilinear colour enlargement by 2 and 4 equals the floor of numpy's
// bilinear interpolation at the block offsets (2m+1)/(2U) - 1/2, with the
// positions of the outermost rows and columns held at the outermost
// computed ones.
TEST(ImageUpsampling, ColourFactorsTwoAndFourMatchNumpy) {
  Im src = random_rgb(7, 5, 11);
  for (int U : {2, 4}) {
    Im out(U == 2 ? mri_dup2D_rgb2(src.get()) : mri_dup2D_rgb4(src.get()));
    ASSERT_NE(out, nullptr);
    const std::string body = R"(
a=np.fromfile(IN,dtype=np.uint8).astype(np.float64).reshape(ny,nx,3)
def pos(n):
    p=(np.arange(n*U)+0.5)/U-0.5
    return np.clip(p,0.5/U,n-1-0.5/U)
px,py=pos(nx),pos(ny)
out=np.zeros((ny*U,nx*U,3))
for r,y in enumerate(py):
    j=min(int(np.floor(y)),ny-2); fy=y-j
    for c,x in enumerate(px):
        i=min(int(np.floor(x)),nx-2); fx=x-i
        out[r,c]=np.floor((1-fy)*((1-fx)*a[j,i]+fx*a[j,i+1])+fy*((1-fx)*a[j+1,i]+fx*a[j+1,i+1])+1e-9)
out.astype(np.uint8).tofile(OUT)
)";
    auto want = oracle::as<uint8_t>(oracle::run(with_shape(7, 5, U, body), mri_rgb_bytes(src.get()), 105));
    ASSERT_EQ(want.size(), (size_t)out->nvox * 3);
    const uint8_t *got = mri_rgb_bytes(out.get());
    for (size_t k = 0; k < want.size(); ++k) ASSERT_EQ(got[k], want[k]) << "U=" << U << " at " << k;
  }
}

TEST(ImageUpsampling, ColourEdgeCases) {
  // Factor 2 on the 2 by 2 example, red channel.
  MRI_IMAGE *sq = mri_new(2, 2, MRI_rgb);
  const uint8_t reds[4] = {0, 16, 32, 48};
  for (int k = 0; k < 4; ++k) mri_rgb_ptr(sq)[k] = rgbyte{reds[k], 0, 0};
  Im sim(sq);
  Im two(mri_dup2D_rgb2(sim.get()));
  const int want2[16] = {12, 12, 20, 20, 12, 12, 20, 20, 28, 28, 36, 36, 28, 28, 36, 36};
  for (int k = 0; k < 16; ++k) EXPECT_EQ(mri_rgb_ptr(two.get())[k].r, want2[k]) << k;

  // Factor 3 reproduces the inputs of the first ny-1 rows at (3j+1, 3i+1),
  // and the last row group ends on the two-thirds blend.
  Im src = random_rgb(5, 4, 3);
  Im three(mri_dup2D_rgb3(src.get()));
  const rgbyte *in = mri_rgb_ptr(src.get()), *o = mri_rgb_ptr(three.get());
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 5; ++i) EXPECT_EQ(o[(3 * j + 1) * 15 + 3 * i + 1].g, in[j * 5 + i].g);
  const int blend = (85 * in[3 * 5 + 3].b + 171 * in[3 * 5 + 4].b) >> 8;
  EXPECT_EQ(o[11 * 15 + 14].b, blend);
  EXPECT_EQ(o[10 * 15 + 13].b, blend);

  // Uniform and grey images stay so, borders included.
  MRI_IMAGE *grey = mri_new(4, 3, MRI_rgb);
  for (int k = 0; k < 12; ++k) mri_rgb_ptr(grey)[k] = rgbyte{(uint8_t)(k * 20), (uint8_t)(k * 20), (uint8_t)(k * 20)};
  Im gim(grey);
  for (auto f : {mri_dup2D_rgb2, mri_dup2D_rgb3, mri_dup2D_rgb4}) {
    Im g(f(gim.get()));
    for (int k = 0; k < g->nvox; ++k) {
      const rgbyte v = mri_rgb_ptr(g.get())[k];
      ASSERT_TRUE(v.r == v.g && v.g == v.b);
    }
  }
  MRI_IMAGE *flat = mri_new(3, 3, MRI_rgb);
  for (int k = 0; k < 9; ++k) mri_rgb_ptr(flat)[k] = rgbyte{200, 100, 50};
  Im fim(flat);
  Im f4(mri_dup2D_rgb4(fim.get()));
  for (int k = 0; k < f4->nvox; ++k) ASSERT_EQ(mri_rgb_ptr(f4.get())[k].g, 100) << k;

  // Pixel repetition by 3.
  Im nn(mri_dup2D_rgb_NN(sim.get(), 3));
  ASSERT_EQ(nn->nx, 6);
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c) ASSERT_EQ(mri_rgb_ptr(nn.get())[r * 6 + c].r, reds[(r / 3) * 2 + c / 3]);

  // Other kinds, null images and one-pixel-wide images give null.
  Im fl(mri_new(3, 3, MRI_float));
  Im thin = random_rgb(1, 4, 5);
  for (auto f : {mri_dup2D_rgb2, mri_dup2D_rgb3, mri_dup2D_rgb4}) {
    EXPECT_EQ(f(fl.get()), nullptr);
    EXPECT_EQ(f(nullptr), nullptr);
    EXPECT_EQ(f(thin.get()), nullptr);
  }
  EXPECT_EQ(mri_dup2D_rgb_NN(fl.get(), 2), nullptr);
  // A one-pixel-tall image: factor 3 takes it whole through the last-row
  // group (all three rows alike); factors 2 and 4 refuse it.
  Im flat_row = random_rgb(4, 1, 6);
  EXPECT_EQ(mri_dup2D_rgb2(flat_row.get()), nullptr);
  EXPECT_EQ(mri_dup2D_rgb4(flat_row.get()), nullptr);
  Im row3(mri_dup2D_rgb3(flat_row.get()));
  ASSERT_NE(row3, nullptr);
  ASSERT_EQ(row3->nx, 12);
  ASSERT_EQ(row3->ny, 3);
  const rgbyte *ri = mri_rgb_ptr(flat_row.get()), *ro = mri_rgb_ptr(row3.get());
  int want_row[12];
  for (int i = 0; i < 3; ++i) {
    want_row[3 * i + 1] = ri[i].r;
    want_row[3 * i + 2] = (171 * ri[i].r + 85 * ri[i + 1].r) >> 8;
    want_row[3 * i + 3] = (85 * ri[i].r + 171 * ri[i + 1].r) >> 8;
  }
  want_row[0] = want_row[1];
  want_row[10] = want_row[11] = want_row[9];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 12; ++c) EXPECT_EQ(ro[r * 12 + c].r, want_row[c]) << r << "," << c;
  // mri_dup2D then enlarges the thin image channel by channel.
  Im thin3(mri_dup2D(3, thin.get()));
  ASSERT_NE(thin3, nullptr);
  EXPECT_EQ(mri_rgb_ptr(thin3.get())[3 * 3 * 3 + 2].r, mri_rgb_ptr(thin.get())[3].r);
}

TEST(ImageUpsampling, NearestZoomVariableAndModeMinusSeven) {
  Im src = random_rgb(4, 3, 9);
  setenv("ORNU_IMAGE_ZOOM_NN", "YES", 1);
  mri_dup2D_mode(1);
  Im nn(mri_dup2D(3, src.get()));
  Im want(mri_dup2D_rgb_NN(src.get(), 3));
  ASSERT_EQ(std::memcmp(mri_rgb_bytes(nn.get()), mri_rgb_bytes(want.get()), 3 * 36 * 3), 0);
  // The linear mode was replaced by the 8-point kernel: a float line now
  // overshoots between samples.
  MRI_IMAGE *step = mri_new(8, 1, MRI_float);
  for (int i = 4; i < 8; ++i) mri_float_ptr(step)[i] = 1.0f;
  Im sim(step);
  mri_dup2D_mode(-7);  // the variable is no longer consulted
  Im up(mri_dup2D(4, sim.get()));
  EXPECT_NE(mri_float_ptr(up.get())[13], 0.25f);  // not the linear value
  Im rgb(mri_dup2D(2, src.get()));  // channel by channel, not by mri_dup2D_rgb2
  Im fixed(mri_dup2D_rgb2(src.get()));
  EXPECT_NE(std::memcmp(mri_rgb_bytes(rgb.get()), mri_rgb_bytes(fixed.get()), 3 * 48), 0);
  EXPECT_EQ(mri_rgb_ptr(rgb.get())[0].r, mri_rgb_ptr(src.get())[0].r);
  unsetenv("ORNU_IMAGE_ZOOM_NN");
  mri_dup2D_mode(7);
}

}  // namespace
