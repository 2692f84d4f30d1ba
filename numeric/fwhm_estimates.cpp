/*
 * Estimates smoothness along each axis by turning differences between neighbouring voxels into a
 * correlation rho, and rho into a width. The visitors forward_pairs and centred_triples choose
 * voxels by mask and grid edge and hand their indices to a lambda that accumulates sums or lists.
 * The first- and absolute-difference estimators scale by the whole-image variance, while the other
 * two use the ratio of two-step to one-step spread and need no such scale. Two file-level
 * settings, changed through the setters, affect only the former pair.
 */
#include "numeric/fwhm_estimates.h"

#include <cmath>
#include <vector>

#include "image/mri_allzero.h"
#include "image/mri_to_float.h"
#include "numeric/order_stats.h"

namespace {

int unmasked_partner = 0;
double abs_bias = 1.0;

const float_triple kRejected = {-1.0f, -1.0f, -1.0f};

// The float pixels of im, through a temporary copy when im is not float.
struct float_view {
  // Owned and freed here, while f may point straight into the caller's image, which must then
  // outlive the view. Copying the view would free the copy twice, hence the deleted operations.
  MRI_IMAGE *copy = nullptr;
  const float *f = nullptr;
  explicit float_view(MRI_IMAGE *im) {
    if (im->kind == MRI_float) {
      f = MRI_FLOAT_PTR(im);
    } else {
      copy = mri_to_float(im);
      f = MRI_FLOAT_PTR(copy);
    }
  }
  ~float_view() {
    if (copy != nullptr) mri_free(copy);
  }
  float_view(const float_view &) = delete;
  float_view &operator=(const float_view &) = delete;
};

// For a Gaussian kernel of deviation s, voxels d apart correlate as rho = exp(-d*d/(4*s*s)); this
// solves for s and multiplies by 2.35482 to get the FWHM. With rho = 0.5 the result is 1.414 d.
// The negated test also rejects NaN.
float width(double rho, float d) {
  if (!(rho > 0.0 && rho < 1.0)) return -1.0f;
  return float(std::sqrt(-1.0 / (4.0 * std::log(rho))) * 2.35482 * double(d));
}

// Unbiased variance from count, sum and sum of squares.
double variance(double m, double s, double q) { return (q - s * s / m) / (m - 1.0); }

bool in(const uint8_t *mask, int64_t v) { return mask == nullptr || mask[v] != 0; }

struct grid {
  int nx, ny, nz;
  int64_t stride[3];
  int len[3];
  float d[3];
  explicit grid(const MRI_IMAGE *im)
      : nx(im->nx), ny(im->ny), nz(im->nz), stride{1, im->nx, int64_t(im->nx) * im->ny}, len{im->nx, im->ny, im->nz},
        d{im->dx, im->dy, im->dz} {}
  // Recovers a coordinate from the linear index: with nx = 4 and ny = 3, voxel 17 is x = 1, y = 1,
  // z = 1.
  int coord(int64_t v, int a) const {
    if (a == 0) return int(v % nx);
    if (a == 1) return int((v / nx) % ny);
    return int(v / (int64_t(nx) * ny));
  }
  int64_t nvox() const { return int64_t(nx) * ny * nz; }
};

// Whole-image count, sum and squares over the mask; false when the image
// is rejected (fewer than 9 voxels, no spread).
bool whole_variance(const grid &g, const float *f, const uint8_t *mask, double *V) {
  double n = 0, s = 0, q = 0;
  for (int64_t v = 0; v < g.nvox(); v++)
    if (in(mask, v)) n += 1, s += f[v], q += double(f[v]) * double(f[v]);
  // The negated comparison also turns away a NaN sum of squares.
  if (n < 9 || !(q > 0.0)) return false;
  *V = variance(n, s, q);
  return *V > 0.0;
}

// Visits the forward pairs of axis a.
template <typename F>
void forward_pairs(const grid &g, const uint8_t *mask, int a, F fn) {
  for (int64_t v = 0; v < g.nvox(); v++) {
    // A voxel on the far face has no forward neighbour; adding the stride there would land in the
    // next row or slice, or past the image.
    if (!in(mask, v) || g.coord(v, a) + 1 >= g.len[a]) continue;
    const int64_t p = v + g.stride[a];
    if (mask != nullptr && !unmasked_partner && !mask[p]) continue;
    fn(v, p);
  }
}

// Visits the centred triples of axis a.
template <typename F>
void centred_triples(const grid &g, const uint8_t *mask, int a, F fn) {
  for (int64_t v = 0; v < g.nvox(); v++) {
    const int c = g.coord(v, a);
    // Both neighbours must exist and be in the mask; the unmasked-partner setting plays no part
    // here.
    if (!in(mask, v) || c <= 0 || c >= g.len[a] - 1) continue;
    const int64_t lo = v - g.stride[a], hi = v + g.stride[a];
    if (mask != nullptr && (!mask[lo] || !mask[hi])) continue;
    fn(lo, v, hi);
  }
}

// With Gaussian correlation the two-step value is rho^4, so R = (1 - rho^4)/(1 - rho) = 1 + rho +
// rho^2 + rho^3. This is the real root of that cubic: R = 1.875 gives rho = 0.5. Ratios between 1
// and 4 correspond to rho between 0 and 1.
double rho_from_ratio(double R) {
  const double t = std::cbrt(12.0 * std::sqrt(81.0 * R * R - 120.0 * R + 48.0) + 108.0 * R - 80.0);
  return t / 6.0 - 4.0 / (3.0 * t) - 0.3333333333333333;
}

float rho_from_ratio_single(float R) {
  const double r = double(R);
  const float t = float(std::cbrt(12.0 * std::sqrt(81.0 * r * r - 120.0 * r + 48.0) + 108.0 * r - 80.0));
  return float(double(t) / 6.0 - 4.0 / (3.0 * double(t)) - 0.3333333333333333);
}

float_triple as_triple(const float w[3]) { return float_triple{w[0], w[1], w[2]}; }

}  // namespace

void mri_fwhm_set_unmasked_partner(int flag) { unmasked_partner = flag; }
void mri_fwhm_set_abs_bias(double factor) { abs_bias = factor; }

float_triple mri_estimate_FWHM_diff1(MRI_IMAGE *im, const uint8_t *mask) {
  if (im == nullptr || mri_allzero(im)) return kRejected;
  const grid g(im);
  float_view fv(im);
  double V = 0;
  if (!whole_variance(g, fv.f, mask, &V)) return kRejected;
  float w[3];
  for (int a = 0; a < 3; a++) {
    double m = 0, s = 0, q = 0;
    forward_pairs(g, mask, a, [&](int64_t v, int64_t p) {
      const double d = double(fv.f[p]) - double(fv.f[v]);
      m += 1, s += d, q += d * d;
    });
    // The variance of a difference is 2V(1 - rho), which the next line inverts. With fewer than 6
    // pairs D = 0 makes rho 1, and width then gives -1.
    const double D = (m >= 6) ? variance(m, s, q) : 0.0;
    w[a] = width(1.0 - 0.5 * D / V, g.d[a]);
  }
  return as_triple(w);
}

float_triple mri_estimate_FWHM_diffabs(MRI_IMAGE *im, const uint8_t *mask) {
  if (im == nullptr || mri_allzero(im)) return kRejected;
  const grid g(im);
  float_view fv(im);
  double V = 0;
  if (!whole_variance(g, fv.f, mask, &V)) return kRejected;
  // Scaling by the deviation expected of uncorrelated neighbours makes the variance of u equal to
  // 1 - rho.
  const double k = 1.0 / std::sqrt(2.0 * V);
  float w3[3];
  for (int a = 0; a < 3; a++) {
    double sa = 0, sq = 0, m = 0;
    forward_pairs(g, mask, a, [&](int64_t v, int64_t p) {
      const double u = k * (double(fv.f[p]) - double(fv.f[v]));
      sa += std::fabs(u), sq += u * u, m += 1;
    });
    if (m == 0) {
      w3[a] = -1.0f;
      continue;
    }
    // For normal data the mean absolute value times sqrt(pi/2) is the standard deviation, so w * w
    // estimates 1 - rho.
    double w = 1.253314 * sa / m;
    if (w > 0.0) {
      const double e = sq / m - w * w;
      if (e > 0.0) {
        const double t = std::sqrt(e);
        // The correction shrinks by steps until it is smaller than w, so w stays positive after
        // the subtraction.
        double B = abs_bias;
        while (t * B >= w) B *= 0.888;
        w -= t * B;
      }
    }
    const double q = w * w;
    w3[a] = (q > 0.0 && q < 1.0) ? width(1.0 - q, g.d[a]) : -1.0f;
  }
  return as_triple(w3);
}

float_triple mri_estimate_FWHM_diff2(MRI_IMAGE *im, const uint8_t *mask) {
  if (im == nullptr) return kRejected;
  const grid g(im);
  float_view fv(im);
  if (fv.f == nullptr) return kRejected;  // an image without pixels
  float w[3];
  for (int a = 0; a < 3; a++) {
    double m = 0, s1 = 0, q1 = 0, s2 = 0, q2 = 0;
    centred_triples(g, mask, a, [&](int64_t lo, int64_t v, int64_t hi) {
      const double d1 = double(fv.f[hi]) - double(fv.f[v]), d2 = double(fv.f[hi]) - double(fv.f[lo]);
      m += 1, s1 += d1, q1 += d1 * d1, s2 += d2, q2 += d2 * d2;
    });
    // Too few triples leave both variances 0, which fails the test below and marks the axis -1; a
    // constant image ends the same way.
    const double V1 = (m >= 6) ? variance(m, s1, q1) : 0.0, V2 = (m >= 6) ? variance(m, s2, q2) : 0.0;
    w[a] = (V1 > 0.0 && V2 > V1) ? width(rho_from_ratio(V2 / V1), g.d[a]) : -1.0f;
  }
  return as_triple(w);
}

float_triple mri_estimate_FWHM_diffmad(MRI_IMAGE *im, const uint8_t *mask) {
  if (im == nullptr) return kRejected;
  const grid g(im);
  int64_t n = 0;
  for (int64_t v = 0; v < g.nvox(); v++) n += in(mask, v) ? 1 : 0;
  // The mask is counted before the float view is built, so a rejected image costs no conversion.
  if (n < 9) return kRejected;
  float_view fv(im);
  if (fv.f == nullptr) return kRejected;  // an image without pixels
  float w[3];
  for (int a = 0; a < 3; a++) {
    std::vector<float> d1, d2;
    centred_triples(g, mask, a, [&](int64_t lo, int64_t v, int64_t hi) {
      d1.push_back(fv.f[hi] - fv.f[v]);
      d2.push_back(fv.f[hi] - fv.f[lo]);
    });
    w[a] = -1.0f;
    if (d1.empty()) continue;
    float med, mad1, mean1, mad2, mean2;
    median_mad_meanabs_float(int(d1.size()), d1.data(), &med, &mad1, &mean1);
    median_mad_meanabs_float(int(d2.size()), d2.data(), &med, &mad2, &mean2);
    // Squared deviations stand in for variances; the factor between MAD and standard deviation
    // cancels in the ratio.
    const float M1 = mad1 * mad1, M2 = mad2 * mad2, A1 = mean1 * mean1, A2 = mean2 * mean2;
    if (!(M1 > 0.0f && M2 > M1)) continue;
    float rho = rho_from_ratio_single(M2 / M1);
    if (rho > 0.0f && rho < 1.0f) {
      w[a] = width(rho, g.d[a]);
      continue;
    }
    // Reached when the MAD ratio gave a rho outside 0 to 1, as a ratio above 4 does; mean absolute
    // differences are then tried instead.
    const float RA = A2 / A1;
    if (RA > 1.0f) {
      rho = rho_from_ratio_single(RA);
      if (rho > 0.0f && rho < 1.0f) w[a] = width(rho, g.d[a]);
    }
  }
  return as_triple(w);
}
