/*
 * Tabulates the similarity of each pair of series at the circular lags, then fills a matrix for
 * one set of shifts by lookup alone. The builder prepares each series once in work, with its sum
 * of squares in ss, and derives the lags from those. Both routines walk the pairs i < j in the
 * same order and index by pair * T + L, so they must be given the same n and T. The lookup has no
 * mask, so the lags it meets must have been computed.
 */
#include "analysis/lagged.h"

#include <cmath>
#include <cstring>

#include "dataset/series/correlation.h"

namespace {

// sum over t < len of a[t] b[t] (or of (a[t] - b[t])^2 when squared), in eight lanes.
float lag_sum(const float *a, const float *b, int len, bool squared) {
  constexpr int W = 8;
  float acc[W] = {};
  int t = 0;
  if (squared) {
    for (; t + W <= len; t += W)
      for (int k = 0; k < W; k++) {
        const float d = a[t + k] - b[t + k];
        acc[k] += d * d;
      }
  } else {
    for (; t + W <= len; t += W)
      for (int k = 0; k < W; k++) acc[k] += a[t + k] * b[t + k];
  }
  float s = 0.0f;
  // The tail short of a full block: len 19 leaves t = 16, 17 and 18. A len of 0, the second run at
  // lag 0, gives 0.
  for (; t < len; t++) {
    const float d = squared ? a[t] - b[t] : a[t];
    s += squared ? d * d : d * b[t];
  }
  for (int k = 0; k < W; k++) s += acc[k];
  return s;
}

}  // namespace

int THD_rdm_lagged_pairs(int n, int T, const float *series, int metric, const unsigned char *mask,
                         float *table, float *work, float *ss) {
  if (series == nullptr || table == nullptr || work == nullptr || ss == nullptr || n < 2 || T < 2 ||
      metric < 1 || metric > 4)
    return 1;
  for (size_t q = 0; q < (size_t)n * T; q++)
    if (!std::isfinite(series[q])) return 1;
  for (int s = 0; s < n; s++) {
    float *a = work + (size_t)s * T;
    std::memcpy(a, series + (size_t)s * T, sizeof(float) * (size_t)T);
    float sum2 = 0.0f;
    if (metric == 1) {
      float m = 0.0f;
      for (int t = 0; t < T; t++) m += a[t];
      m /= (float)T;
      for (int t = 0; t < T; t++) {
        a[t] -= m;
        sum2 += a[t] * a[t];
      }
    } else if (metric == 2) {
      sum2 = THD_spearman_prepare(T, a);
    } else {
      // Cosine uses the raw series, uncentred. Euclid passes here too, but its distance does not
      // read ss.
      for (int t = 0; t < T; t++) sum2 += a[t] * a[t];
    }
    ss[s] = sum2;
  }
  size_t pair = 0;
  for (int i = 0; i < n; i++)
    for (int j = i + 1; j < n; j++, pair++) {
      const float *ai = work + (size_t)i * T, *aj = work + (size_t)j * T;
      for (int L = 0; L < T; L++) {
        const size_t at = pair * T + L;
        if (mask != nullptr && mask[at] == 0) continue;
        // The sum over t in two runs without the wrap (t + L < T, then the rest) and eight lanes of partial
        // sums, so that it vectorises.
        float v;
        if (metric == 4) {
          // With T = 5 and L = 2 the first run pairs ai[0..2] with aj[2..4], the second ai[3..4]
          // with aj[0..1].
          v = std::sqrt(lag_sum(ai, aj + L, T - L, true) + lag_sum(ai + (T - L), aj, L, true));
        } else {
          const float q = lag_sum(ai, aj + L, T - L, false) + lag_sum(ai + (T - L), aj, L, false);
          // A series with no sum of squares gives 0 instead of a division by zero.
          v = (ss[i] > 0.0f && ss[j] > 0.0f) ? q / std::sqrt(ss[i] * ss[j]) : 0.0f;
        }
        // An entry that overflows fails the call, as a non-finite series value does.
        if (!std::isfinite(v)) return 1;
        table[at] = v;
      }
    }
  return 0;
}

int THD_rdm_from_lagged_pairs(THD_rdm *rdm, int T, const float *table, const int *shift) {
  if (rdm == nullptr || rdm->mat == nullptr || shift == nullptr || table == nullptr || T < 2 ||
      rdm->n < 2)
    return 1;
  const int n = rdm->n;
  const float diag = (rdm->is_dist == 1) ? 0.0f : 1.0f;
  size_t pair = 0;
  for (int i = 0; i < n; i++) {
    rdm->mat[(size_t)i * n + i] = diag;
    for (int j = i + 1; j < n; j++, pair++) {
      // The difference is taken in long long so that it cannot overflow int. The remainder keeps
      // the sign of the difference: shifts 7 for i and 2 for j with T = 10 give -5, which becomes
      // lag 5.
      int L = (int)(((long long)shift[j] - shift[i]) % T);
      if (L < 0) L += T;
      const float v = table[pair * T + L];
      rdm->mat[(size_t)i * n + j] = rdm->mat[(size_t)j * n + i] = v;
    }
  }
  return 0;
}
