// Subject-bootstrap percentile intervals of RDM effects at one location.
#include "analysis/boot_intervals.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "analysis/boot_pairs.h"
#include "analysis/commonality.h"
#include "analysis/intervals.h"
#include "analysis/joint_regression.h"
#include "analysis/rdm_compare.h"

namespace {

bool usable_inputs(const THD_rdm *neural, const THD_boot_set *bs, const THD_rdm_work *work) {
  return neural != nullptr && bs != nullptr && bs->nboot > 0 && bs->index != nullptr && work != nullptr &&
         bs->n == neural->n && work->npair >= bs->n * (bs->n - 1) / 2;
}

// The shared loop of the model and contrast intervals: B null gives the
// comparison with A, otherwise the difference of the two comparisons.
void compare_interval(const THD_rdm *neural, const THD_rdm *A, const THD_rdm *B, int metric,
                      const THD_boot_set *bs, THD_rdm_work *work, float *draws, float alpha, int *flag,
                      float *lo, float *hi) {
  *lo = *hi = 0.0f;
  if (!usable_inputs(neural, bs, work) || A == nullptr || draws == nullptr || flag == nullptr) return;
  const THD_rdm *r[3] = {neural, A, B};
  float *v[3] = {work->vec[0], work->vec[1], work->vec[2]};
  const int k = B != nullptr ? 3 : 2;
  int S = 0;
  for (int b = 0; b < bs->nboot; b++) {
    if (THD_boot_distinct(bs, b, flag) < 3) continue;
    const int c = THD_boot_pairs(bs, b, k, r, v);
    if (c <= 2) continue;
    float val = THD_rdm_compare(c, v[0], v[1], metric, work->vec[4], work->vec[5]);
    if (B != nullptr) val -= THD_rdm_compare(c, v[0], v[2], metric, work->vec[4], work->vec[5]);
    // A comparison that is undefined on this resample (a model constant on
    // the drawn pairs) has no place in an ordered percentile.
    if (!std::isfinite(val)) continue;
    draws[S++] = val;
  }
  THD_percentile_interval_mix(S, draws, alpha, lo, hi);
}

}  // namespace

void rsa_boot_ci_model(const THD_rdm *neural, const THD_rdm *model, int metric, const THD_boot_set *bs,
                       THD_rdm_work *work, float *draws, float alpha, int *flag, float *lo, float *hi) {
  compare_interval(neural, model, nullptr, metric, bs, work, draws, alpha, flag, lo, hi);
}

void rsa_boot_ci_contrast(const THD_rdm *neural, const THD_rdm *A, const THD_rdm *B, int metric, const THD_boot_set *bs,
                          THD_rdm_work *work, float alpha, float *draws, int *flag, float *lo, float *hi) {
  if (B == nullptr) {
    *lo = *hi = 0.0f;
    return;
  }
  compare_interval(neural, A, B, metric, bs, work, draws, alpha, flag, lo, hi);
}

void rsa_boot_ci_fit(const THD_rdm *neural, int K, THD_rdm *const *models, int J, THD_rdm *const *nuis, int rank_mode,
                     float alpha, int joint, const THD_boot_set *bs, THD_rdm_work *work, float *ybuf,
                     float *const *cols, float *coefs, float *coef_out, int *flag, float *const *lo, float *const *hi,
                     int loc) {
  if (K < 1) return;
  for (int l = 0; l < K; l++) lo[l][loc] = hi[l][loc] = 0.0f;
  if (!usable_inputs(neural, bs, work) || ybuf == nullptr || cols == nullptr || coefs == nullptr ||
      coef_out == nullptr || flag == nullptr || J < 0)
    return;
  const int nb = bs->nboot;
  std::vector<const THD_rdm *> r;
  std::vector<float *> v;
  r.push_back(neural), v.push_back(ybuf);
  for (int l = 0; l < K; l++) r.push_back(models[l]), v.push_back(cols[l]);
  for (int j = 0; j < J; j++) r.push_back(nuis[j]), v.push_back(cols[K + j]);
  for (const THD_rdm *x : r)
    if (x == nullptr) return;
  std::vector<const float *> sep(1 + (size_t)J);
  int s = 0;
  for (int b = 0; b < nb; b++) {
    if (THD_boot_distinct(bs, b, flag) < 3) continue;
    const int c = THD_boot_pairs(bs, b, (int)r.size(), r.data(), v.data());
    if (c <= 2) continue;
    bool ok = true;
    if (joint) {
      ok = THD_rdm_joint_regress(c, ybuf, K + J, (const float *const *)cols, rank_mode, work, coef_out) == 1;
      for (int l = 0; l < K && ok; l++) ok = std::isfinite(coef_out[l]);
      if (ok)
        for (int l = 0; l < K; l++) coefs[(size_t)l * nb + s] = coef_out[l];
    } else {
      for (int l = 0; l < K && ok; l++) {
        sep[0] = cols[l];
        for (int j = 0; j < J; j++) sep[1 + j] = cols[K + j];
        ok = THD_rdm_joint_regress(c, ybuf, 1 + J, sep.data(), rank_mode, work, coef_out) == 1 &&
             std::isfinite(coef_out[0]);
        if (ok) coefs[(size_t)l * nb + s] = coef_out[0];
      }
    }
    // A failed fit leaves nothing trustworthy in the output: the draw is
    // not counted.
    if (ok) s++;
  }
  if (s < 1) return;
  for (int l = 0; l < K; l++) THD_percentile_interval_mix(s, coefs + (size_t)l * nb, alpha, &lo[l][loc], &hi[l][loc]);
}

void THD_rdm_boot_ci_commonality(const THD_rdm *neural, int nmodel, const THD_rdm *const *models, int rank_mode,
                             const THD_boot_set *bs, THD_rdm_work *work, float alpha, float *ybuf,
                             float *const *cols, float *vals, int *flag, float *lo, float *hi) {
  const int S = nmodel == 3 ? 10 : 5;
  for (int k = 0; k < S; k++) lo[k] = hi[k] = 0.0f;
  if (!usable_inputs(neural, bs, work) || (nmodel != 2 && nmodel != 3) || ybuf == nullptr || cols == nullptr ||
      vals == nullptr || flag == nullptr)
    return;
  for (int j = 0; j < nmodel; j++)
    if (models[j] == nullptr) return;
  const int nb = bs->nboot;
  int V = 0;
  float out[10];
  for (int b = 0; b < nb; b++) {
    if (THD_boot_distinct(bs, b, flag) < 3) continue;
    const THD_rdm *r[4] = {neural, models[0], models[1], nmodel == 3 ? models[2] : nullptr};
    float *v[4] = {ybuf, cols[0], cols[1], cols[2]};
    const int c = THD_boot_pairs(bs, b, 1 + nmodel, r, v);
    if (c <= 2) continue;
    const int bad = nmodel == 2 ? THD_commonality2(c, ybuf, cols[0], cols[1], rank_mode, work, out)
                                : THD_commonality3(c, ybuf, cols[0], cols[1], cols[2], rank_mode, work, out);
    // Failed draws and draws with a non-finite component are skipped: a NaN draw would spread into the interval.
    if (bad) continue;
    bool finite = true;
    for (int k = 0; k < S; k++) finite = finite && std::isfinite(out[k]);
    if (!finite) continue;
    for (int k = 0; k < S; k++) vals[(size_t)k * nb + V] = out[k];
    V++;
  }
  for (int k = 0; k < S; k++) {
    float *vk = vals + (size_t)k * nb;
    if (V < 1) {
      lo[k] = hi[k] = 0.0f;
      continue;
    }
    qsort(vk, (size_t)V, sizeof(float), rsa_float_order);
    lo[k] = THD_percentile_mix(V, vk, alpha / 2.0f);
    hi[k] = THD_percentile_mix(V, vk, 1.0f - alpha / 2.0f);
  }
}
