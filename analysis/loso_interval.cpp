// Subject-bootstrap interval of a leave-one-subject-out accuracy.
#include "analysis/loso_interval.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "analysis/intervals.h"
#include "analysis/rdm_compare.h"

namespace {

// Unordered values (NaN) compare equal, so qsort never sees an
// inconsistent answer for them.
int float_order(const void *a, const void *b) {
  const float x = *static_cast<const float *>(a), y = *static_cast<const float *>(b);
  return x > y ? 1 : (x < y ? -1 : 0);
}

}  // namespace

int THD_rdm_loo_boot_interval(int n, int M, const float *preds, const float *const *cols, int metric,
                              const THD_boot_set *bs, double alpha, THD_rdm_work *work, float *lo, float *hi) {
  if (lo == nullptr || hi == nullptr) return 1;
  *lo = *hi = 0.0f;
  if (n < 3 || M < 1 || preds == nullptr || cols == nullptr || bs == nullptr || bs->n != n || bs->nboot < 1 ||
      bs->index == nullptr || work == nullptr || work->npair < n)
    return 1;
  for (int q = 0; q < M; q++)
    if (cols[q] == nullptr) return 1;
  const int B = bs->nboot;
  std::vector<unsigned char> mark;
  std::vector<float> g1, g2, vals;
  try {
    mark.assign(n, 0), g1.assign(n, 0.0f), g2.assign(n, 0.0f);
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
    double sum = 0.0;
    for (int q = 0; q < M; q++) {
      for (int i = 0; i < n; i++) g1[i] = preds[(size_t)q * n + idx[i]], g2[i] = cols[q][idx[i]];
      sum += THD_rdm_compare(n, g1.data(), g2.data(), metric, work->vec[0], work->vec[1]);
    }
    vals.push_back((float)(sum / M));
  }
  if (vals.empty()) return 0;
  qsort(vals.data(), vals.size(), sizeof(float), float_order);
  *lo = THD_percentile_mix((int)vals.size(), vals.data(), alpha / 2.0);
  *hi = THD_percentile_mix((int)vals.size(), vals.data(), 1.0 - alpha / 2.0);
  return 0;
}
