#include "analysis/group_tests.h"

#include <cfloat>
#include <cmath>
#include <new>
#include <vector>

#include "analysis/null_ties.h"
#include "analysis/perm_sets.h"
#include "numeric/stat_convert.h"

namespace {

float t_of(int n, const float *v, bool nan_as_zero_spread) {
  float s = 0.0f, big = 0.0f;
  for (int i = 0; i < n; i++) s += v[i], big = std::fmax(big, std::fabs(v[i]));
  const float mean = s / (float)n;
  float ss = 0.0f;
  for (int i = 0; i < n; i++) ss += (v[i] - mean) * (v[i] - mean);
  const float sd = std::sqrt(ss / (float)(n - 1));
  // A spread within the rounding of the float mean (n units in the last place of the values) is zero spread: equal
  // values whose sum rounds (0.1, not 0.5) gave a t of millions instead of the 1e30 mark.
  if (sd <= (float)n * FLT_EPSILON * big || (nan_as_zero_spread && std::isnan(sd)))
    return (mean > 0.0f) ? 1e30f : (mean < 0.0f) ? -1e30f : 0.0f;
  return mean / (sd / std::sqrt((float)n));
}

THD_rdm_test finish(float stat, float p, int nperm) {
  THD_rdm_test t;
  t.stat = stat;
  t.nperm = nperm;
  if (!std::isfinite(stat)) {  // never extreme
    t.p = 1.0f;
    t.z = 0.0f;
    return t;
  }
  t.p = p;
  t.z = THD_p2z_signed(p, stat);
  return t;
}

THD_rdm_test failed(float stat, const THD_perm_set *set) {
  THD_rdm_test t;
  t.stat = stat;
  t.p = 1.0f;
  t.z = 0.0f;
  t.nperm = set ? set->nperm : 0;
  return t;
}

}  // namespace

float THD_onesample_t(int n, const float *values) {
  // One value has a NaN spread (0 / 0): the 1e30 convention by the sign of
  // its mean.  No values at all have no mean either: 0.
  if (n < 1 || values == nullptr) return 0.0f;
  return t_of(n, values, true);
}

THD_rdm_test THD_group_signflip_ttest(int n, const float *values, const THD_perm_set *set,
                                      float *null_store) {
  // Fewer than two values have no spread to test: statistic 0, p 1, z 0.
  if (n < 2 || values == nullptr) return failed(0.0f, nullptr);
  const float t = t_of(n, values, false);
  if (set == nullptr) {
    // A NaN t (a subject value that is NaN) is never extreme; the Student
    // tail is not evaluated for it.
    const float p = std::isnan(t) ? 1.0f : (float)ttest_t2p(std::fabs(t), n - 1);
    THD_rdm_test r = finish(t, p, 0);
    return r;
  }
  std::vector<float> y;
  try {
    y.resize((size_t)n);
  } catch (const std::bad_alloc &) {
    return failed(t, set);
  }
  // Flips whose t equals the observed one up to the rounding of their
  // float sums count (analysis/null_ties.h).
  const float at = THD_null_reach_floor(std::fabs(t));
  int count = 0;
  for (int k = 0; k < set->nperm; k++) {
    const int8_t *sg = set->sign + (size_t)k * set->n;
    for (int i = 0; i < n; i++) y[i] = (float)sg[i] * values[i];
    const float v = std::fabs(t_of(n, y.data(), false));
    if (v >= at) count++;
    if (null_store != nullptr) null_store[k] = v;
  }
  return finish(t, (float)count / (float)set->nperm, set->nperm);
}

THD_rdm_test THD_group_signedrank_test(int n, const float *values, const THD_perm_set *set,
                                       float *null_store) {
  if (n < 1 || values == nullptr) return failed(0.0f, nullptr);
  std::vector<float> absv, rk, sr;
  try {
    absv.resize((size_t)n);
    rk.resize((size_t)n);
    sr.resize((size_t)n);
  } catch (const std::bad_alloc &) {
    return failed(0.0f, set);
  }
  for (int i = 0; i < n; i++) absv[i] = std::fabs(values[i]);
  THD_rdm_rank(n, absv.data(), rk.data());
  float W = 0.0f;
  for (int i = 0; i < n; i++) {
    const float sg = (values[i] > 0.0f) ? 1.0f : (values[i] < 0.0f) ? -1.0f : 0.0f;
    sr[i] = sg * rk[i];
    W += sr[i];
  }
  if (set == nullptr) {
    double V = 0.0;
    for (int i = 0; i < n; i++) V += (double)sr[i] * sr[i];
    const float p = (V > 0.0) ? (float)std::erfc(std::fabs(W) / std::sqrt(V) / std::sqrt(2.0)) : 1.0f;
    return finish(W, p, 0);
  }
  // W and every W_k are sums of half-integer ranks, exact in float (below
  // 2^23), so equal sums are equal floats and a plain comparison counts every
  // tie; the tie floor of the t test would merge neighbouring sums (0.5
  // apart) once |W| passes 2^16.
  const float aw = std::fabs(W);
  int count = 0;
  for (int k = 0; k < set->nperm; k++) {
    const int8_t *sg = set->sign + (size_t)k * set->n;
    float w = 0.0f;
    for (int i = 0; i < n; i++) w += (float)sg[i] * sr[i];
    const float v = std::fabs(w);
    if (v >= aw) count++;
    if (null_store != nullptr) null_store[k] = v;
  }
  return finish(W, (float)count / (float)set->nperm, set->nperm);
}
