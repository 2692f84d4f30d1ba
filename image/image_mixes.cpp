/*
 * Combines two images of equal size and kind into a new one. The checkerboard and the wiper only
 * choose, pixel by pixel, which input to copy, so they share select_pixels and work on raw bytes.
 * The blend does arithmetic and therefore needs a branch for each kind it supports.
 */
#include "image/image_mixes.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "image/mri_copy.h"
#include "runtime/trace.h"

namespace {

// This test comes first in each public function: the loops below index both images with a's
// dimensions and pixel size.
bool compatible(const MRI_IMAGE *a, const MRI_IMAGE *b) {
  return a != nullptr && b != nullptr && a->nx == b->nx && a->ny == b->ny && a->kind == b->kind;
}

// The result pixel by pixel from a where take_b is false, else from b.
template <typename F>
MRI_IMAGE *select_pixels(MRI_IMAGE *a, MRI_IMAGE *b, F take_b) {
  // Pixels move as blocks of pixel_size bytes, so no kind needs its own code. The auxiliary data
  // of the result comes from a, even where most pixels come from b.
  const auto *pa = static_cast<const unsigned char *>(mri_data_pointer(a));
  const auto *pb = static_cast<const unsigned char *>(mri_data_pointer(b));
  if (pa == nullptr || pb == nullptr) return nullptr;
  MRI_IMAGE *out = mri_new(a->nx, a->ny, a->kind);
  if (out == nullptr) return nullptr;
  auto *po = static_cast<unsigned char *>(mri_data_pointer(out));
  const size_t ps = (size_t)a->pixel_size;
  for (int j = 0; j < a->ny; ++j)
    for (int i = 0; i < a->nx; ++i) {
      const size_t k = (size_t)i + (size_t)j * a->nx;
      std::memcpy(po + k * ps, (take_b(i, j) ? pb : pa) + k * ps, ps);
    }
  mri_copy_aux(out, a);
  return out;
}

// Adding 0.49 before truncation rounds to nearest, with exact halves going down: w = 0.5 on 100
// and 101 gives 100.99, stored as 100.
unsigned char blend_byte(float w, unsigned char x, unsigned char y) {
  return (unsigned char)((1.0f - w) * x + w * y + 0.49f);
}

}  // namespace

MRI_IMAGE *mri_check_2D(int bsize, MRI_IMAGE *a, MRI_IMAGE *b) {
  ENTRY("mri_check_2D");
  if (!compatible(a, b)) RETURN(nullptr);
  // The default block grows with the image: 64 x 64 gives sqrt(64) = 8 pixels. The next line keeps
  // the size at 1 or more, since it is used as a divisor.
  if (bsize <= 0) bsize = (int)std::sqrt(0.5 * (a->nx + a->ny));
  if (bsize < 1) bsize = 1;
  RETURN(select_pixels(a, b, [bsize](int i, int j) { return ((i / bsize) % 2) != ((j / bsize) % 2); }));
}

MRI_IMAGE *mri_wiper_2D(int code, MRI_IMAGE *a, MRI_IMAGE *b, float frac) {
  ENTRY("mri_wiper_2D");
  if (!compatible(a, b)) RETURN(nullptr);
  // Here a larger frac means more of a, the opposite of w in mri_mix_2D.
  if (frac <= 0.0f) RETURN(mri_copy(b));
  if (frac >= 1.0f) RETURN(mri_copy(a));
  const int nx = a->nx, ny = a->ny;
  if (code == 2) {
    const int cut = (int)std::nearbyint((float)ny * frac);
    RETURN(select_pixels(a, b, [cut](int, int j) { return j >= cut; }));
  }
  if (code == 3) {
    // The sum is the squared distance from the centre, scaled to 1 where the ellipse touches the
    // middle of the border pixels. Comparing it with frac itself makes the area of a grow in
    // proportion: frac = 0.25 gives half-length axes, a quarter of the full ellipse.
    const float xc = (nx - 1) * 0.5f, yc = (ny - 1) * 0.5f;
    const float ix = 1.0f / (xc * xc), iy = 1.0f / (yc * yc);
    RETURN(select_pixels(a, b, [=](int i, int j) {
      const float dx = i - xc, dy = j - yc;
      return dx * dx * ix + dy * dy * iy >= frac;
    }));
  }
  const int cut = (int)std::nearbyint((float)nx * frac);
  RETURN(select_pixels(a, b, [cut](int i, int) { return i >= cut; }));
}

MRI_IMAGE *mri_mix_2D(float w, MRI_IMAGE *a, MRI_IMAGE *b) {
  ENTRY("mri_mix_2D");
  if (!compatible(a, b) || mri_data_pointer(a) == nullptr || mri_data_pointer(b) == nullptr) RETURN(nullptr);
  // The end weights are handled before the switch, so they work for kinds that cannot be blended;
  // in between, such kinds leave out null.
  if (w <= 0.0f) RETURN(mri_copy(a));
  if (w >= 1.0f) RETURN(mri_copy(b));
  const size_t n = (size_t)a->nx * a->ny;
  const float v = 1.0f - w;
  MRI_IMAGE *out = nullptr;
  switch (a->kind) {
    case MRI_byte: {
      out = mri_new(a->nx, a->ny, MRI_byte);
      const uint8_t *x = mri_byte_ptr(a), *y = mri_byte_ptr(b);
      uint8_t *o = mri_byte_ptr(out);
      for (size_t k = 0; k < n; ++k) o[k] = blend_byte(w, x[k], y[k]);
      break;
    }
    case MRI_short: {
      out = mri_new(a->nx, a->ny, MRI_short);
      const int16_t *x = mri_short_ptr(a), *y = mri_short_ptr(b);
      int16_t *o = mri_short_ptr(out);
      for (size_t k = 0; k < n; ++k) o[k] = (int16_t)(v * x[k] + w * y[k] + 0.49f);
      break;
    }
    case MRI_rgb: {
      out = mri_new(a->nx, a->ny, MRI_rgb);
      const rgbyte *x = mri_rgb_ptr(a), *y = mri_rgb_ptr(b);
      rgbyte *o = mri_rgb_ptr(out);
      for (size_t k = 0; k < n; ++k) {
        o[k].r = blend_byte(w, x[k].r, y[k].r);
        o[k].g = blend_byte(w, x[k].g, y[k].g);
        o[k].b = blend_byte(w, x[k].b, y[k].b);
      }
      break;
    }
    case MRI_float: {
      out = mri_new(a->nx, a->ny, MRI_float);
      const float *x = mri_float_ptr(a), *y = mri_float_ptr(b);
      float *o = mri_float_ptr(out);
      for (size_t k = 0; k < n; ++k) o[k] = v * x[k] + w * y[k];
      break;
    }
    case MRI_complex: {
      out = mri_new(a->nx, a->ny, MRI_complex);
      const complex *x = mri_complex_ptr(a), *y = mri_complex_ptr(b);
      complex *o = mri_complex_ptr(out);
      for (size_t k = 0; k < n; ++k) {
        o[k].r = v * x[k].r + w * y[k].r;
        o[k].i = v * x[k].i + w * y[k].i;
      }
      break;
    }
    default:
      break;
  }
  RETURN(out);
}
