/*
 * Enlarges rgb images directly in bytes, without a detour through float. Pixel repetition writes
 * its output in storage order. The interpolating routines visit each 2 by 2 group of input pixels
 * (a and b on one row, c and d below them), fill the block of output pixels that belongs to it
 * with weighted sums, and then copy computed pixels outwards to the edges. In that last step the
 * side columns come before the whole-row copies, or the corners would be left unset.
 */
#include "image/mri_dup2D_rgb.h"

#include <cstring>

#include "runtime/trace.h"

namespace {

// The source pixels when the image is an rgb image at least min_size pixels
// wide and tall, else null.  The interpolating routines refuse an image
// without a pixel pair where they would compute no pixel (their result would
// be the zero fill): mri_dup2D then enlarges it channel by channel.
const rgbyte *rgb_source(MRI_IMAGE *im, int min_size) {
  if (im == nullptr || im->kind != MRI_rgb) return nullptr;
  if (im->nx < min_size || im->ny < min_size) return nullptr;
  return mri_rgb_ptr(im);
}

// Weighted sum of four pixels, channel by channel, shifted right.
inline rgbyte mix4(const rgbyte &a, int wa, const rgbyte &b, int wb, const rgbyte &c, int wc,
                   const rgbyte &d, int wd, int shift) {
  // The weights must add up to 1 << shift: equal pixels then come out unchanged, and the shifted
  // sum never exceeds 255. The shift rounds down.
  rgbyte o;
  o.r = (uint8_t)((wa * a.r + wb * b.r + wc * c.r + wd * d.r) >> shift);
  o.g = (uint8_t)((wa * a.g + wb * b.g + wc * c.g + wd * d.g) >> shift);
  o.b = (uint8_t)((wa * a.b + wb * b.b + wc * c.b + wd * d.b) >> shift);
  return o;
}

// The two spare slots repeat a with weight 0, so wa + wb alone must equal 1 << shift.
inline rgbyte mix2(const rgbyte &a, int wa, const rgbyte &b, int wb, int shift) {
  return mix4(a, wa, b, wb, a, 0, a, 0, shift);
}

// Row-major access to an rgb pixel array of width nx.
struct rgb_plane {
  // Points into the pixels of an image, which keeps ownership; nothing is freed here.
  rgbyte *p;
  int nx;
  // Indices are not checked, and the reference is writable even through a const plane.
  rgbyte &at(int row, int col) const { return p[(size_t)row * nx + col]; }
  void copy_row(int to, int from) const {
    std::memcpy(&at(to, 0), &at(from, 0), sizeof(rgbyte) * (size_t)nx);
  }
};

}  // namespace

MRI_IMAGE *mri_dup2D_rgb_NN(MRI_IMAGE *im, int U) {
  ENTRY("mri_dup2D_rgb_NN");
  const rgbyte *in = rgb_source(im, 1);
  if (in == nullptr || U < 1) RETURN(nullptr);
  // Multiplied in 64 bits, so that the size does not wrap around in int before the comparison.
  if ((int64_t)im->nx * U * (int64_t)im->ny * U > MRI_MAX_NVOX) RETURN(nullptr);
  const int nx = im->nx, ny = im->ny;
  MRI_IMAGE *out = mri_new(nx * U, ny * U, MRI_rgb);
  rgbyte *op = mri_rgb_ptr(out);
  // op never jumps: each input row is written U times, each of its pixels U times in a row. With U
  // = 2 the row p q becomes p p q q, twice.
  for (int j = 0; j < ny; ++j)
    for (int rep = 0; rep < U; ++rep)
      for (int i = 0; i < nx; ++i)
        for (int k = 0; k < U; ++k) *op++ = in[(size_t)j * nx + i];
  mri_copy_aux(out, im);
  RETURN(out);
}

MRI_IMAGE *mri_dup2D_rgb2(MRI_IMAGE *im) {
  ENTRY("mri_dup2D_rgb2");
  const rgbyte *in = rgb_source(im, 2);
  if (in == nullptr) RETURN(nullptr);
  const int nx = im->nx, ny = im->ny, nxo = 2 * nx, nyo = 2 * ny;
  MRI_IMAGE *out = mri_new(nxo, nyo, MRI_rgb);
  const rgb_plane o{mri_rgb_ptr(out), nxo};
  for (int j = 0; j < ny - 1; ++j) {
    for (int i = 0; i < nx - 1; ++i) {
      const rgbyte &a = in[(size_t)j * nx + i], &b = in[(size_t)j * nx + i + 1];
      const rgbyte &c = in[(size_t)(j + 1) * nx + i], &d = in[(size_t)(j + 1) * nx + i + 1];
      // Each output stands a quarter of the way from its nearest pixel in both directions, hence
      // 3/4 * 3/4 = 9/16 for that one, 3/16 for two and 1/16 for the farthest. With a = 160 and
      // the others 0 the first output is 1440 >> 4 = 90.
      o.at(2 * j + 1, 2 * i + 1) = mix4(a, 9, b, 3, c, 3, d, 1, 4);
      o.at(2 * j + 1, 2 * i + 2) = mix4(a, 3, b, 9, c, 1, d, 3, 4);
      o.at(2 * j + 2, 2 * i + 1) = mix4(a, 3, b, 1, c, 9, d, 3, 4);
      o.at(2 * j + 2, 2 * i + 2) = mix4(a, 1, b, 3, c, 3, d, 9, 4);
    }
    // The blocks cover columns 1 to nxo-2 only; the two outer columns are copies.
    for (int r = 2 * j + 1; r <= 2 * j + 2; ++r) {
      o.at(r, 0) = o.at(r, 1);
      o.at(r, nxo - 1) = o.at(r, nxo - 2);
    }
  }
  o.copy_row(0, 1);
  o.copy_row(nyo - 1, nyo - 2);
  mri_copy_aux(out, im);
  RETURN(out);
}

MRI_IMAGE *mri_dup2D_rgb3(MRI_IMAGE *im) {
  ENTRY("mri_dup2D_rgb3");
  // One pixel tall is handled in full by the last-row group; one pixel wide
  // would leave the last two output rows uncomputed.
  const rgbyte *in = rgb_source(im, 1);
  if (in == nullptr || im->nx < 2) RETURN(nullptr);
  const int nx = im->nx, ny = im->ny, nxo = 3 * nx, nyo = 3 * ny;
  MRI_IMAGE *out = mri_new(nxo, nyo, MRI_rgb);
  const rgb_plane o{mri_rgb_ptr(out), nxo};
  auto px = [&](int j, int i) -> const rgbyte & { return in[(size_t)j * nx + i]; };
  for (int j = 0; j < ny - 1; ++j) {
    const int r = 3 * j + 1;
    for (int i = 0; i < nx - 1; ++i) {
      const rgbyte &a = px(j, i), &b = px(j, i + 1), &c = px(j + 1, i), &d = px(j + 1, i + 1);
      const int col = 3 * i + 1;
      // Pixel a lands unchanged in the middle of its own 3 by 3 output block; the other outputs
      // lie one or two thirds of the way to the neighbours.
      o.at(r, col) = a;
      o.at(r, col + 1) = mix2(a, 171, b, 85, 8);
      o.at(r, col + 2) = mix2(a, 85, b, 171, 8);
      o.at(r + 1, col) = mix2(a, 171, c, 85, 8);
      // Products of the one-way weights, rescaled to 256: 171*171/256 is about 114, 171*85/256
      // about 57 and 85*85/256 about 28; 114 + 57 + 57 + 28 = 256.
      o.at(r + 1, col + 1) = mix4(a, 114, b, 57, c, 57, d, 28, 8);
      o.at(r + 1, col + 2) = mix4(a, 57, b, 114, c, 28, d, 57, 8);
      o.at(r + 2, col) = mix2(a, 85, c, 171, 8);
      o.at(r + 2, col + 1) = mix4(a, 57, b, 28, c, 114, d, 57, 8);
      o.at(r + 2, col + 2) = mix4(a, 28, b, 57, c, 57, d, 114, 8);
    }
    // The last input column has no right neighbour, so it is interpolated downwards only.
    const rgbyte &e = px(j, nx - 1), &g = px(j + 1, nx - 1);
    o.at(r, nxo - 2) = e;
    o.at(r + 1, nxo - 2) = mix2(e, 171, g, 85, 8);
    o.at(r + 2, nxo - 2) = mix2(e, 85, g, 171, 8);
    for (int rr = r; rr <= r + 2; ++rr) {
      o.at(rr, nxo - 1) = o.at(rr, nxo - 2);
      o.at(rr, 0) = o.at(rr, 1);
    }
  }
  const int j = ny - 1;
  // The loop above ends at output row nyo-3. The last input row has nothing below it, so the two
  // remaining rows are interpolated sideways only.
  for (int i = 0; i < nx - 1; ++i) {
    const rgbyte &a = px(j, i), &b = px(j, i + 1);
    for (int r = nyo - 2; r <= nyo - 1; ++r) {
      o.at(r, 3 * i + 1) = a;
      o.at(r, 3 * i + 2) = mix2(a, 171, b, 85, 8);
      o.at(r, 3 * i + 3) = mix2(a, 85, b, 171, 8);
    }
  }
  for (int r = nyo - 2; r <= nyo - 1; ++r) {
    o.at(r, 0) = o.at(r, 1);
    o.at(r, nxo - 2) = o.at(r, nxo - 3);
    o.at(r, nxo - 1) = o.at(r, nxo - 3);
  }
  o.copy_row(0, 1);
  mri_copy_aux(out, im);
  RETURN(out);
}

MRI_IMAGE *mri_dup2D_rgb4(MRI_IMAGE *im) {
  ENTRY("mri_dup2D_rgb4");
  const rgbyte *in = rgb_source(im, 2);
  if (in == nullptr) RETURN(nullptr);
  const int nx = im->nx, ny = im->ny, nxo = 4 * nx, nyo = 4 * ny;
  MRI_IMAGE *out = mri_new(nxo, nyo, MRI_rgb);
  const rgb_plane o{mri_rgb_ptr(out), nxo};
  for (int j = 0; j < ny - 1; ++j) {
    for (int i = 0; i < nx - 1; ++i) {
      const rgbyte &a = in[(size_t)j * nx + i], &b = in[(size_t)j * nx + i + 1];
      const rgbyte &c = in[(size_t)(j + 1) * nx + i], &d = in[(size_t)(j + 1) * nx + i + 1];
      // Output (m, k) stands (2m+1)/8 of the way down and (2k+1)/8 across. For m = 0, k = 1 the
      // weights are 7*5 = 35, 7*3 = 21, 1*5 = 5 and 1*3 = 3, together 64 = 1 << 6.
      for (int m = 0; m < 4; ++m)
        for (int k = 0; k < 4; ++k)
          o.at(4 * j + 2 + m, 4 * i + 2 + k) =
              mix4(a, (7 - 2 * m) * (7 - 2 * k), b, (7 - 2 * m) * (2 * k + 1), c,
                   (2 * m + 1) * (7 - 2 * k), d, (2 * m + 1) * (2 * k + 1), 6);
    }
    for (int r = 4 * j + 2; r <= 4 * j + 5; ++r) {
      o.at(r, 0) = o.at(r, 1) = o.at(r, 2);
      o.at(r, nxo - 2) = o.at(r, nxo - 1) = o.at(r, nxo - 3);
    }
  }
  // Blocks start at row 2 and end at row nyo-3, so two rows at the top and two at the bottom are
  // copies.
  o.copy_row(0, 2);
  o.copy_row(1, 2);
  o.copy_row(nyo - 2, nyo - 3);
  o.copy_row(nyo - 1, nyo - 3);
  mri_copy_aux(out, im);
  RETURN(out);
}
