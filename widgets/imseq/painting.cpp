/*
 * Turns an image into an rgb painting. ISQ_vg_paint tints the colours with smooth noise, derives a
 * flow field at right angles to the blurred brightness gradient, perturbs its direction, averages
 * pixels along it and sharpens the result. Blur widths and stroke lengths follow the square root
 * of the pixel count, within limits. The order of the random draws is part of the result: adding
 * or moving one changes the picture.
 */
#include "widgets/imseq/painting.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "dataset/volume/image_blur.h"
#include "image/mri_copy.h"
#include "image/mri_rgb.h"
#include "image/mri_to_float.h"
#include "runtime/environ.h"

namespace {

// One value for the whole process. While it is 0 the blur width stays at its floor and the
// direction noise is skipped.
float g_strength = 0.0f;

// A blurred float copy of the values (nx by ny).
std::vector<float> blurred(const std::vector<float> &v, int nx, int ny, float sigma) {
  MRI_IMAGE *im = mri_new(nx, ny, MRI_float);
  std::copy(v.begin(), v.end(), mri_float_ptr(im));
  MRI_IMAGE *b = mri_float_blur2D(sigma, im);
  std::vector<float> out(v.size());
  // The blur may return nothing or its own input, so the values are read from whichever image
  // exists and the input is freed only once.
  const float *src = mri_float_ptr(b != nullptr ? b : im);
  std::copy(src, src + v.size(), out.begin());
  if (b != im) mri_free(b);
  mri_free(im);
  return out;
}

float largest_abs(const std::vector<float> &v) {
  float m = 0;
  for (float x : v) m = std::max(m, std::fabs(x));
  return m;
}

// Rounds and then clamps, where a plain cast could wrap: 250 plus a shift of 27 gives 255.
uint8_t to_byte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

void ISQ_set_vg_strength(float f) { g_strength = f; }

MRI_IMAGE *ISQ_vg_paint(KDX_imseq *, MRI_IMAGE *im) {
  if (im == nullptr) return nullptr;
  MRI_IMAGE *q = im->kind == MRI_rgb ? mri_copy(im) : mri_to_rgb(im);
  if (q == nullptr) return nullptr;
  const int nx = q->nx, ny = q->ny;
  const size_t N = static_cast<size_t>(nx) * ny;
  const float f = g_strength;
  const float sq = std::sqrt(static_cast<float>(N));
  // A 256 by 256 image at strength 0.02 gives a width of 5.12; smaller products are held at 1.9.
  const float E = std::max(1.9f, f * sq);
  // A private generator seeded alike on every call, where drawing from the
  // process-wide one would repaint the image differently at every redraw.
  std::mt19937_64 rng(20260101u);
  std::uniform_real_distribution<double> uni(0.0, 1.0);
  uint8_t *Q = mri_rgb_bytes(q);

  if (!ORNU_noenv("ORNU_VG_RANCOLOR")) {
    std::vector<float> c[3];
    for (auto &v : c) v.resize(N);
    for (size_t i = 0; i < N; ++i) {
      c[0][i] = static_cast<float>(11 * uni(rng) - 5);
      c[1][i] = static_cast<float>(10 * uni(rng) - 5);
      c[2][i] = static_cast<float>(11 * uni(rng) - 5);
    }
    for (int k = 0; k < 3; ++k) {
      std::vector<float> b = blurred(c[k], nx, ny, 0.4f * E);
      const float A = largest_abs(b);
      if (A <= 0) continue;
      // Dividing by the largest magnitude limits the shift to 27 levels either way, however much
      // the blur flattened the noise.
      for (size_t i = 0; i < N; ++i) Q[3 * i + k] = to_byte(Q[3 * i + k] + 27.0 * b[i] / A);
    }
  }
  std::vector<float> B(N);
  {
    MRI_IMAGE *br = mri_to_float(q);
    std::copy(mri_float_ptr(br), mri_float_ptr(br) + N, B.begin());
    mri_free(br);
  }
  B = blurred(B, nx, ny, E);
  std::vector<float> gx(N, 0.0f), gy(N, 0.0f);
  for (int y = 1; y < ny - 1; ++y)
    for (int x = 1; x < nx - 1; ++x) {
      const size_t i = static_cast<size_t>(x) + static_cast<size_t>(y) * nx;
      gx[i] = B[i + 1] - B[i - 1];
      gy[i] = B[i + nx] - B[i - nx];
    }
  gx = blurred(gx, nx, ny, 0.5f * E);
  gy = blurred(gy, nx, ny, 0.5f * E);
  float G = 0;
  for (size_t i = 0; i < N; ++i) G = std::max(G, std::sqrt(gx[i] * gx[i] + gy[i] * gy[i]));
  // Without a gradient there is no direction to follow, and G could not serve as a divisor. Images
  // under 3 pixels wide or high end here too, as they have no inner pixels.
  if (!(G > 0)) {
    mri_free(q);
    return nullptr;
  }
  const float E2 = 1.3f * E;
  std::vector<float> vx(N), vy(N);
  for (size_t i = 0; i < N; ++i) {
    float a = gx[i] / G, b = gy[i] / G;
    const float p = std::sqrt(a * a + b * b);
    if (p > 0) {
      // Stroke length grows with the relative gradient p until it reaches E2 near p = 0.33; p =
      // 0.1 gives 0.38 * E2.
      const float s = std::min(1.0f, 2.69f * p + 0.111f) * E2 / p;
      a *= s;
      b *= s;
    }
    // Swapping the components and negating one turns the gradient by 90 degrees, so strokes run
    // along edges and not across them.
    vx[i] = b;
    vy[i] = -a;
    B[i] = static_cast<float>(30 * uni(rng) - 15);
  }
  B = blurred(B, nx, ny, 0.5f * E);
  const float M = largest_abs(B);
  if (M > 0 && f > 0.0111f) {
    for (size_t i = 0; i < N; ++i) {
      const double th = 0.38746310725854666 * B[i] / M;
      const double c = std::cos(th), s = std::sin(th);
      const double len = std::hypot(vx[i], vy[i]);
      // Noise turns longer vectors by up to 22.2 degrees. Shorter ones become a nearly horizontal
      // vector of length 2.2, so after this step none is zero and the random direction further
      // down is not needed.
      if (len >= 2) {
        const double nxv = vx[i] * c + vy[i] * s, nyv = vy[i] * c - vx[i] * s;
        vx[i] = static_cast<float>(nxv);
        vy[i] = static_cast<float>(nyv);
      } else {
        vx[i] = static_cast<float>(2.2 * c);
        vy[i] = static_cast<float>(2.2 * s);
      }
    }
  }
  const float rmin = std::max(2.0f, 0.004f * sq), rmax = std::max(6 * rmin, 0.024f * sq);
  // Averages are read from q and written to a copy, since working in place would smear pixels
  // already smeared.
  MRI_IMAGE *out = mri_copy(q);
  uint8_t *O = mri_rgb_bytes(out);
  for (int y = 0; y < ny; ++y)
    for (int x = 0; x < nx; ++x) {
      const size_t i = static_cast<size_t>(x) + static_cast<size_t>(y) * nx;
      float R = std::hypot(vx[i], vy[i]);
      float dx = 0, dy = 0;
      if (R > 0) {
        dx = vx[i] / R;
        dy = vy[i] / R;
      } else {
        const float wx = static_cast<float>((2 * uni(rng) - 1) * rmin),
                    wy = static_cast<float>((2 * uni(rng) - 1) * rmin);
        R = std::hypot(wx, wy);
        if (R > 0) {
          dx = wx / R;
          dy = wy / R;
        }
      }
      R = std::clamp(R, rmin, rmax);
      const int S = static_cast<int>(R + 0.499f);
      double sum[3] = {static_cast<double>(Q[3 * i]), static_cast<double>(Q[3 * i + 1]),
                       static_cast<double>(Q[3 * i + 2])};
      int count = 1;
      for (int m = 1; m <= S; ++m) {
        const int ox = static_cast<int>(m * dx + 0.499f), oy = static_cast<int>(m * dy + 0.499f);
        for (int sgn : {1, -1}) {
          const int xx = x + sgn * ox, yy = y + sgn * oy;
          // Positions off the image enter neither sum nor count, so borders do not darken.
          if (xx < 0 || yy < 0 || xx >= nx || yy >= ny) continue;
          const size_t j = static_cast<size_t>(xx) + static_cast<size_t>(yy) * nx;
          for (int k = 0; k < 3; ++k) sum[k] += Q[3 * j + k];
          ++count;
        }
      }
      if (count > 1)
        for (int k = 0; k < 3; ++k) O[3 * i + k] = to_byte(sum[k] / count);
    }
  mri_free(q);
  MRI_IMAGE *sharp = mri_sharpen_rgb(0.666f, out);
  if (sharp != nullptr && sharp != out) {
    mri_free(out);
    out = sharp;
  }
  return out;
}
