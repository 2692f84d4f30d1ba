#include "programs/Dravik/dravik_estimators.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "analysis/pearson_dsum.h"
#include "dataset/series/correlation.h"
#include "analysis/rdm.h"
#include "analysis/rdm_allpairs.h"
#include "programs/Dravik/dravik_loo_lanes.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

int cmp_float(const void *a, const void *b) {
  const float x = *static_cast<const float *>(a), y = *static_cast<const float *>(b);
  return (x > y) - (x < y);
}

// The distinct subjects of a member list in order of first appearance, the
// copies of each and the distinct index of every position; one per thread.
struct loo_subjects {
  std::vector<int> slot;  // per block subject: its distinct index, -1 when not listed
  std::vector<int> subj, copies, at;
  void list(int nsubj, int nmem, const int *members) {
    if (slot.size() < size_t(nsubj)) slot.resize(size_t(nsubj), -1);
    subj.clear();
    copies.clear();
    at.resize(size_t(nmem));
    for (int i = 0; i < nmem; i++) {
      int &k = slot[size_t(members[i])];
      if (k < 0) {
        k = int(subj.size());
        subj.push_back(members[i]);
        copies.push_back(0);
      }
      copies[size_t(k)]++;
      at[size_t(i)] = k;
    }
    for (int s : subj) slot[size_t(s)] = -1;
  }
};

loo_subjects &loo_subject_buffer() {
  thread_local loo_subjects s;
  return s;
}

// Scratch of the leave-one-out totals, one per thread.
std::vector<double> &loo_total_buffer() {
  thread_local std::vector<double> total;
  return total;
}

// True when the members' values are all finite and any sum of at most nmem
// of them is exact in double: every value is a multiple of the smallest
// nonzero value's unit in the last place, and the largest magnitude times
// nmem stays within 53 bits of that unit.
// The largest biased exponent of x[0..T) (hi) and the smallest of its
// nonzero values, subnormals counting as 1 (lo; 255 when all are zero),
// eight values at a time.
__attribute__((target("avx2"))) void exponent_range_avx2(int T, const float *x, uint32_t &hi, uint32_t &lo) {
  const __m256i emask = _mm256_set1_epi32(0xff), mag = _mm256_set1_epi32(0x7fffffff), one = _mm256_set1_epi32(1),
                none = _mm256_set1_epi32(255);
  __m256i vhi = _mm256_setzero_si256(), vlo = none;
  int t = 0;
  for (; t + 8 <= T; t += 8) {
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(x + t));
    const __m256i e = _mm256_and_si256(_mm256_srli_epi32(b, 23), emask);
    const __m256i zero = _mm256_cmpeq_epi32(_mm256_and_si256(b, mag), _mm256_setzero_si256());
    vhi = _mm256_max_epu32(vhi, e);
    vlo = _mm256_min_epu32(vlo, _mm256_blendv_epi8(_mm256_max_epu32(e, one), none, zero));
  }
  alignas(32) uint32_t h[8], l[8];
  _mm256_store_si256(reinterpret_cast<__m256i *>(h), vhi);
  _mm256_store_si256(reinterpret_cast<__m256i *>(l), vlo);
  for (int k = 0; k < 8; k++) {
    hi = std::max(hi, h[k]);
    lo = std::min(lo, l[k]);
  }
  for (; t < T; t++) {
    uint32_t b;
    std::memcpy(&b, x + t, sizeof b);
    const uint32_t e = (b >> 23) & 0xffu;
    hi = std::max(hi, e);
    lo = std::min(lo, (b & 0x7fffffffu) != 0 ? std::max(e, 1u) : 255u);
  }
}

bool loo_sums_exact(int T, const float *block, int nmem, const int *members) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  uint32_t emax = 0, emin = 255;
  for (int k = 0; k < nmem; k++) {
    const float *xk = block + size_t(members[k]) * T;
    uint32_t hi = 0, lo = 255;
    if (avx2) {
      exponent_range_avx2(T, xk, hi, lo);
      emax = std::max(emax, hi);
      emin = std::min(emin, lo);
      continue;
    }
    for (int t = 0; t < T; t++) {
      uint32_t b;
      std::memcpy(&b, xk + t, sizeof b);
      const uint32_t e = (b >> 23) & 0xffu;
      const uint32_t nz = (b & 0x7fffffffu) != 0;
      hi = std::max(hi, e);
      lo = std::min(lo, nz ? std::max(e, 1u) : 255u);
    }
    emax = std::max(emax, hi);
    emin = std::min(emin, lo);
  }
  if (emax == 255) return false;  // infinity or NaN
  if (emin == 255) return true;   // all zero
  int L = 0;
  while ((1 << L) < nmem) L++;
  return int(emax) - int(emin) <= 29 - L;
}

}  // namespace

float isc_summary(int n, const float *values, int kind, float *out, int *N) {
  if (N) *N = 0;
  if (values == nullptr || out == nullptr || n < 0) return kNaN;
  int m = 0;
  for (int i = 0; i < n; i++)
    if (std::isfinite(values[i])) out[m++] = values[i];
  if (N) *N = m;
  if (m == 0) return kNaN;
  if (kind == 1) {
    // The order statistics of the ascending sort, found by selection (the
    // values are finite, so the order is total and the result the same).
    std::nth_element(out, out + m / 2, out + m);
    if (m % 2 == 1) return out[m / 2];
    const float below = *std::max_element(out, out + m / 2);
    return (below + out[m / 2]) * 0.5f;
  }
  if (kind == 2) {
    double s = 0.0;
    for (int i = 0; i < m; i++) {
      double x = out[i];
      if (x >= 1.0) x = 0.999999;
      if (x <= -1.0) x = -0.999999;
      s += std::atanh(x);
    }
    return float(std::tanh(s / m));
  }
  return kNaN;
}

float isc_pairwise(int nsubj, const float *mat, int nmem, const int *members, int kind, float *pairbuf, int *N) {
  if (N) *N = 0;
  if (mat == nullptr || members == nullptr || pairbuf == nullptr || nsubj < 2 || nmem < 2) return kNaN;
  int np = 0;
  for (int i = 0; i < nmem; i++) {
    if (unsigned(members[i]) >= unsigned(nsubj)) {
      if (N) *N = 0;
      return kNaN;
    }
    for (int j = i + 1; j < nmem; j++) {
      if (unsigned(members[j]) >= unsigned(nsubj)) return kNaN;
      if (members[i] == members[j]) continue;
      pairbuf[np++] = mat[size_t(members[i]) * nsubj + members[j]];
    }
  }
  return isc_summary(np, pairbuf, kind, pairbuf, N);
}

int isc_average_ranks(int n, const float *values, float *ranks) {
  if (n < 1) return 0;
  if (values == nullptr || ranks == nullptr) return 1;
  std::vector<std::pair<float, int>> p;
  try {
    p.resize(size_t(n));
  } catch (...) {
    return 1;
  }
  for (int i = 0; i < n; i++) {
    if (!std::isfinite(values[i])) return 1;
    p[i] = {values[i], i};
  }
  std::sort(p.begin(), p.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
  int s = 0;
  while (s < n) {
    int e = s + 1;
    while (e < n && p[e].first == p[s].first) e++;
    const float r = float(s + 1 + e) / 2.0f;
    for (int k = s; k < e; k++) ranks[p[k].second] = r;
    s = e;
  }
  return 0;
}

float isc_loo(int nsubj, int T, const float *block, int nmem, const int *members, int kind, int corr, float *meanbuf,
              float *membuf, float *rank1, float *rank2, int *N) {
  if (N) *N = 0;
  if (block == nullptr || members == nullptr || meanbuf == nullptr || membuf == nullptr || nsubj < 2 || nmem < 2 ||
      T < 2)
    return kNaN;
  if (corr != 1 && corr != 2) return kNaN;
  for (int i = 0; i < nmem; i++)
    if (unsigned(members[i]) >= unsigned(nsubj)) return kNaN;
  // Every copy of position i's subject leaves its mean, not position i alone: a copy would correlate it with itself.
  // All copies of a subject thus share one value, formed once.
  loo_subjects &ds = loo_subject_buffer();
  ds.list(nsubj, nmem, members);
  const int nd = int(ds.subj.size());
  if (nd < 2) return kNaN;  // no other subject in the list
  // When every value is finite and every partial sum of the members' values
  // is exact in double, the others' sum is the total less the member's own
  // copies, bit for bit the sum in member order.
  std::vector<double> &total = loo_total_buffer();
  const bool exact = loo_sums_exact(T, block, nmem, members);
  if (exact) {
    total.assign(size_t(T), 0.0);
    for (int k = 0; k < nmem; k++) {
      const float *xk = block + size_t(members[k]) * T;
      for (int t = 0; t < T; t++) total[size_t(t)] += xk[t];
    }
  }
  int first = 0;  // subjects before first are done four at a time
  if (exact && corr == 1) {
    for (; first < nd; first += kIscLooLanes) {
      const int nl = std::min(kIscLooLanes, nd - first);
      if (!isc_loo_exact_lanes(T, block, ds.subj.data() + first, nl, total.data(), ds.copies.data() + first, nmem,
                               membuf + first))
        break;
    }
  }
  for (int d = first; d < nd; d++) {
    const int s = ds.subj[size_t(d)];
    const double copies = ds.copies[size_t(d)], den = double(nmem) - copies;
    const float *x = block + size_t(s) * T;
    if (exact)
      for (int t = 0; t < T; t++) meanbuf[t] = float((total[size_t(t)] - copies * x[t]) / den);
    for (int t = 0; t < T && !exact; t++) {
      double sum = 0.0;
      bool ok = true;
      for (int k = 0; k < nmem; k++) {
        if (members[k] == s) continue;
        const float v = block[size_t(members[k]) * T + t];
        if (!std::isfinite(v)) ok = false;
        sum += v;
      }
      meanbuf[t] = ok ? float(sum / den) : kNaN;
    }
    float r = kNaN;
    if (corr == 1) {
      r = THD_pearson_corr_dsum(T, x, meanbuf);
    } else if (rank1 != nullptr && rank2 != nullptr) {
      if (isc_average_ranks(T, x, rank1) == 0 && isc_average_ranks(T, meanbuf, rank2) == 0)
        r = THD_pearson_corr_dsum(T, rank1, rank2);
    }
    membuf[d] = r;
  }
  // Spread the subjects' values over the positions: position i's subject
  // comes first at position ds.at[i] <= i, read before it is overwritten.
  if (nd < nmem)
    for (int i = nmem - 1; i >= 0; i--) membuf[i] = membuf[ds.at[size_t(i)]];
  return isc_summary(nmem, membuf, kind, membuf, N);
}

float isc_quantile(float *values, int n, double p) {
  if (values == nullptr || n < 1) return kNaN;
  qsort(values, size_t(n), sizeof(float), cmp_float);
  if (p <= 0.0) return values[0];
  if (p >= 1.0) return values[n - 1];
  const double h = p * (n - 1);
  const double lo = std::floor(h), hi = std::ceil(h);
  return float(values[int(hi)] * (h - lo) + values[int(lo)] * (1.0 - (h - lo)));
}

void isc_centred_limits(float *values, int n, double plo, double phi, float estimate, float *lo, float *hi) {
  const float shift = estimate - isc_quantile(values, n, 0.5);
  *lo = isc_quantile(values, n, plo) + shift;
  *hi = isc_quantile(values, n, phi) + shift;
}

float isc_fisher_z(float r) {
  if (!std::isfinite(r)) return 0.0f;
  const float lim = 0.999999f;
  if (r >= 1.0f) r = lim;
  if (r <= -1.0f) r = -lim;
  return std::atanh(r);
}

int isc_corr_fill(int nsubj, int T, const float *block, int corr, float *mat) {
  THD_rdm m{nsubj, mat, 0};
  return THD_rdm_fill_patterns(&m, T, block, corr, nullptr, nullptr) == 0 ? 0 : 1;
}

void isc_series_groups(const float *block, int nsubj, int T, int corr, int estimator, int summary, int ngroups,
                       const int *sizes, const int *const *members, isc_workspace *ws, float *isc_out, int *n_out) {
  for (int g = 0; g < ngroups; g++) {
    isc_out[g] = kNaN;
    if (n_out) n_out[g] = 0;
  }
  if (T <= 2 || ws == nullptr) return;
  if (estimator == 1) {
    if (THD_rdm_fill_patterns(ws->mat, T, block, corr, ws->rank1, ws->rank2) != 0) return;
    for (int g = 0; g < ngroups; g++)
      isc_out[g] = isc_pairwise(nsubj, ws->mat->mat, sizes[g], members[g], summary, ws->pairbuf,
                                n_out ? &n_out[g] : nullptr);
    return;
  }
  for (int g = 0; g < ngroups; g++)
    isc_out[g] = isc_loo(nsubj, T, block, sizes[g], members[g], summary, corr, ws->meanbuf, ws->membuf, ws->rank1,
                         ws->rank2, n_out ? &n_out[g] : nullptr);
}
