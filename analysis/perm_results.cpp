#include "analysis/perm_results.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "analysis/null_ties.h"
#include "numeric/stat_convert.h"

THD_perm_result *THD_perm_result_new(int ntest, int nperm) {
  if (ntest < 1 || nperm < 1) return nullptr;
  THD_perm_result *r = (THD_perm_result *)calloc(1, sizeof(THD_perm_result));
  if (!r) return nullptr;
  r->ntest = ntest;
  r->nperm = nperm;
  r->dof = -1;
  size_t nt = (size_t)ntest;
  r->stat = (float *)calloc(nt, sizeof(float));
  r->aux = (float *)calloc(nt, sizeof(float));
  r->p_unc = (float *)calloc(nt, sizeof(float));
  r->p_fwe = (float *)calloc(nt, sizeof(float));
  r->z_unc = (float *)calloc(nt, sizeof(float));
  r->z_fwe = (float *)calloc(nt, sizeof(float));
  r->max_null = (float *)calloc((size_t)nperm, sizeof(float));
  r->exceed = (int *)calloc(nt, sizeof(int));
  if (!r->stat || !r->aux || !r->p_unc || !r->p_fwe || !r->z_unc || !r->z_fwe || !r->max_null ||
      !r->exceed) {
    THD_perm_result_free(r);
    return nullptr;
  }
  return r;
}

void THD_perm_result_free(THD_perm_result *r) {
  if (!r) return;
  free(r->stat);
  free(r->aux);
  free(r->p_unc);
  free(r->p_fwe);
  free(r->z_unc);
  free(r->z_fwe);
  free(r->max_null);
  free(r->exceed);
  free(r);
}

// Ascending order with NaN first, so a NaN maximum never counts as reaching
// an observed statistic and the binary search sees a monotone predicate.
static bool nan_first_less(float a, float b) {
  if (std::isnan(a)) return !std::isnan(b);
  if (std::isnan(b)) return false;
  return a < b;
}

float THD_perm_tail_fraction(const float *sorted, int count, float x) {
  if (!sorted || count < 1) return 1.0f;
  if (!std::isfinite(x)) return 1.0f;  // a NaN or infinite statistic is never extreme
  const float f = THD_null_reach_floor(x);  // ties count
  int lo = 0, hi = count;  // first index with sorted[k] >= f
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    if (sorted[mid] >= f)
      hi = mid;
    else
      lo = mid + 1;
  }
  return (float)(count - lo) / (float)count;
}

void THD_perm_tail_fractions(const float *sample, int count, int nx, const float *x, float *out) {
  if (!x || !out || nx < 1) return;
  for (int i = 0; i < nx; i++) out[i] = 1.0f;
  if (!sample || count < 1) return;
  std::vector<std::pair<float, int>> qs;  // the finite values' tie floors, ascending
  std::vector<float> q;
  std::vector<int> reach;
  try {
    qs.reserve((size_t)nx);
    for (int i = 0; i < nx; i++)
      if (std::isfinite(x[i])) qs.emplace_back(THD_null_reach_floor(x[i]), i);  // ties count
    std::sort(qs.begin(), qs.end());
    q.resize(qs.size());
    reach.assign(qs.size() + 1, 0);
  } catch (const std::bad_alloc &) {  // one search per value instead
    std::vector<float> sorted;
    try {
      sorted.assign(sample, sample + count);
    } catch (const std::bad_alloc &) {
      return;
    }
    std::sort(sorted.begin(), sorted.end(), nan_first_less);
    for (int i = 0; i < nx; i++) out[i] = THD_perm_tail_fraction(sorted.data(), count, x[i]);
    return;
  }
  for (size_t j = 0; j < qs.size(); j++) q[j] = qs[j].first;
  // reach[j]: sample entries at or above exactly the j smallest values
  for (int k = 0; k < count; k++)
    if (!std::isnan(sample[k])) reach[(size_t)(std::upper_bound(q.begin(), q.end(), sample[k]) - q.begin())]++;
  int above = 0;  // entries at or above value j: those reaching more than j values
  for (size_t j = qs.size(); j-- > 0;) {
    above += reach[j + 1];
    out[qs[j].second] = (float)above / (float)count;
  }
}

float THD_perm_p2z(int one_sided, float p, float stat) {
  double pp = (double)p;
  if (std::isnan(pp)) pp = 1.0;
  if (pp < 1e-15) pp = 1e-15;
  if (pp > 0.999999999999999) pp = 0.999999999999999;
  double z;
  if (one_sided) {
    z = normal_upper_p2z(pp);
  } else {
    z = normal_upper_p2z(pp / 2.0);
    if (stat < 0.0f) z = -z;
  }
  return (float)z;
}

void THD_perm_result_finish(THD_perm_result *r, const unsigned char *mask) {
  if (!r) return;
  const bool two_sided = (r->one_sided == 0 && r->ftest == 0);
  if (r->max_null && r->nperm > 0) std::sort(r->max_null, r->max_null + r->nperm, nan_first_less);
  for (int i = 0; i < r->ntest; i++) {
    float st = r->stat[i];
    if ((mask && mask[i] == 0) || !std::isfinite(st)) {
      r->p_unc[i] = r->p_fwe[i] = 1.0f;
      r->z_unc[i] = r->z_fwe[i] = 0.0f;
      continue;
    }
    r->p_unc[i] = (float)r->exceed[i] / (float)r->nperm;
    float s = two_sided ? std::fabs(st) : st;
    r->p_fwe[i] = THD_perm_tail_fraction(r->max_null, r->nperm, s);
    r->z_unc[i] = THD_perm_p2z(!two_sided, r->p_unc[i], st);
    r->z_fwe[i] = THD_perm_p2z(!two_sided, r->p_fwe[i], st);
  }
}

void THD_fdr_qvalues_mask(int n, const float *p, const unsigned char *mask, float *q) {
  if (n < 1 || !q) return;
  for (int i = 0; i < n; i++) q[i] = 1.0f;
  if (!p) return;
  std::vector<std::pair<float, int>> sel;
  try {
    sel.reserve((size_t)n);
  } catch (const std::bad_alloc &) {
    return;
  }
  int m = 0;
  for (int i = 0; i < n; i++) {
    if (mask && mask[i] == 0) continue;
    m++;
    // a non-finite p is never a discovery; it counts in m but keeps q = 1
    if (std::isfinite(p[i])) sel.emplace_back(p[i], i);
  }
  if (m == 0) return;
  std::sort(sel.begin(), sel.end(),
            [](const std::pair<float, int> &a, const std::pair<float, int> &b) {
              return a.first < b.first;
            });
  float r = 1.0f;
  const float fm = (float)m;
  for (int i = (int)sel.size(); i >= 1; i--) {
    float v = sel[(size_t)i - 1].first * fm;
    v = v / (float)i;
    if (v < r) r = v;
    q[sel[(size_t)i - 1].second] = std::min(1.0f, r);
  }
}

void THD_fdr_qvalues(int n, const float *p, float *q) { THD_fdr_qvalues_mask(n, p, nullptr, q); }

void THD_float_max_into(int n, float *dst, const float *src) {
  if (n < 1 || !dst || !src) return;
  // Written as a select so that it compiles to vector max instructions
  // (which take dst, as the comparison does, when src is NaN).
  for (int i = 0; i < n; i++) dst[i] = src[i] > dst[i] ? src[i] : dst[i];
}
