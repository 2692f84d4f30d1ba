/*
 * Estimates how smooth an image is around one voxel by comparing values one or two grid steps
 * apart along each axis. Both estimators reject unusable input first, then gather differences over
 * the neighbourhood, reduce them to a correlation between adjacent voxels, and let width_of turn
 * that into a width. One works from variances, the other from median absolute deviations, which
 * outliers disturb less. The mean forms average whichever axes gave a positive width. Nothing is
 * remembered between calls.
 */
#include "dataset/neighbourhood_smoothness.h"

#include <cmath>
#include <vector>

#include "dataset/records.h"
#include "numeric/order_stats.h"

namespace {

// For a Gaussian, the correlation at distance d is exp(-d*d / (4 sigma^2)); this solves for sigma
// and multiplies by 2.35482, the FWHM of a unit sigma. With rho 0.5 and d 3 the result is about
// 4.24. The negated test also turns NaN into -1.
float width_of(double rho, float d) {
  if (!(rho > 0.0 && rho < 1.0)) return -1.0f;
  return (float)(std::sqrt(-1.0 / (4.0 * std::log(rho))) * 2.35482 * d);
}

THD_fvec3 rejected() { return THD_fvec3{{-1.0f, -1.0f, -1.0f}}; }

struct Grid {
  int nx, ny, nz;
  const float *v;
  const uint8_t *mask;
  bool inside(int a, int b, int c) const { return a >= 0 && a < nx && b >= 0 && b < ny && c >= 0 && c < nz; }
  size_t at(int a, int b, int c) const { return (size_t)a + (size_t)nx * ((size_t)b + (size_t)ny * c); }
  // The order matters: at() is meaningful only for coordinates inside the grid, so the mask is
  // read last.
  bool used(int a, int b, int c) const { return inside(a, b, c) && (mask == nullptr || mask[at(a, b, c)]); }
};

bool centre_ok(const Grid &g, int i, int j, int k) { return g.inside(i, j, k) && (g.mask == nullptr || g.mask[g.at(i, j, k)]); }

float positive_mean(THD_fvec3 f) {
  float s = 0.0f;
  int c = 0;
  for (float x : f.xyz)
    if (x > 0.0f) {
      s += x;
      ++c;
    }
  return c > 0 ? s / c : 0.0f;
}

}  // namespace

// Two passes: the first finds the variance V of the values, the second the variance D of one-step
// differences per axis. Since D = 2V(1 - rho), rho is 1 - D/(2V); V 4 and D 4 give 0.5.
THD_fvec3 mri_nbhd_FWHM_diff1(int i, int j, int k, MRI_IMAGE *im, const uint8_t *mask, const KDX_CLUSTER *nbhd) {
  if (im == nullptr || nbhd == nullptr || im->kind != MRI_float || nbhd->num_pt < 19) return rejected();
  const float *pix = mri_float_ptr(im);
  if (pix == nullptr) return rejected();
  const Grid g{im->nx, im->ny, im->nz, pix, mask};
  if (!centre_ok(g, i, j, k)) return rejected();
  int n = 0;
  double S = 0.0, Q = 0.0;
  for (int p = 0; p < nbhd->num_pt; ++p) {
    const int a = i + nbhd->i[p], b = j + nbhd->j[p], c = k + nbhd->k[p];
    if (!g.used(a, b, c)) continue;
    const double x = g.v[g.at(a, b, c)];
    ++n;
    S += x;
    Q += x * x;
  }
  if (n < 6 || Q <= 0.0) return rejected();
  const double V = (Q - S * S / n) / (n - 1);
  // A constant neighbourhood has no variance to compare with, and V is a divisor below.
  if (V <= 0.0) return rejected();
  int m[3] = {0, 0, 0};
  double s[3] = {0, 0, 0}, q[3] = {0, 0, 0};
  for (int p = 0; p < nbhd->num_pt; ++p) {
    const int a = i + nbhd->i[p], b = j + nbhd->j[p], c = k + nbhd->k[p];
    if (!g.used(a, b, c)) continue;
    const double x = g.v[g.at(a, b, c)];
    const int step[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int ax = 0; ax < 3; ++ax) {
      const int a2 = a + step[ax][0], b2 = b + step[ax][1], c2 = c + step[ax][2];
      // The partner must be in the grid and mask but need not belong to the neighbourhood list.
      if (!g.used(a2, b2, c2)) continue;
      const double d = g.v[g.at(a2, b2, c2)] - x;
      ++m[ax];
      s[ax] += d;
      q[ax] += d * d;
    }
  }
  const float del[3] = {im->dx, im->dy, im->dz};
  THD_fvec3 out;
  for (int ax = 0; ax < 3; ++ax) {
    // With fewer than 6 pairs D is set to 0, which makes rho 1, and width_of answers that with -1.
    const double D = m[ax] >= 6 ? (q[ax] - s[ax] * s[ax] / m[ax]) / (m[ax] - 1) : 0.0;
    out.xyz[ax] = width_of(1.0 - 0.5 * D / V, del[ax]);
  }
  return out;
}

THD_fvec3 mri_nbhd_FWHM_diffmad(int i, int j, int k, MRI_IMAGE *im, const uint8_t *mask, const KDX_CLUSTER *nbhd,
                                float *ws) {
  if (im == nullptr || nbhd == nullptr || im->kind != MRI_float || nbhd->num_pt < 9) return rejected();
  const float *pix = mri_float_ptr(im);
  if (pix == nullptr) return rejected();
  const Grid g{im->nx, im->ny, im->nz, pix, mask};
  if (!centre_ok(g, i, j, k)) return rejected();
  const int np = nbhd->num_pt;
  std::vector<float> own;
  if (ws == nullptr) {
    own.assign((size_t)6 * np, 0.0f);
    ws = own.data();
  }
  // The buffer is six runs of np floats, one-step differences for the three axes and then two-step
  // ones. A point adds at most one entry per run, so none can overflow.
  float *A[3] = {ws, ws + np, ws + 2 * (size_t)np}, *B[3] = {ws + 3 * (size_t)np, ws + 4 * (size_t)np, ws + 5 * (size_t)np};
  int n[3] = {0, 0, 0};
  const int dims[3] = {g.nx, g.ny, g.nz};
  for (int p = 0; p < np; ++p) {
    const int pos[3] = {i + nbhd->i[p], j + nbhd->j[p], k + nbhd->k[p]};
    if (!g.used(pos[0], pos[1], pos[2])) continue;
    const float c = g.v[g.at(pos[0], pos[1], pos[2])];
    for (int ax = 0; ax < 3; ++ax) {
      // Both neighbours must exist. The point itself is already inside, so after this test only
      // the mask is left to check.
      if (!(pos[ax] > 0 && pos[ax] < dims[ax] - 1)) continue;
      int up[3] = {pos[0], pos[1], pos[2]}, dn[3] = {pos[0], pos[1], pos[2]};
      ++up[ax];
      --dn[ax];
      if (mask != nullptr && (!mask[g.at(up[0], up[1], up[2])] || !mask[g.at(dn[0], dn[1], dn[2])])) continue;
      const float vu = g.v[g.at(up[0], up[1], up[2])], vd = g.v[g.at(dn[0], dn[1], dn[2])];
      A[ax][n[ax]] = vu - c;
      B[ax][n[ax]] = vu - vd;
      ++n[ax];
    }
  }
  const float del[3] = {im->dx, im->dy, im->dz};
  THD_fvec3 out;
  for (int ax = 0; ax < 3; ++ax) {
    float ma = 0.0f, mb = 0.0f;
    if (n[ax] > 0) {
      median_mad_float(n[ax], A[ax], nullptr, &ma);
      median_mad_float(n[ax], B[ax], nullptr, &mb);
    }
    const float a = ma * ma, b = mb * mb;
    if (!(a > 0.0f && b > a)) {
      out.xyz[ax] = -1.0f;
      continue;
    }
    const float q = b / a;
    // With Gaussian correlation the two-step value is rho^4, so q = 1 + rho + rho^2 + rho^3. This
    // is the closed-form real root of that cubic: q 1.875 gives rho 0.5. At q 4 or more rho
    // reaches 1 and width_of rejects it.
    const double s = 12.0 * std::sqrt(81.0 * q * q - 120.0 * q + 48.0) + 108.0 * q - 80.0;
    const float t = (float)std::cbrt(s);
    const float rho = (float)(t / 6.0 - 4.0 / (3.0 * t) - 1.0 / 3.0);
    out.xyz[ax] = width_of(rho, del[ax]);
  }
  return out;
}

float mri_nbhd_FWHM_diff1_mean(int i, int j, int k, MRI_IMAGE *im, const uint8_t *mask, const KDX_CLUSTER *nbhd) {
  return positive_mean(mri_nbhd_FWHM_diff1(i, j, k, im, mask, nbhd));
}

float mri_nbhd_FWHM_diffmad_mean(int i, int j, int k, MRI_IMAGE *im, const uint8_t *mask, const KDX_CLUSTER *nbhd,
                                 float *ws) {
  return positive_mean(mri_nbhd_FWHM_diffmad(i, j, k, im, mask, nbhd, ws));
}
