// Centred paired bootstrap tests of a difference between two models.
#include "analysis/boot_superiority.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>
#include <vector>

#include "analysis/boot_pairs.h"
#include "analysis/null_ties.h"
#include "analysis/perm_results.h"
#include "analysis/rdm_compare.h"

namespace {

// Each subject's mean of za - zb over the folds valid in both (NaN when none
// is, or when the mean is not finite); returns the number of finite means
// and their sum.
int fold_differences(int S, int F, const float *za, const unsigned char *fa, const float *zb,
                     const unsigned char *fb, float *d, double &dsum) {
  int J = 0;
  dsum = 0.0;
  for (int s = 0; s < S; s++) {
    d[s] = std::nanf("");
    double sum = 0.0;
    int c = 0;
    for (int v = 0; v < F; v++) {
      const size_t k = (size_t)v + (size_t)F * s;
      if (fa[k] && fb[k]) sum += (double)za[k] - zb[k], c++;
    }
    if (c == 0) continue;
    // A subject without a finite difference would make d undefined while
    // the draws leave it out: it takes no part in either.
    const float ds = (float)(sum / c);
    if (std::isfinite(ds)) d[s] = ds, dsum += d[s], J++;
  }
  return J;
}

}  // namespace

THD_rdm_test rsa_fit_contrast_boot(int S, int F, const float *za, const unsigned char *fa, const float *zb,
                                   const unsigned char *fb, const THD_boot_set *set, float *bmean, float *bdev,
                                   const rsa_fit_refit &refit) {
  const int draws = set != nullptr ? set->nboot : 0;
  THD_rdm_test t{0.0f, -1.0f, 0.0f, draws};
  if (S < 2 || F < 1 || za == nullptr || fa == nullptr || zb == nullptr || fb == nullptr) return t;
  std::vector<float> d, dza, dzb;
  std::vector<unsigned char> dfa, dfb;
  try {
    d.resize(S);
  } catch (const std::bad_alloc &) {
    return t;
  }
  double dsum = 0.0;
  const int J = fold_differences(S, F, za, fa, zb, fb, d.data(), dsum);
  if (J == 0) return t;
  const float dbar = (float)(dsum / J);
  t.stat = dbar, t.p = -1.0f, t.z = dbar;
  if (bmean == nullptr || draws < 1 || J == 1 || !refit || set->n != S) return t;
  try {
    const size_t SF = (size_t)S * F;
    dza.resize(SF), dzb.resize(SF), dfa.resize(SF), dfb.resize(SF);
  } catch (const std::bad_alloc &) {
    return t;
  }
  // Refit on every draw, not draws over fixed fold scores: those miss the weights all folds share.
  int count = 0;
  for (int k = 0; k < draws; k++) {
    std::fill(dfa.begin(), dfa.end(), 0), std::fill(dfb.begin(), dfb.end(), 0);
    refit(set->index + (size_t)k * S, dza.data(), dfa.data(), dzb.data(), dfb.data());
    double sum = 0.0;
    const int c = fold_differences(S, F, dza.data(), dfa.data(), dzb.data(), dfb.data(), d.data(), sum);
    const float mk = c > 0 ? (float)(sum / c) : 0.0f;
    const float dev = std::fabs(mk - dbar);
    bmean[k] = mk;
    if (bdev != nullptr) bdev[k] = dev;
    if (dev >= THD_null_reach_floor(std::fabs(dbar))) count++;  // ties count
  }
  t.p = (float)(count + 1) / (float)(draws + 1);
  t.z = THD_perm_p2z(0, t.p, dbar);
  return t;
}

THD_rdm_test rsa_boot_contrast_test(const THD_rdm *neural, const THD_rdm *A, const THD_rdm *B, int metric,
                                    const THD_boot_set *bs, THD_rdm_work *work, float *draws, int *flag,
                                    float *centred) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  THD_rdm_test t{nan, -1.0f, 0.0f, bs != nullptr ? bs->nboot : 0};
  if (neural == nullptr || A == nullptr || B == nullptr || work == nullptr) return t;
  const float d = THD_rdm_contrast(neural, A, B, metric, work, nullptr, nullptr);
  t.stat = d, t.z = d;
  if (bs == nullptr || bs->nboot <= 0 || bs->index == nullptr || bs->n != neural->n ||
      work->npair < bs->n * (bs->n - 1) / 2 || draws == nullptr || flag == nullptr)
    return t;
  const THD_rdm *r[3] = {neural, A, B};
  float *v[3] = {work->vec[0], work->vec[1], work->vec[2]};
  const float ad = THD_null_reach_floor(std::fabs(d));  // ties count
  int count = 0;
  for (int b = 0; b < bs->nboot; b++) {
    const int c = THD_boot_pairs(bs, b, 3, r, v);
    float db = nan;
    if (c >= 2)
      db = THD_rdm_compare(c, v[0], v[1], metric, work->vec[4], work->vec[5]) -
           THD_rdm_compare(c, v[0], v[2], metric, work->vec[4], work->vec[5]);
    draws[b] = db;
    const float e = std::fabs(db - d);
    if (centred != nullptr) centred[b] = e;
    if (e >= ad) count++;  // a NaN never counts
  }
  if (!std::isfinite(d)) {
    t.p = 1.0f, t.z = 0.0f;
    return t;
  }
  t.p = (float)(count + 1) / (float)(bs->nboot + 1);
  t.z = THD_perm_p2z(0, t.p, d);
  return t;
}
