// Subject-bootstrap intervals of RDM effects at one location: the group's
// estimate less and plus the larger of the draws' tails from their median.
#include "analysis/boot_intervals.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/commonality.h"
#include "analysis/intervals.h"
#include "analysis/joint_regression.h"
#include "analysis/rdm_compare.h"

namespace {

constexpr float kUnbounded = 3.4028235e38f;

bool usable_inputs(const THD_rdm *neural, const THD_boot_set *bs, const THD_rdm_work *work) {
  return neural != nullptr && bs != nullptr && bs->nboot > 0 && bs->index != nullptr && work != nullptr &&
         bs->n == neural->n && work->npair >= bs->n * (bs->n - 1) / 2;
}

// The whole group's pair vectors of k RDMs (every model's own entries, as
// the estimate takes them); returns their number.
int group_pairs(int k, const THD_rdm *const *rdm, float *const *out) {
  const int n = rdm[0]->n;
  int c = 0;
  for (int l = 0; l < n; l++)
    for (int m = l + 1; m < n; m++, c++)
      for (int j = 0; j < k; j++) out[j][c] = rdm[j]->mat[(size_t)l * n + m];
  return c;
}

// Limits of S finite draws (sorted here) about the estimate est: est less
// and plus the larger of the draws' two tails from their median, kept
// within [floor, ceil] (and always holding est).
void centred_limits(int S, float *vals, float alpha, float est, float floor, float ceil, float *lo, float *hi) {
  THD_percentile_interval_mix(S, vals, alpha, lo, hi);
  if (S < 1 || !std::isfinite(est)) return;
  const double med = THD_percentile_mix(S, vals, 0.5);
  const double tail = std::max(med - (double)*lo, (double)*hi - med);  // >= 0: the limits never pass est
  *lo = (float)((double)est - tail);
  *hi = (float)((double)est + tail);
  *lo = std::max(*lo, std::min(floor, est));
  *hi = std::min(*hi, std::max(ceil, est));
}

// The shared loop of the model and contrast intervals: B null gives the
// comparison with A, otherwise the difference of the two comparisons.
void compare_interval(const THD_rdm *neural, const THD_rdm *A, const THD_rdm *B, int metric,
                      const THD_boot_set *bs, THD_rdm_work *work, float *draws, float alpha, int *flag,
                      float *lo, float *hi, THD_boot_ranks *ra, THD_boot_ranks *rb) {
  *lo = *hi = 0.0f;
  if (!usable_inputs(neural, bs, work) || A == nullptr || draws == nullptr || flag == nullptr) return;
  const THD_rdm *r[3] = {neural, A, B};
  THD_boot_ranks *src[3] = {nullptr, ra, rb};
  float *v[3] = {work->vec[0], work->vec[1], work->vec[2]};
  const int k = B != nullptr ? 3 : 2;
  auto value = [&](int c) {
    float val = THD_rdm_compare(c, v[0], v[1], metric, work->vec[4], work->vec[5]);
    if (B != nullptr) val -= THD_rdm_compare(c, v[0], v[2], metric, work->vec[4], work->vec[5]);
    return val;
  };
  const float est = value(group_pairs(k, r, v));
  int S = 0;
  for (int b = 0; b < bs->nboot; b++) {
    if (THD_boot_distinct(bs, b, flag) < 3) continue;
    const int c = THD_boot_pairs_ranked(bs, b, k, r, src, v);
    if (c <= 2) continue;
    const float val = value(c);
    // A comparison that is undefined on this resample (a model constant on
    // the drawn pairs) has no place in an ordered percentile.
    if (!std::isfinite(val)) continue;
    draws[S++] = val;
  }
  const float bound = B != nullptr ? 2.0f : 1.0f;
  centred_limits(S, draws, alpha, est, -bound, bound, lo, hi);
}

}  // namespace

void rsa_boot_ci_model(const THD_rdm *neural, const THD_rdm *model, int metric, const THD_boot_set *bs,
                       THD_rdm_work *work, float *draws, float alpha, int *flag, float *lo, float *hi,
                       THD_boot_ranks *model_ranks) {
  compare_interval(neural, model, nullptr, metric, bs, work, draws, alpha, flag, lo, hi, model_ranks, nullptr);
}

void rsa_boot_ci_contrast(const THD_rdm *neural, const THD_rdm *A, const THD_rdm *B, int metric, const THD_boot_set *bs,
                          THD_rdm_work *work, float alpha, float *draws, int *flag, float *lo, float *hi,
                          THD_boot_ranks *ranks_a, THD_boot_ranks *ranks_b) {
  if (B == nullptr) {
    *lo = *hi = 0.0f;
    return;
  }
  compare_interval(neural, A, B, metric, bs, work, draws, alpha, flag, lo, hi, ranks_a, ranks_b);
}

void rsa_boot_ci_fit(const THD_rdm *neural, int K, THD_rdm *const *models, int J, THD_rdm *const *nuis, int rank_mode,
                     float alpha, int joint, const THD_boot_set *bs, THD_rdm_work *work, float *ybuf,
                     float *const *cols, float *coefs, float *coef_out, int *flag, float *const *lo, float *const *hi,
                     int loc, THD_boot_ranks *const *ranks) {
  if (K < 1) return;
  for (int l = 0; l < K; l++) lo[l][loc] = hi[l][loc] = 0.0f;
  if (!usable_inputs(neural, bs, work) || ybuf == nullptr || cols == nullptr || coefs == nullptr ||
      coef_out == nullptr || flag == nullptr || J < 0)
    return;
  const int nb = bs->nboot;
  std::vector<const THD_rdm *> r;
  std::vector<THD_boot_ranks *> src;
  std::vector<float *> v;
  r.push_back(neural), src.push_back(nullptr), v.push_back(ybuf);
  for (int l = 0; l < K; l++)
    r.push_back(models[l]), src.push_back(ranks != nullptr ? ranks[l] : nullptr), v.push_back(cols[l]);
  for (int j = 0; j < J; j++) r.push_back(nuis[j]), src.push_back(nullptr), v.push_back(cols[K + j]);
  for (const THD_rdm *x : r)
    if (x == nullptr) return;
  std::vector<const float *> sep(1 + (size_t)J);
  // The K coefficients of the pairs in the buffers into out[l * stride]; false when a fit fails.
  auto fit = [&](int c, float *out, size_t stride) {
    if (joint) {
      if (THD_rdm_joint_regress(c, ybuf, K + J, (const float *const *)cols, rank_mode, work, coef_out) != 1)
        return false;
      for (int l = 0; l < K; l++)
        if (!std::isfinite(coef_out[l])) return false;
      for (int l = 0; l < K; l++) out[(size_t)l * stride] = coef_out[l];
      return true;
    }
    for (int l = 0; l < K; l++) {
      sep[0] = cols[l];
      for (int j = 0; j < J; j++) sep[1 + j] = cols[K + j];
      if (THD_rdm_joint_regress(c, ybuf, 1 + J, sep.data(), rank_mode, work, coef_out) != 1 ||
          !std::isfinite(coef_out[0]))
        return false;
      out[(size_t)l * stride] = coef_out[0];
    }
    return true;
  };
  std::vector<float> est((size_t)K, std::nanf(""));
  if (!fit(group_pairs((int)r.size(), r.data(), v.data()), est.data(), 1))
    std::fill(est.begin(), est.end(), std::nanf(""));
  int s = 0;
  for (int b = 0; b < nb; b++) {
    if (THD_boot_distinct(bs, b, flag) < 3) continue;
    const int c = THD_boot_pairs_ranked(bs, b, (int)r.size(), r.data(), src.data(), v.data());
    if (c <= 2) continue;
    // A failed fit leaves nothing trustworthy in the output: the draw is
    // not counted (a later draw overwrites what it left).
    if (fit(c, coefs + s, (size_t)nb)) s++;
  }
  if (s < 1) return;
  for (int l = 0; l < K; l++)
    centred_limits(s, coefs + (size_t)l * nb, alpha, est[l], -kUnbounded, kUnbounded, &lo[l][loc], &hi[l][loc]);
}

void THD_rdm_boot_ci_commonality(const THD_rdm *neural, int nmodel, const THD_rdm *const *models, int rank_mode,
                             const THD_boot_set *bs, THD_rdm_work *work, float alpha, float *ybuf,
                             float *const *cols, float *vals, int *flag, float *lo, float *hi,
                             THD_boot_ranks *const *ranks) {
  const int S = nmodel == 3 ? 10 : 5;
  for (int k = 0; k < S; k++) lo[k] = hi[k] = 0.0f;
  if (!usable_inputs(neural, bs, work) || (nmodel != 2 && nmodel != 3) || ybuf == nullptr || cols == nullptr ||
      vals == nullptr || flag == nullptr)
    return;
  for (int j = 0; j < nmodel; j++)
    if (models[j] == nullptr) return;
  const int nb = bs->nboot;
  const THD_rdm *r[4] = {neural, models[0], models[1], nmodel == 3 ? models[2] : nullptr};
  THD_boot_ranks *src[4] = {nullptr, ranks != nullptr ? ranks[0] : nullptr, ranks != nullptr ? ranks[1] : nullptr,
                            ranks != nullptr && nmodel == 3 ? ranks[2] : nullptr};
  float *v[4] = {ybuf, cols[0], cols[1], cols[2]};
  float out[10];
  // The S parts of the pairs in the buffers into out; false when refused or not finite.
  auto parts = [&](int c) {
    const int bad = nmodel == 2 ? THD_commonality2(c, ybuf, cols[0], cols[1], rank_mode, work, out)
                                : THD_commonality3(c, ybuf, cols[0], cols[1], cols[2], rank_mode, work, out);
    if (bad) return false;
    for (int k = 0; k < S; k++)
      if (!std::isfinite(out[k])) return false;
    return true;
  };
  float est[10];
  const bool have_est = parts(group_pairs(1 + nmodel, r, v));
  for (int k = 0; k < S; k++) est[k] = have_est ? out[k] : std::nanf("");
  int V = 0;
  for (int b = 0; b < nb; b++) {
    if (THD_boot_distinct(bs, b, flag) < 3) continue;
    const int c = THD_boot_pairs_ranked(bs, b, 1 + nmodel, r, src, v);
    if (c <= 2) continue;
    // Failed draws and draws with a non-finite component are skipped: a NaN draw would spread into the interval.
    if (!parts(c)) continue;
    for (int k = 0; k < S; k++) vals[(size_t)k * nb + V] = out[k];
    V++;
  }
  if (V < 1) return;
  // The unique parts (first) and partial R2 (last) lie in 0..1, the shared parts between them in -1..1.
  const int nuniq = nmodel, first_partial = nmodel == 3 ? 7 : 3;
  for (int k = 0; k < S; k++) {
    const bool nonneg = k < nuniq || k >= first_partial;
    centred_limits(V, vals + (size_t)k * nb, alpha, est[k], nonneg ? 0.0f : -1.0f, 1.0f, &lo[k], &hi[k]);
  }
}
