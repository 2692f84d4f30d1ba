/*
 * Estimates correlations and straight-line fits with bootstrap confidence limits or bias
 * correction. The callers compute a statistic on the full data, recompute it on samples drawn with
 * replacement, and pass the replicates with the full-data value to the two bias-correcting
 * functions. Those sort the replicates, measure how far the estimate lies from their median, and
 * read off shifted percentiles. The paired-data functions draw sample points from the global
 * lrand48 sequence, while the vector-set function draws whole vectors from its own seeded state.
 */
#include "dataset/series/bootstrap.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "dataset/series/correlation.h"
#include "numeric/principal_vector.h"
#include "numeric/sort.h"
#include "numeric/stat_convert.h"
#include "runtime/trace.h"

namespace {
constexpr int kNboot = 960;

double Phi(double t) { return 1.0 - normal_upper_p(t); }

// Interpolated sorted replicate at the bias-corrected target t.
float value_at(int nboot, const float *r, double t) {
  const float pos = (float)(Phi(t) * nboot);
  const int k = (int)pos;
  // Capping i at nboot-2 keeps r[i+1] inside the array.
  const int i = (k < nboot - 1) ? k : nboot - 2;
  const float f = pos - (float)k;
  return (1.0f - f) * r[i] + f * r[i + 1];
}

// Sorts r and gives the clipped bias correction; false when the estimate
// is not inside the replicates.
bool bias_z0(int nboot, float *r, float estim, float &z0) {
  qsort_float(nboot, r);
  int d = 0;
  while (d < nboot && r[d] < estim) d++;
  // Needs at least two replicates below the estimate and more than one not below it. Constant
  // replicates equal to the estimate give d=0 and fail here.
  if (d < 2 || d >= nboot - 1) return false;
  // If 384 of 960 replicates lie below the estimate, the fraction is 384.5/960, about 0.4, and z0
  // is about -0.25. The replicates run high, so the target 2*z0 moves the centre down to about
  // rank 295. The half count stands for the estimate's place between two ranks.
  z0 = (float)normal_upper_p2z(1.0 - (double)((d + 0.5f) / (float)nboot));
  if (z0 < -0.5f) z0 = -0.5f;
  if (z0 > 0.5f) z0 = 0.5f;
  return true;
}

}  // namespace

float_triple THD_bootstrap_confinv(int nboot, float *rboot, float estim, float alpha) {
  ENTRY("THD_bootstrap_confinv");
  float_triple res{0, 0, 0};
  if (nboot < 100 || rboot == nullptr) RETURN(res);
  // An alpha outside the open range 0.001 to 0.9 is replaced by a tail of 0.025 per side.
  float h = (alpha >= 0.9f || alpha <= 0.001f) ? 0.025f : 0.5f * alpha;
  // Keeps about five replicates in each tail: 100 replicates with h=0.025 give 2.5, so h becomes
  // 0.05.
  if ((int)(h * nboot) <= 4) h = 5.0f / nboot;
  // The upper-tail probability is 1-h, so za is negative, about -1.96 for h=0.025. That makes a
  // the lower limit, b the corrected centre and c the upper limit.
  const float za = (float)normal_upper_p2z(1.0 - h);
  float z0;
  // Zeros in all three fields tell the caller that no interval was found.
  if (!bias_z0(nboot, rboot, estim, z0)) RETURN(res);
  res.a = value_at(nboot, rboot, 2.0 * z0 + za);
  res.b = value_at(nboot, rboot, 2.0 * z0);
  res.c = value_at(nboot, rboot, 2.0 * z0 - za);
  RETURN(res);
}

// Falls back to the uncorrected estimate when there are too few replicates or the estimate lies
// outside their bulk. Like the interval function, it sorts rboot.
float THD_bootstrap_biascorr(int nboot, float *rboot, float estim) {
  if (nboot < 50 || rboot == nullptr) return estim;
  float z0;
  if (!bias_z0(nboot, rboot, estim, z0)) return estim;
  return value_at(nboot, rboot, 2.0 * z0);
}

float THD_spearman_corr_indexed(int n, const int *idx, const float *x, const float *y) {
  if (n < 2 || x == nullptr || y == nullptr) return 0.0f;
  // The correlation routine works in place, so it gets gathered copies. A null idx means the
  // original order.
  std::vector<float> xx((size_t)n), yy((size_t)n);
  for (int i = 0; i < n; i++) {
    const int q = idx ? idx[i] : i;
    xx[i] = x[q];
    yy[i] = y[q];
  }
  return THD_spearman_corr_inplace(n, xx.data(), yy.data());
}

void THD_spearman_corr_boot(int n, const float *x, const float *y, float_triple *out) {
  ENTRY("THD_spearman_corr_boot");
  if (x == nullptr || y == nullptr || out == nullptr || n < 5) EXRETURN;
  const float rho = THD_spearman_corr_indexed(n, nullptr, x, y);
  std::vector<float> rb(kNboot);
  std::vector<int> idx((size_t)n);
  for (int b = 0; b < kNboot; b++) {
    // One index list serves both x and y, which keeps the pairs together. Repeated indices are
    // expected, as this is sampling with replacement.
    for (int i = 0; i < n; i++) idx[i] = (int)(lrand48() % n);
    rb[b] = THD_spearman_corr_indexed(n, idx.data(), x, y);
  }
  // If no interval can be formed, the limits in out are both 0 while rho is still reported. The
  // corrected centre c.b is not used.
  const float_triple c = THD_bootstrap_confinv(kNboot, rb.data(), rho, 0.05f);
  *out = float_triple{rho, c.a, c.c};
  EXRETURN;
}

// Returns slope in a, intercept in b and correlation in c. For x = 1, 2, 3 and y = 3, 5, 7 the
// sums are xx=2, yy=8 and xy=4, giving 2, 1 and 1.
float_triple THD_linear_fit_indexed(int n, const int *idx, const float *x, const float *y) {
  float_triple r{0, 0, 0};
  if (n <= 0 || x == nullptr || y == nullptr) return r;
  float sx = 0, sy = 0;
  for (int i = 0; i < n; i++) {
    const int q = idx ? idx[i] : i;
    sx += x[q];
    sy += y[q];
  }
  const float mx = sx / n, my = sy / n;
  float xx = 0, yy = 0, xy = 0;
  for (int i = 0; i < n; i++) {
    const int q = idx ? idx[i] : i;
    const float dx = x[q] - mx, dy = y[q] - my;
    xx += dx * dx;
    yy += dy * dy;
    xy += dx * dy;
  }
  // A resample can pick one point n times, leaving no spread. The zeros returned then avoid
  // dividing by zero, and they also cover a constant y.
  if (xx <= 0.0f || yy <= 0.0f) return r;
  r.a = xy / xx;
  r.b = (xx * my - mx * xy) / xx;
  r.c = xy / std::sqrt(xx * yy);
  return r;
}

void THD_pearson_corr_boot(int n, const float *x, const float *y, float_triple *rr, float_triple *aa,
                           float_triple *bb) {
  if (x == nullptr || y == nullptr || n < 5 || (rr == nullptr && aa == nullptr && bb == nullptr)) return;
  const float_triple est = THD_linear_fit_indexed(n, nullptr, x, y);
  // One set of resamples feeds all three statistics: ra takes the correlation, rs the slope and ri
  // the intercept. Each output is optional, and its array is sorted separately at the end.
  std::vector<float> ra(kNboot), rs(kNboot), ri(kNboot);
  std::vector<int> idx((size_t)n);
  for (int b = 0; b < kNboot; b++) {
    for (int i = 0; i < n; i++) idx[i] = (int)(lrand48() % n);
    const float_triple f = THD_linear_fit_indexed(n, idx.data(), x, y);
    rs[b] = f.a;
    ri[b] = f.b;
    ra[b] = f.c;
  }
  if (rr) {
    const float_triple c = THD_bootstrap_confinv(kNboot, ra.data(), est.c, 0.05f);
    *rr = float_triple{est.c, c.a, c.c};
  }
  if (aa) {
    const float_triple c = THD_bootstrap_confinv(kNboot, rs.data(), est.a, 0.05f);
    *aa = float_triple{est.a, c.a, c.c};
  }
  if (bb) {
    const float_triple c = THD_bootstrap_confinv(kNboot, ri.data(), est.b, 0.05f);
    *bb = float_triple{est.b, c.a, c.c};
  }
}

namespace {

// A positive xtyp means an array of vector pointers; otherwise the vectors lie end to end, with
// vector k starting at k*nlen.
const float *set_vector(int xtyp, void *xx, int k, int nlen) {
  return (xtyp > 0) ? static_cast<float **>(xx)[k] : static_cast<float *>(xx) + (size_t)k * nlen;
}

}  // namespace

float THD_bootstrap_vectcorr(int nlen, int nboot, int use_pv, int xtyp, int nx, void *xx, int ny, void *yy) {
  ENTRY("THD_bootstrap_vectcorr");
  if (xx == nullptr || yy == nullptr || nlen < 3 || nx < 1 || ny < 1) RETURN(0.0f);
  if (nx == 1 && ny == 1)
    RETURN(THD_pearson_corr_float(nlen, set_vector(xtyp, xx, 0, nlen), set_vector(xtyp, yy, 0, nlen)));
  std::vector<float> xbar((size_t)nlen), ybar((size_t)nlen);
  mean_vector(nlen, nx, xtyp, xx, xbar.data());
  mean_vector(nlen, ny, xtyp, yy, ybar.data());
  // With fewer than six vectors in both sets there is no resampling, just the correlation of the
  // two mean vectors.
  if (nx < 6 && ny < 6) RETURN(THD_pearson_corr_float(nlen, xbar.data(), ybar.data()));
  // The floor of 50 matches the smallest count that THD_bootstrap_biascorr will correct.
  const int B = (nboot >= 51) ? nboot : 50;
  unsigned short state[3];
  // Seeding from the sizes makes repeated calls with the same input draw the same samples,
  // independent of the global generator. principal_vector receives this state too, so the order of
  // calls affects the draws.
  state[0] = (unsigned short)(nlen + nx + ny);
  state[1] = (unsigned short)(0x5a84a6ebu & 0xffffu);
  state[2] = (unsigned short)(0x5a84a6ebu >> 16);
  // One workspace serves both sets, so it is sized for the larger.
  const int mxy = (nx > ny) ? nx : ny;
  float *ws = use_pv ? pv_workspace_alloc(nlen, mxy) : nullptr;
  std::vector<float> u((size_t)nlen), v((size_t)nlen);
  auto summarise = [&](int m, int typ, void *set, const std::vector<float> &bar, std::vector<float> &out) {
    if (use_pv)
      principal_vector(nlen, m, typ, set, out.data(), const_cast<float *>(bar.data()), ws, state);
    else
      mean_vector(nlen, m, typ, set, out.data());
  };
  summarise(nx, xtyp, xx, xbar, u);
  summarise(ny, xtyp, yy, ybar, v);
  const float r0 = THD_pearson_corr_float(nlen, u.data(), v.data());
  std::vector<float> rb((size_t)B);
  std::vector<const float *> px((size_t)nx), py((size_t)ny);
  for (int b = 0; b < B; b++) {
    // A set under six vectors is not resampled and keeps its full-set summary in u or v for each
    // replicate.
    if (nx >= 6) {
      for (int q = 0; q < nx; q++) px[q] = set_vector(xtyp, xx, (int)(nrand48(state) % nx), nlen);
      // The draws are stored as pointers, so the type passed is 1 whatever xtyp the caller used.
      // The mean still comes from the full set.
      summarise(nx, 1, px.data(), xbar, u);
    }
    if (ny >= 6) {
      for (int q = 0; q < ny; q++) py[q] = set_vector(xtyp, yy, (int)(nrand48(state) % ny), nlen);
      summarise(ny, 1, py.data(), ybar, v);
    }
    rb[b] = THD_pearson_corr_float(nlen, u.data(), v.data());
  }
  // ws is null when use_pv is off, and free accepts that.
  free(ws);
  RETURN(THD_bootstrap_biascorr(B, rb.data(), r0));
}
