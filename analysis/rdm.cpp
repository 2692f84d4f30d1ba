#include "analysis/rdm.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <new>
#include <vector>

#include "analysis/rdm_allpairs.h"
#include "dataset/series/correlation.h"
#include "numeric/sort.h"

THD_rdm *THD_rdm_new(int n) {
  if (n < 2) return nullptr;
  THD_rdm *r = static_cast<THD_rdm *>(std::calloc(1, sizeof(THD_rdm)));
  if (r == nullptr) return nullptr;
  r->mat = static_cast<float *>(std::calloc((size_t)n * (size_t)n, sizeof(float)));
  if (r->mat == nullptr) {
    std::free(r);
    return nullptr;
  }
  r->n = n;
  r->is_dist = 0;
  return r;
}

void THD_rdm_free(THD_rdm *rdm) {
  if (rdm == nullptr) return;
  std::free(rdm->mat);
  std::free(rdm);
}

void THD_rdm_rank(int count, const float *in, float *out) {
  if (count <= 0 || in == nullptr || out == nullptr) return;
  bool finite = true;
  for (int i = 0; i < count; i++)
    if (!std::isfinite(in[i])) {
      finite = false;
      break;
    }
  std::vector<float> val;
  std::vector<int> pos;
  if (finite) {
    try {
      val.assign(in, in + count);
      pos.resize((size_t)count);
    } catch (const std::bad_alloc &) {
      finite = false;
    }
  }
  if (!finite) {
    for (int i = 0; i < count; i++) out[i] = NAN;
    return;
  }
  for (int i = 0; i < count; i++) pos[i] = i;
  rsort_floatint(count, val.data(), pos.data());
  for (int b = 0; b < count;) {
    int k = b + 1;
    while (k < count && val[k] == val[b]) k++;
    const float r = (float)(b + 1 + k) / 2.0f;
    for (int q = b; q < k; q++) out[pos[q]] = r;
    b = k;
  }
}

namespace {

float cosine_sums(int p, const float *x, const float *y, float fx, float fy, bool *in_range) {
  float sxy = 0.0f, sxx = 0.0f, syy = 0.0f;
  for (int t = 0; t < p; t++) {
    const float a = x[t] * fx, b = y[t] * fy;
    sxy += a * b;
    sxx += a * a;
    syy += b * b;
  }
  *in_range = THD_sum_of_squares_in_range(sxx) && THD_sum_of_squares_in_range(syy);
  if (sxx > 0.0f && syy > 0.0f) return sxy / std::sqrt(sxx * syy);
  return 0.0f;
}

// (the sums formed again on values scaled by powers of two where they would
// under- or overflow, as THD_pearson_corr_float does)
float cosine_float(int p, const float *x, const float *y) {
  bool in_range = true;
  const float v = cosine_sums(p, x, y, 1.0f, 1.0f, &in_range);
  if (in_range) return v;
  return cosine_sums(p, x, y, THD_unit_power_scale(p, x), THD_unit_power_scale(p, y), &in_range);
}

// True for a float sum of squared differences that holds its terms (0 for
// equal patterns, else 2^-100 .. 2^100).
bool distance_in_range(float s) { return s == 0.0f || (s >= 0x1p-100f && s <= 0x1p100f); }

// The sum of squared differences of x * f and y * f.
float euclid_sum(int p, const float *x, const float *y, float f) {
  float s = 0.0f;
  for (int t = 0; t < p; t++) {
    const float d = x[t] * f - y[t] * f;
    s += d * d;
  }
  return s;
}

// (a sum out of distance_in_range, from data whose squares a float cannot
// hold, is formed again on the values scaled by a power of two and the
// distance scaled back: the same bits wherever the unscaled sum holds)
float euclid_float(int p, const float *x, const float *y) {
  const float s = euclid_sum(p, x, y, 1.0f);
  if (distance_in_range(s)) return std::sqrt(s);
  float big[1] = {0.0f};
  for (int t = 0; t < p; t++) big[0] = std::max({big[0], std::fabs(x[t]), std::fabs(y[t])});
  const float f = THD_unit_power_scale(1, big);
  if (f == 1.0f) return std::sqrt(s);
  return std::sqrt(euclid_sum(p, x, y, f)) / f;
}

// Cosine or Euclidean values of all n(n-1)/2 pairs of rows, pair (a, b) with
// a < b in row order into out.  The patterns are turned time-major so that
// the sums of one row against every later row run side by side; each pair's
// sum still runs over t in increasing order, so every value is bit-identical
// to cosine_float / euclid_float on the two rows.
void allpairs_cos_euclid(int n, int p, const float *patterns, bool euclid, float *out) {
  std::vector<float> tm((size_t)n * p), ss((size_t)n), acc((size_t)n);
  for (int k = 0; k < n; k++) {
    const float *xk = patterns + (size_t)k * p;
    float q = 0.0f;
    for (int t = 0; t < p; t++) {
      tm[(size_t)t * n + k] = xk[t];
      q += xk[t] * xk[t];
    }
    ss[k] = q;
  }
  size_t q = 0;
  for (int a = 0; a < n - 1; a++) {
    std::fill(acc.begin(), acc.end(), 0.0f);
    float *ac = acc.data();
    for (int t = 0; t < p; t++) {
      const float *row = tm.data() + (size_t)t * n;
      const float xa = row[a];
      if (euclid) {
        for (int b = a + 1; b < n; b++) {
          const float d = xa - row[b];
          ac[b] += d * d;
        }
      } else {
        for (int b = a + 1; b < n; b++) ac[b] += xa * row[b];
      }
    }
    for (int b = a + 1; b < n; b++, q++) {
      if (euclid)
        // a sum of squared differences a float cannot hold: the pair's own scaled form
        out[q] = distance_in_range(ac[b]) ? std::sqrt(ac[b])
                                          : euclid_float(p, patterns + (size_t)a * p, patterns + (size_t)b * p);
      else
        out[q] = (ss[a] > 0.0f && ss[b] > 0.0f) ? ac[b] / std::sqrt(ss[a] * ss[b]) : 0.0f;
    }
  }
}

// The per-pair form: every pair is computed from the two rows alone.  Kept as
// the path taken when the all-pairs buffers cannot be had.
int fill_patterns_pairwise(THD_rdm *rdm, int p, const float *patterns, int metric, float *work1, float *work2) {
  const int n = rdm->n;
  std::vector<float> own1, own2;
  if (metric == 2 && (work1 == nullptr || work2 == nullptr)) {
    try {
      own1.resize((size_t)p);
      own2.resize((size_t)p);
    } catch (const std::bad_alloc &) {
      return 1;
    }
    work1 = own1.data();
    work2 = own2.data();
  }
  float *m = rdm->mat;
  for (int i = 0; i < n; i++) {
    m[(size_t)i * n + i] = (metric == 4) ? 0.0f : 1.0f;
    const float *x = patterns + (size_t)i * p;
    for (int j = i + 1; j < n; j++) {
      const float *y = patterns + (size_t)j * p;
      float v = 0.0f;
      switch (metric) {
        case 1: v = THD_pearson_corr_float(p, x, y); break;
        case 2:
          THD_rdm_rank(p, x, work1);
          THD_rdm_rank(p, y, work2);
          v = THD_pearson_corr_float(p, work1, work2);
          break;
        case 3: v = cosine_float(p, x, y); break;
        default: v = euclid_float(p, x, y); break;
      }
      if (!std::isfinite(v)) return 1;
      m[(size_t)i * n + j] = v;
      m[(size_t)j * n + i] = v;
    }
  }
  return 0;
}

}  // namespace

int THD_rdm_fill_patterns(THD_rdm *rdm, int p, const float *patterns, int metric, float *work1,
                          float *work2) {
  if (rdm == nullptr || rdm->mat == nullptr || metric < 1 || metric > 4 || patterns == nullptr ||
      p < 2 || rdm->n < 2)
    return 1;
  const int n = rdm->n;
  const size_t np = (size_t)n * (size_t)p;
  // Finite test on the exponent bits, without an early exit, so that it
  // runs several values at a time.
  uint32_t nonfinite = 0;
  for (size_t k = 0; k < np; k++) {
    uint32_t u;
    std::memcpy(&u, patterns + k, sizeof u);
    nonfinite |= (u & 0x7f800000u) == 0x7f800000u;
  }
  if (nonfinite != 0) return 1;
  rdm->is_dist = (metric == 4) ? 1 : 0;

  // All pairs at once: per-row means, ranks and sums of squares are formed a
  // single time and the pair sums run several pairs per loop.  The values are
  // bit-identical to the per-pair form, and so is what gets written on a
  // non-finite value (diagonal and pairs in the same row order, stopping at
  // the same pair) and what the caller's scorr work arrays hold afterwards.
  std::vector<float> vals, ranks;
  try {
    vals.resize((size_t)n * (size_t)(n - 1) / 2);
    if (metric == 2) {
      ranks.resize(np);
      for (int i = 0; i < n; i++) THD_rdm_rank(p, patterns + (size_t)i * p, ranks.data() + (size_t)i * p);
      if (THD_rdm_corr_allpairs(p, n, ranks.data(), vals.data()) != 0) throw std::bad_alloc();
    } else if (metric == 1) {
      if (THD_rdm_corr_allpairs(p, n, patterns, vals.data()) != 0) throw std::bad_alloc();
    } else if (metric == 3) {
      if (THD_rdm_cosine_allpairs(p, n, patterns, vals.data()) != 0) throw std::bad_alloc();
    } else {
      allpairs_cos_euclid(n, p, patterns, metric == 4, vals.data());
    }
  } catch (const std::bad_alloc &) {
    return fill_patterns_pairwise(rdm, p, patterns, metric, work1, work2);
  }

  float *m = rdm->mat;
  size_t q = 0;
  int last_i = -1, last_j = -1;
  int status = 0;
  for (int i = 0; i < n && status == 0; i++) {
    m[(size_t)i * n + i] = (metric == 4) ? 0.0f : 1.0f;
    for (int j = i + 1; j < n; j++, q++) {
      const float v = vals[q];
      last_i = i;
      last_j = j;
      if (!std::isfinite(v)) {
        status = 1;
        break;
      }
      m[(size_t)i * n + j] = v;
      m[(size_t)j * n + i] = v;
    }
  }
  if (metric == 2 && work1 != nullptr && work2 != nullptr && last_i >= 0) {
    std::copy_n(ranks.data() + (size_t)last_i * p, p, work1);
    std::copy_n(ranks.data() + (size_t)last_j * p, p, work2);
  }
  return status;
}

THD_rdm *THD_rdm_from_patterns(int n, int p, const float *patterns, int metric) {
  if (patterns == nullptr || p < 2 || n < 2) return nullptr;
  THD_rdm *r = THD_rdm_new(n);
  if (r == nullptr) return nullptr;
  if (THD_rdm_fill_patterns(r, p, patterns, metric, nullptr, nullptr) != 0) {
    THD_rdm_free(r);
    return nullptr;
  }
  return r;
}

THD_rdm *THD_rdm_pairs_censored(int n, int T, const float *series, const unsigned char *valid,
                                int metric, int *min_count) {
  if (min_count != nullptr) *min_count = 0;
  if (valid == nullptr || series == nullptr || T < 3 || n < 2 || (metric != 1 && metric != 2))
    return nullptr;
  THD_rdm *r = THD_rdm_new(n);
  if (r == nullptr) return nullptr;
  std::vector<float> a, b, ra, rb;
  try {
    a.resize((size_t)T);
    b.resize((size_t)T);
    ra.resize((size_t)T);
    rb.resize((size_t)T);
  } catch (const std::bad_alloc &) {
    THD_rdm_free(r);
    return nullptr;
  }
  int runmin = T;
  for (int i = 0; i < n; i++) {
    r->mat[(size_t)i * n + i] = 1.0f;
    for (int j = i + 1; j < n; j++) {
      const float *xi = series + (size_t)i * T, *xj = series + (size_t)j * T;
      const unsigned char *vi = valid + (size_t)i * T, *vj = valid + (size_t)j * T;
      int cnt = 0;
      for (int t = 0; t < T; t++) {
        if (vi[t] == 0 || vj[t] == 0) continue;
        if (!std::isfinite(xi[t]) || !std::isfinite(xj[t])) {
          THD_rdm_free(r);
          return nullptr;
        }
        a[cnt] = xi[t];
        b[cnt] = xj[t];
        cnt++;
      }
      if (cnt < 3) {
        THD_rdm_free(r);
        return nullptr;
      }
      const float *pa = a.data(), *pb = b.data();
      if (metric == 2) {
        THD_rdm_rank(cnt, a.data(), ra.data());
        THD_rdm_rank(cnt, b.data(), rb.data());
        pa = ra.data();
        pb = rb.data();
      }
      const float v = THD_pearson_corr_float(cnt, pa, pb);
      if (!std::isfinite(v)) {
        THD_rdm_free(r);
        return nullptr;
      }
      r->mat[(size_t)i * n + j] = v;
      r->mat[(size_t)j * n + i] = v;
      if (cnt < runmin) runmin = cnt;
    }
  }
  if (min_count != nullptr) *min_count = runmin;
  return r;
}
