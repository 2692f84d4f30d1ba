/*
 * Derives brightness thresholds for a short image that vary over the volume. The
 * intensity-weighted centre of mass splits the grid into eight overlapping boxes, and a histogram
 * search gives a level for each box. Box levels are held at or above half the level of the whole
 * volume, so a dim or sparse corner cannot pull its threshold far down. The result is a plain
 * record for octant_clip_at to blend per voxel; nothing is kept between calls.
 */
#include "dataset/volume/brain_normalise_clips.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/trace.h"

// A walk down the histogram from the bright end gives the first level, which is then replaced by
// 0.4 times the median of the values at or above it until it repeats. With 1000 voxels of value
// 100 the walk gives 99, the median step gives m = 101 and int(0.4 * 101) = 40, and the next pass
// gives 40 again.
float partial_cliplevel(MRI_IMAGE *im, int ibot, int itop, int jbot, int jtop, int kbot, int ktop) {
  ENTRY("partial_cliplevel");
  if (im == nullptr || im->kind != MRI_short) RETURN(1.0f);
  const int16_t *v = mri_short_ptr(im);
  if (v == nullptr) RETURN(1.0f);
  const int nx = im->nx, ny = im->ny, nz = im->nz;
  // Clamping must come before the empty test and the indexing, because get_octant_clips passes
  // bounds such as ic - 2 that can lie outside the grid.
  ibot = std::max(ibot, 0);
  jbot = std::max(jbot, 0);
  kbot = std::max(kbot, 0);
  itop = std::min(itop, nx - 1);
  jtop = std::min(jtop, ny - 1);
  ktop = std::min(ktop, nz - 1);
  if (ibot > itop || jbot > jtop || kbot > ktop) RETURN(1.0f);
  std::vector<int> hist(32768, 0);
  int npos = 0;
  double sq = 0.0;
  for (int k = kbot; k <= ktop; ++k)
    for (int j = jbot; j <= jtop; ++j)
      for (int i = ibot; i <= itop; ++i) {
        const int val = v[i + static_cast<int64_t>(nx) * (j + static_cast<int64_t>(ny) * k)];
        if (val > 0) {
          ++hist[val];
          ++npos;
          sq += static_cast<double>(val) * val;
        }
      }
  if (npos <= 999) RETURN(1.0f);
  // Half the root mean square bounds the walk below: if 65% of the positive count is not reached
  // above q, the start becomes q - 1.
  const int q = static_cast<int>(std::rint(0.5 * std::sqrt(sq / npos)));
  const int target = static_cast<int>(0.65 * npos);
  int b = 32766;
  if (!(q > 32766 || target <= 0)) {
    int run = 0;
    for (int w = 32766;; --w) {
      if (w <= q) {
        b = w - 1;
        break;
      }
      run += hist[w];
      if (run >= target) {
        b = w - 1;
        break;
      }
    }
  }
  int bnew = b;
  // The pass limit ends the search when the level alternates between values instead of settling.
  for (int pass = 0; pass < 20; ++pass) {
    if (b < 0) b = 0;
    int total = 0;
    for (int w = b; w <= 32766; ++w) total += hist[w];
    int m = b;
    // With fewer than two values left there is no median to take, so m stays at b and the level
    // shrinks to 0.4 of itself.
    if (total >= 2) {
      const int half = total / 2;
      int run = 0, w = b;
      for (; w <= 32766; ++w) {
        run += hist[w];
        if (run >= half) break;
      }
      m = std::min(w + 1, 32767);
    }
    bnew = static_cast<int>(0.4f * static_cast<float>(m));
    if (bnew == b) break;
    b = bnew;
  }
  RETURN(static_cast<float>(bnew));
}

octant_clips get_octant_clips(MRI_IMAGE *im) {
  ENTRY("get_octant_clips");
  octant_clips oc{};
  oc.c000 = -1.0f;
  if (im == nullptr || im->kind != MRI_short || im->nz < 1) RETURN(oc);
  const int16_t *v = mri_short_ptr(im);
  if (v == nullptr) RETURN(oc);
  const int nx = im->nx, ny = im->ny, nz = im->nz;
  float s = 0.0f, si = 0.0f, sj = 0.0f, sk = 0.0f;
  int64_t q = 0;
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i, ++q) {
        if (v[q] <= 0) continue;
        const float val = v[q];
        s += val;
        si += val * static_cast<float>(i);
        sj += val * static_cast<float>(j);
        sk += val * static_cast<float>(k);
      }
  if (s == 0.0f) RETURN(oc);
  const int ic = static_cast<int>(std::rintf(si / s));
  const int jc = static_cast<int>(std::rintf(sj / s));
  const int kc = static_cast<int>(std::rintf(sk / s));
  const float g = 0.5f * partial_cliplevel(im, 0, nx - 1, 0, ny - 1, 0, nz - 1);
  // The halves share the planes from centre - 2 to centre + 2 along each axis.
  const int ilo[2] = {0, ic - 2}, ihi[2] = {ic + 2, nx - 1};
  const int jlo[2] = {0, jc - 2}, jhi[2] = {jc + 2, ny - 1};
  const int klo[2] = {0, kc - 2}, khi[2] = {kc + 2, nz - 1};
  float c[8];
  for (int n = 0; n < 8; ++n) {
    // Bit 0 of n picks the half along x, bit 1 along y and bit 2 along z, so n = 5 is high x, low
    // y, high z and lands in c101.
    const int a = n & 1, b = (n >> 1) & 1, d = (n >> 2) & 1;
    c[n] = std::max(g, partial_cliplevel(im, ilo[a], ihi[a], jlo[b], jhi[b], klo[d], khi[d]));
  }
  oc.c000 = c[0];
  oc.c100 = c[1];
  oc.c010 = c[2];
  oc.c110 = c[3];
  oc.c001 = c[4];
  oc.c101 = c[5];
  oc.c011 = c[6];
  oc.c111 = c[7];
  oc.cmin = *std::min_element(c, c + 8);
  oc.cmax = *std::max_element(c, c + 8);
  // Each centre is the midpoint of its half: cen = 90 and n = 180 give 45 and 134.5. A one-voxel
  // axis gives inv = 0, which puts the full weight on the low octants.
  auto centres = [](int cen, int n, float &lo, float &hi, float &inv) {
    lo = static_cast<float>(0.5 * cen);
    hi = static_cast<float>(0.5 * (cen + n - 1));
    inv = hi > lo ? 1.0f / (hi - lo) : 0.0f;
  };
  centres(ic, nx, oc.x0, oc.x1, oc.xinv);
  centres(jc, ny, oc.y0, oc.y1, oc.yinv);
  centres(kc, nz, oc.z0, oc.z1, oc.zinv);
  RETURN(oc);
}
