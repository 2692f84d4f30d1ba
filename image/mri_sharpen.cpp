// Edge enhancement (Sobel-type edge strength) and sharpening of 2-D images.
#include "image/mri_sharpen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "image/mri_max.h"
#include "image/mri_to_float.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

// Keeps f[m] only where it equals the largest value at indices m-V to m+V-1, clipped to the array;
// ties survive. It works in place, so values already zeroed count as 0 in later windows. With V=2,
// (1, 3, 2, 0) becomes (0, 3, 0, 0).
void nonmax_suppress_1D(int V, int n, float *f) {
  if (f == nullptr || n <= 0) return;
  for (int m = 0; m < n; ++m) {
    const int lo = std::max(0, m - V);
    const int hi = std::min(n, m + V);
    float z = f[lo];
    for (int k = lo + 1; k < hi; ++k)
      if (f[k] > z) z = f[k];
    // The negated equality also zeroes a NaN, which equals nothing.
    if (!(f[m] == z)) f[m] = 0.0f;
  }
}

namespace {

// |2*d + s| with d and s float, the combination rounded to float once.
inline float grad(float d, float s) {
  return std::fabs(static_cast<float>(2.0 * static_cast<double>(d) + static_cast<double>(s)));
}

}  // namespace

// Computes the edge strength in four directions, optionally thins each along its own direction
// (nsup > 0), and keeps the largest per pixel. A ridge of 1 or more then thins that maximum and
// drops isolated points. Border pixels stay 0 because the 3 by 3 neighbourhood does not fit there.
MRI_IMAGE *mri_sobel(int nsup, int ridge, MRI_IMAGE *im) {
  if (im == nullptr || im->ny < 2 || im->nz != 1) {
    // reported and refused with a null result rather than ending the run:
    // the image comes from the caller's data, and the caller decides
    std::fprintf(stderr, "\n*** mri_sobel only works on 2D images!\n");
    DBG_traceback();
    return nullptr;
  }
  const int nx = im->nx, ny = im->ny;
  // F may be the caller's own image, so it is freed below only when it differs from im.
  MRI_IMAGE *F = (im->kind == MRI_float) ? im : mri_to_float(im);
  MRI_IMAGE *R = mri_new(nx, ny, MRI_float);
  MRI_IMAGE *D[4];
  for (auto &d : D) d = mri_new(nx, ny, MRI_float);
  float *r = static_cast<float *>(R->data);
  float *d0 = static_cast<float *>(D[0]->data), *d1 = static_cast<float *>(D[1]->data),
        *d2 = static_cast<float *>(D[2]->data), *d3 = static_cast<float *>(D[3]->data);
  const float *p = (F != nullptr) ? static_cast<const float *>(mri_data_pointer(F)) : nullptr;
  auto P = [&](int i, int j) { return p[i + static_cast<int64_t>(nx) * j]; };
  auto at = [&](int i, int j) { return i + static_cast<int64_t>(nx) * j; };

  if (p != nullptr) {
    for (int j = 1; j < ny - 1; ++j) {
      for (int i = 1; i < nx - 1; ++i) {
        float dd, ss;
        // Each direction adds twice the central difference to the differences of two neighbouring
        // pairs. A step of height 1 between columns i and i+1 gives dd=1, ss=2 and a strength of 4
        // here, but 3 in the diagonal d2.
        dd = P(i + 1, j) - P(i - 1, j);
        ss = P(i + 1, j + 1) + P(i + 1, j - 1) - P(i - 1, j + 1) - P(i - 1, j - 1);
        d0[at(i, j)] = grad(dd, ss);
        dd = P(i, j + 1) - P(i, j - 1);
        ss = P(i + 1, j + 1) + P(i - 1, j + 1) - P(i + 1, j - 1) - P(i - 1, j - 1);
        d1[at(i, j)] = grad(dd, ss);
        dd = P(i + 1, j + 1) - P(i - 1, j - 1);
        ss = P(i + 1, j) + P(i, j + 1) - P(i - 1, j) - P(i, j - 1);
        d2[at(i, j)] = grad(dd, ss);
        dd = P(i - 1, j + 1) - P(i + 1, j - 1);
        ss = P(i - 1, j) + P(i, j + 1) - P(i, j - 1) - P(i + 1, j);
        d3[at(i, j)] = grad(dd, ss);
      }
    }
  }
  if (F != im) mri_free(F);

  if (nsup > 0) {
    float *line = r;  // scratch: R is filled only afterwards
    for (int j = 1; j < ny - 1; ++j) nonmax_suppress_1D(nsup, nx, d0 + at(0, j));
    for (int i = 1; i < nx - 1; ++i) {
      for (int j = 0; j < ny; ++j) line[j] = d1[at(i, j)];
      nonmax_suppress_1D(nsup, ny, line);
      for (int j = 0; j < ny; ++j) d1[at(i, j)] = line[j];
    }
    // Pixels on one diagonal share i - j = dg. The range omits the corner diagonals of one or two
    // pixels, which contain border pixels only.
    for (int dg = 3 - ny; dg <= nx - 3; ++dg) {
      int i0 = std::max(0, dg), j0 = std::max(0, -dg), len = 0;
      for (int i = i0, j = j0; i < nx && j < ny; ++i, ++j) line[len++] = d2[at(i, j)];
      nonmax_suppress_1D(nsup, len, line);
      len = 0;
      for (int i = i0, j = j0; i < nx && j < ny; ++i, ++j) d2[at(i, j)] = line[len++];
    }
    for (int s = 2; s <= nx + ny - 5; ++s) {
      // Pixels on one anti-diagonal share i + j = s, walked with i rising and j falling. Gathering
      // and writing back must use the same order.
      int j0 = std::min(s, ny - 1), i0 = s - j0, len = 0;
      for (int i = i0, j = j0; i < nx && j >= 0; ++i, --j) line[len++] = d3[at(i, j)];
      nonmax_suppress_1D(nsup, len, line);
      len = 0;
      for (int i = i0, j = j0; i < nx && j >= 0; ++i, --j) d3[at(i, j)] = line[len++];
    }
  }

  // Thinning used R as scratch, so it is cleared completely; the loop after this writes interior
  // pixels only.
  for (int64_t k = 0; k < static_cast<int64_t>(nx) * ny; ++k) r[k] = 0.0f;
  for (int j = 1; j < ny - 1; ++j)
    for (int i = 1; i < nx - 1; ++i) {
      int64_t k = at(i, j);
      r[k] = std::max(std::max(d0[k], d1[k]), std::max(d2[k], d3[k]));
    }

  if (ridge >= 1) {
    for (int j = 1; j < ny - 1; ++j) {
      for (int i = 1; i < nx - 1; ++i) {
        int64_t k = at(i, j);
        float v = r[k];
        int dx, dy;
        // Exact comparison works because r[k] is an unchanged copy of one of the four strengths.
        // On a tie the earlier direction wins.
        if (v == d0[k]) { dx = 1; dy = 0; }
        else if (v == d1[k]) { dx = 0; dy = 1; }
        else if (v == d2[k]) { dx = 1; dy = 1; }
        else { dx = 1; dy = -1; }
        const int imax = std::min(nx - 1, i + ridge), imin = std::max(0, i - ridge);
        const int jlo = std::max(0, j - ridge), jhi = std::min(ny - 1, j + ridge);
        float m = v;
        for (int ii = i + dx, jj = j + dy; ii <= imax && jj >= jlo && jj <= jhi; ii += dx, jj += dy) {
          m = std::max(m, r[at(ii, jj)]);
        }
        for (int ii = i - dx, jj = j - dy; ii >= imin && jj >= jlo && jj <= jhi; ii -= dx, jj -= dy)
          m = std::max(m, r[at(ii, jj)]);
        // Only a strictly larger value within ridge steps suppresses the pixel, so equal
        // neighbours both survive. The zero is written in place and is seen by pixels visited
        // later.
        if (v < m) r[k] = 0.0f;
      }
    }
    // The directions are no longer needed, so d3 collects the result while r stays unchanged for
    // the neighbour tests.
    for (int64_t k = 0; k < static_cast<int64_t>(nx) * ny; ++k) d3[k] = 0.0f;
    for (int j = 1; j < ny - 1; ++j)
      for (int i = 1; i < nx - 1; ++i) {
        int64_t k = at(i, j);
        if (r[k] == 0.0f) continue;
        bool nb = false;
        for (int b = -1; b <= 1 && !nb; ++b)
          for (int a = -1; a <= 1; ++a)
            if ((a != 0 || b != 0) && r[at(i + a, j + b)] != 0.0f) { nb = true; break; }
        if (nb) d3[k] = r[k];
      }
    for (int64_t k = 0; k < static_cast<int64_t>(nx) * ny; ++k) r[k] = d3[k];
  }

  for (auto &d : D) mri_free(d);
  mri_copy_aux(R, im);
  return R;
}

// Computes (f - phi * mean) / (1 - phi) with the mean of the 3 by 3 block, so flat areas keep
// their value. With phi=0.5, a centre of 10 and a mean of 8, the result is 12 before clamping.
MRI_IMAGE *mri_sharpen(float phi, int logify, MRI_IMAGE *im) {
  ENTRY("mri_sharpen");
  if (im == nullptr) RETURN(nullptr);
  // a NaN phi makes phi/(-9) and 1/(1-phi) NaN, and with them every interior pixel
  if (phi <= 0.0f || phi >= 1.0f || std::isnan(phi)) {
    ERROR_message("mri_sharpen: illegal phi=%g\n", static_cast<double>(phi));
    phi = (phi >= 1.0f) ? 0.9f : 0.1f;
  }
  // With logify the logarithms overwrite F, so even a float input goes through mri_to_float
  // instead of being used directly.
  MRI_IMAGE *F = (im->kind == MRI_float && !logify) ? im : mri_to_float(im);
  if (F == nullptr) RETURN(nullptr);
  const int nx = im->nx, ny = im->ny;
  const int64_t nxy = static_cast<int64_t>(nx) * ny;
  MRI_IMAGE *R = mri_new(nx, ny, MRI_float);
  float *r = static_cast<float *>(R->data);
  float *f = static_cast<float *>(mri_data_pointer(F));
  if (f == nullptr) {
    mri_free(R);
    if (F != im) mri_free(F);
    RETURN(nullptr);
  }
  if (logify)
    for (int64_t k = 0; k < nxy; ++k) f[k] = static_cast<float>(std::log(std::fabs(static_cast<double>(f[k])) + 1.0));

  for (int i = 0; i < nx; ++i) r[i] = f[i];
  // The limits are taken after the logarithm, so they are on the same scale as the values they
  // clamp.
  const float lo = static_cast<float>(mri_min(F)), hi = static_cast<float>(mri_max(F));
  const float a = phi / (-9.0f);
  const float b = static_cast<float>(1.0 / (1.0 - static_cast<double>(phi)));
  auto at = [nx](int i, int j) { return i + static_cast<int64_t>(nx) * j; };
  for (int j = 1; j < ny - 1; ++j) {
    r[at(0, j)] = f[at(0, j)];
    r[at(nx - 1, j)] = f[at(nx - 1, j)];
    for (int i = 1; i < nx - 1; ++i) {
      float s = 0.0f;
      for (int jj = j - 1; jj <= j + 1; ++jj)
        for (int ii = i - 1; ii <= i + 1; ++ii) s += f[at(ii, jj)];
      float v = (s * a + f[at(i, j)]) * b;
      // Clamping to the input range stops overshoot at strong edges from creating new extremes.
      if (v < lo) v = lo;
      if (v > hi) v = hi;
      r[at(i, j)] = v;
    }
  }
  // A single-row image was already copied in full as row 0.
  if (ny > 1)
    for (int i = 0; i < nx; ++i) r[at(i, ny - 1)] = f[at(i, ny - 1)];
  if (logify)
    for (int64_t k = 0; k < nxy; ++k) r[k] = static_cast<float>(std::exp(static_cast<double>(r[k])));
  if (F != im) mri_free(F);
  RETURN(R);
}
