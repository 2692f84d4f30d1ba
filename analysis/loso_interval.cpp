// Subject-bootstrap interval of a leave-one-subject-out accuracy.
#include "analysis/loso_interval.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "analysis/intervals.h"
#include "analysis/loso.h"
#include "analysis/rdm_compare.h"

namespace {

// Unordered values (NaN) compare equal, so qsort never sees an
// inconsistent answer for them.
int float_order(const void *a, const void *b) {
  const float x = *static_cast<const float *>(a), y = *static_cast<const float *>(b);
  return x > y ? 1 : (x < y ? -1 : 0);
}

}  // namespace

int THD_rdm_loo_boot_interval(const THD_rdm *neural, int annak, int M, const float *const *cols, int metric,
                              const THD_boot_set *bs, double alpha, float estimate, THD_rdm_work *work, float *lo,
                              float *hi) {
  if (lo == nullptr || hi == nullptr) return 1;
  *lo = *hi = 0.0f;
  if (neural == nullptr || neural->n < 3 || M < 1 || (annak && M != 1) || cols == nullptr || bs == nullptr ||
      bs->n != neural->n || bs->nboot < 1 || bs->index == nullptr || work == nullptr || work->npair < neural->n)
    return 1;
  const int n = neural->n;
  for (int q = 0; q < M; q++)
    if (cols[q] == nullptr) return 1;
  const int B = bs->nboot;
  std::vector<unsigned char> mark;
  std::vector<float> preds, ys, vals;
  try {
    mark.assign(n, 0), preds.assign((size_t)M * n, 0.0f), ys.assign((size_t)M * n, 0.0f);
    vals.reserve(B);
  } catch (const std::bad_alloc &) {
    return 1;
  }
  for (int b = 0; b < B; b++) {
    const int *idx = bs->index + (size_t)b * n;
    std::fill(mark.begin(), mark.end(), 0);
    int distinct = 0;
    for (int i = 0; i < n; i++) {
      if (idx[i] < 0 || idx[i] >= n) return 1;
      if (!mark[idx[i]]) mark[idx[i]] = 1, distinct++;
    }
    if (distinct < 3) continue;
    // Each draw predicts again from its other subjects: fixed predictions missed a real accuracy (0.72-0.81, n 12).
    if (THD_rdm_loo_draw_predictions(neural, annak, M, cols, idx, preds.data(), ys.data()) != 0) return 1;
    double sum = 0.0;
    for (int q = 0; q < M; q++)
      sum += THD_rdm_compare(n, preds.data() + (size_t)q * n, ys.data() + (size_t)q * n, metric, work->vec[0],
                             work->vec[1]);
    vals.push_back((float)(sum / M));
  }
  if (vals.empty()) return 0;
  qsort(vals.data(), vals.size(), sizeof(float), float_order);
  const int V = (int)vals.size();
  *lo = THD_percentile_mix(V, vals.data(), alpha / 2.0);
  *hi = THD_percentile_mix(V, vals.data(), 1.0 - alpha / 2.0);
  // Moved onto the estimate by the draws' median (a draw has ~63% distinct subjects, so sits low); within -1..1.
  const float shift = estimate - THD_percentile_mix(V, vals.data(), 0.5);
  if (std::isfinite(shift)) {
    *lo = std::clamp(*lo + shift, -1.0f, 1.0f);
    *hi = std::clamp(*hi + shift, -1.0f, 1.0f);
  }
  return 0;
}
