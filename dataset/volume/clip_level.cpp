/*
 * Estimates the intensity that divides background from object, for a whole image, a box or a
 * smoothly varying field. THD_cliplevel does the histogram work and the other routines prepare its
 * input or post-process its result. For the varying field, overlapping octants about the centre of
 * mass each get a level, which is then blended by position. Levels are searched for in histogram
 * bins and divided by a scale at the end, so they come back in the units of the input.
 */
#include "dataset/volume/clip_level.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "dataset/series/centre_of_mass.h"
#include "image/mri_cut.h"
#include "image/mri_max.h"
#include "image/mri_to_float.h"
#include "image/mri_to_short.h"
#include "numeric/sort.h"
#include "runtime/trace.h"

// After binning, the trial level becomes mfrac times the median of the values at or above it until
// it repeats. For 1000 byte voxels of value 200 and mfrac 0.5, the downward walk gives 199, the
// median step gives m = 201 and int(100.5) = 100, and the next pass confirms 100.
float THD_cliplevel(MRI_IMAGE *im, float mfrac) {
  ENTRY("THD_cliplevel");
  if (im == nullptr) RETURN(0.0f);

  int nhist = 32767;
  // Bin = value * sfac throughout, and the last step divides by it; it stays 1 where values serve
  // directly as bins.
  double sfac = 1.0;
  MRI_IMAGE *lim = im;  // the image that is binned
  // Records that lim is a temporary to be freed here; otherwise lim is the caller's image.
  bool converted = false;
  std::vector<int> hist;

  switch (im->kind) {
    case MRI_byte:
      nhist = 255;
      hist.assign(nhist + 1, 0);
      break;
    case MRI_short:
      nhist = 32767;
      hist.assign(nhist + 1, 0);
      break;
    case MRI_float: {
      nhist = 10000;
      hist.assign(nhist + 1, 0);
      double m = mri_max(im);
      if (std::isinf(m)) {
        // An infinite voxel would make the scale 0 and every bin index NaN:
        // scale from the largest finite value and leave infinities out.
        m = 0.0;
        const float *ar = mri_float_ptr(im);
        for (int64_t i = 0; i < im->nvox; i++)
          if (std::isfinite(ar[i]) && ar[i] > m) m = ar[i];
      }
      if (m < 1.e-100) RETURN(0.0f);
      // The largest value maps to bin 10000: a maximum of 500 gives sfac = 20, so 12.3 falls in
      // bin 246.
      sfac = 10000.0 / m;
    } break;
    case MRI_rgb:
      nhist = 255;
      hist.assign(nhist + 1, 0);
      lim = mri_to_short(1.0, im);
      converted = true;
      break;
    default: {
      nhist = 32767;
      double a = mri_maxabs(im);
      if (a < 1.e-100) RETURN(0.0f);
      // Other kinds are scaled so that their largest magnitude fills the short range; the
      // tiny-maximum test above keeps this division from blowing up.
      sfac = 32767.0 / a;
      hist.assign(nhist + 1, 0);
      lim = mri_to_short(sfac, im);
      converted = true;
    } break;
  }
  if (lim == nullptr) RETURN(0.0f);

  int npos = 0;
  double ssum = 0.0;
  const int64_t nvox = lim->nvox;
  if (lim->kind == MRI_byte) {
    const uint8_t *ar = mri_byte_ptr(lim);
    for (int64_t i = 0; i < nvox; i++) {
      int v = ar[i];
      if (v > 0) {
        hist[v]++;
        npos++;
        ssum += (double)v * v;
      }
    }
  } else if (lim->kind == MRI_short) {
    const int16_t *ar = mri_short_ptr(lim);
    for (int64_t i = 0; i < nvox; i++) {
      int v = ar[i];
      // The upper test protects hist in the rgb case, where the values are shorts but there are
      // only 256 bins.
      if (v > 0 && v <= nhist) {
        hist[v]++;
        npos++;
        ssum += (double)v * v;
      }
    }
  } else {  // float
    const float *ar = mri_float_ptr(lim);
    for (int64_t i = 0; i < nvox; i++) {
      if (ar[i] > 0.0f && std::isfinite(ar[i])) {
        // A tiny positive value can land in bin 0 and still counts in npos.
        int b = (int)(ar[i] * sfac + 0.499);
        if (b <= nhist) {
          hist[b]++;
          npos++;
          ssum += (double)b * b;
        }
      }
    }
  }
  if (converted) mri_free(lim);

  if (npos <= 222) RETURN(0.0f);

  if (mfrac >= 0.99f || mfrac <= 0.0f) mfrac = 0.5f;

  // The first trial level is found from the bright end: the walk stops once about 65% of the
  // positive voxels are passed, or at half the root mean square, whichever comes first.
  int qq = (int)std::rint(0.5 * std::sqrt(ssum / npos));
  int ib = nhist - 1;
  if (qq < nhist) {
    int tt = (int)(0.65f * (float)npos);
    if (tt > 0) {
      int kk = 0;
      for (ib = nhist - 1; ib >= qq && kk < tt; ib--) kk += hist[ib];
    }
  }

  // The walk can step below bin 0 when every counted voxel sits in bin 0.
  int nbot = ib < 0 ? 0 : ib;
  // The pass limit ends the search if the level cycles. With at most one value left, nhalf is 0, m
  // stays at nbot and the level simply shrinks by mfrac.
  for (int pass = 0; pass < 66; pass++) {
    int nsum = 0;
    for (int b = nbot; b < nhist; b++) nsum += hist[b];
    int nhalf = nsum / 2;
    int kk = 0, m = nbot;
    for (; m < nhist && kk < nhalf; m++) kk += hist[m];
    int nnew = (int)(mfrac * (float)m);
    if (nnew == nbot) break;
    nbot = nnew;
  }
  // nbot now holds the last trial level computed (b' of the last pass).
  double lev = nbot / sfac;
  // Keeps the result within float range before the cast.
  if (lev > 1.e38) lev = 1.e38;
  RETURN((float)lev);
}

float THD_cliplevel_abs(MRI_IMAGE *im, float mfrac) {
  ENTRY("THD_cliplevel_abs");
  if (im == nullptr) RETURN(0.0f);
  MRI_IMAGE *fim = mri_to_float(im);
  if (fim == nullptr) RETURN(0.0f);
  float *far = mri_float_ptr(fim);
  const int n = (int)fim->nvox;
  for (int i = 0; i < n; i++) far[i] = std::fabs(far[i]);
  float clip = THD_cliplevel(fim, std::fabs(mfrac));
  if (mfrac < 0.0f && n > 0) {
    qsort_float(n, far);
    // After the ascending sort, n = 1000 gives j = 900. If 950 of those values are 0, far[900] is
    // 0 and the scan moves on to far[950], the smallest nonzero one, so a mostly empty image does
    // not force the limit to 0.
    int j = (int)(0.9 * n);
    float t = far[j];
    if (t == 0.0f) {
      for (int k = j; k < n; k++) {
        if (far[k] != 0.0f) {
          t = far[k];
          break;
        }
      }
    }
    if (clip > t && t > 0.0f) clip = t;
  }
  mri_free(fim);
  RETURN(clip);
}

float THD_cliplevel_partial(MRI_IMAGE *im, float mfrac, int xa, int xb, int ya, int yb, int za, int zb) {
  ENTRY("THD_cliplevel_partial");
  MRI_IMAGE *box = mri_cut_3D(im, xa, xb, ya, yb, za, zb);
  float clip = THD_cliplevel(box, mfrac);
  mri_free(box);
  RETURN(clip);
}

namespace {

// The index bits of c mean high x, high y and high z, so c[5] is c101. gx, gy and gz are inverse
// distances between the two centres, 0 when these coincide.
struct OctantClips {
  float c[8];  // c000, c100, c010, c110, c001, c101, c011, c111
  float x0, x1, gx, y0, y1, gy, z0, z1, gz;
};

// The eight octant clip levels about the centre of mass, floored at a third
// of the global level, and the octant centre positions along each axis.
void get_octant_clips(MRI_IMAGE *im, float mfrac, OctantClips &oc) {
  ENTRY("get_octant_clips");
  const int nx = im->nx, ny = im->ny, nz = im->nz;
  float xcm = 0, ycm = 0, zcm = 0;
  mri_get_cmass_3D(im, &xcm, &ycm, &zcm);
  if (!std::isfinite(xcm) || !std::isfinite(ycm) || !std::isfinite(zcm)) {
    // Infinite or NaN voxels spoil the weights: take the centre of the
    // finite voxels, or the middle of the grid when there is none.
    MRI_IMAGE *fin = mri_to_float(im);
    if (fin != nullptr) {
      float *far = mri_float_ptr(fin);
      for (int64_t i = 0; i < fin->nvox; i++)
        if (!std::isfinite(far[i])) far[i] = 0.0f;
      mri_get_cmass_3D(fin, &xcm, &ycm, &zcm);
      mri_free(fin);
    }
    if (!std::isfinite(xcm)) xcm = 0.5f * (nx - 1);
    if (!std::isfinite(ycm)) ycm = 0.5f * (ny - 1);
    if (!std::isfinite(zcm)) zcm = 0.5f * (nz - 1);
  }
  const int ic = (int)std::rint(xcm), jc = (int)std::rint(ycm), kc = (int)std::rint(zcm);
  const float clip = THD_cliplevel(im, mfrac);

  // Neighbouring halves overlap by about 1% of the axis on either side of the centre, at least one
  // voxel: 256 gives 3 and 100 gives 1. With the centre at 120 of 256, the halves are 0..123 and
  // 117..255.
  auto overlap = [](int n) {
    int d = (int)std::rint(0.01 * n);
    return (d < 2) ? 1 : d;
  };
  const int dx = overlap(nx), dy = overlap(ny), dz = overlap(nz);
  auto lo = [](int c, int d) { return (c - d < 1) ? 0 : c - d; };
  auto hi = [](int c, int d, int n) { return (c + d < n) ? c + d : n - 1; };
  const int ilo = lo(ic, dx), ihi = hi(ic, dx, nx);
  const int jlo = lo(jc, dy), jhi = hi(jc, dy, ny);
  const int klo = lo(kc, dz), khi = hi(kc, dz, nz);

  for (int q = 0; q < 8; q++) {
    const bool hx = q & 1, hy = q & 2, hz = q & 4;
    oc.c[q] = THD_cliplevel_partial(im, mfrac, hx ? ilo : 0, hx ? nx - 1 : ihi, hy ? jlo : 0, hy ? ny - 1 : jhi,
                                    hz ? klo : 0, hz ? nz - 1 : khi);
  }
  // An octant with too few positive voxels reports 0; a global level of 90 lifts it to about 30.
  const float floor = 0.333f * clip;
  for (float &c : oc.c)
    if (c < floor) c = floor;

  // A centre at 120 of 256 gives 60 and 187.5, so g = 1 / 127.5.
  auto centres = [](int c, int n, float &a, float &b, float &g) {
    a = (float)(0.5 * c);
    b = (float)(0.5 * (c + n - 1));
    g = (b > a) ? 1.0f / (b - a) : 0.0f;
  };
  centres(ic, nx, oc.x0, oc.x1, oc.gx);
  centres(jc, ny, oc.y0, oc.y1, oc.gy);
  centres(kc, nz, oc.z0, oc.z1, oc.gz);
  EXRETURN;
}

inline float clamp01(float v) { return (v < 0.0f) ? 0.0f : (v > 1.0f) ? 1.0f : v; }

}  // namespace

MRI_IMAGE *THD_cliplevel_gradual(MRI_IMAGE *im, float mfrac) {
  ENTRY("THD_cliplevel_gradual");
  if (im == nullptr) RETURN(nullptr);
  OctantClips oc;
  get_octant_clips(im, mfrac, oc);
  MRI_IMAGE *cim = mri_new_7D_generic(im->nx, im->ny, im->nz, im->nt, im->nu, im->nv, im->nw, MRI_float, 1);
  float *car = mri_float_ptr(cim);
  const int nx = im->nx, ny = im->ny, nz = im->nz;
  const float *c = oc.c;
  int64_t p = 0;
  for (int k = 0; k < nz; k++) {
    // Clamping holds the level constant beyond the octant centres instead of extrapolating. The
    // paired weights sum to 1, so the blend stays between the lowest and highest octant levels,
    // apart from rounding.
    const float w = clamp01((k - oc.z0) * oc.gz), w1 = 1.0f - w;
    for (int j = 0; j < ny; j++) {
      const float v = clamp01((j - oc.y0) * oc.gy), v1 = 1.0f - v;
      for (int i = 0; i < nx; i++, p++) {
        const float u = clamp01((i - oc.x0) * oc.gx), u1 = 1.0f - u;
        car[p] = c[0] * u1 * v1 * w1 + c[1] * u * v1 * w1 + c[2] * u1 * v * w1 + c[3] * u * v * w1 +
                 c[4] * u1 * v1 * w + c[5] * u * v1 * w + c[6] * u1 * v * w + c[7] * u * v * w;
      }
    }
  }
  RETURN(cim);
}

float mri_topclip(MRI_IMAGE *im) {
  ENTRY("mri_topclip");
  // A level of 100 caps the result near 311, while an image maximum of 250 is returned as it is. A
  // failed level of 0 makes the cap 0 as well.
  float c = 3.11f * THD_cliplevel(im, 0.511f);
  float m = (float)mri_max(im);
  RETURN((m < c) ? m : c);
}
