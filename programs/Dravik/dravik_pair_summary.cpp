#include "programs/Dravik/dravik_pair_summary.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

inline int pair_index(int n, int a, int b) {
  if (a > b) std::swap(a, b);
  return a * (2 * n - a - 1) / 2 + (b - a - 1);
}

// Position of the k-th (0-based) set bit: the word by counts, then halves of
// it by counts down to a byte, then the bits of the byte.
inline int select_bit(const uint64_t *w, int nw, int k) {
  for (int i = 0; i < nw; i++) {
    uint64_t x = w[i];
    const int c = __builtin_popcountll(x);
    if (k >= c) {
      k -= c;
      continue;
    }
    int pos = i * 64;
    for (int width = 32; width >= 8; width /= 2) {
      const int lo = __builtin_popcountll(x & ((uint64_t(1) << width) - 1));
      if (k >= lo) {
        k -= lo;
        x >>= width;
        pos += width;
      }
    }
    for (; k > 0; k--) x &= x - 1;
    return pos + __builtin_ctzll(x);
  }
  return -1;
}

// The median of list l by its ranks (the table's kind 1).
inline float median_by_ranks(isc_pair_table &t, const int *ix, int m) {
  uint64_t *w = t.bits.data();
  const int nw = int(t.bits.size());
  for (int k = 0; k < m; k++) {
    const uint32_t r = t.rank[size_t(ix[k])];
    w[r >> 6] |= uint64_t(1) << (r & 63);
  }
  const float mid = t.sorted[size_t(select_bit(w, nw, m / 2))];
  float out = mid;
  if (m % 2 == 0) out = (t.sorted[size_t(select_bit(w, nw, m / 2 - 1))] + mid) * 0.5f;
  for (int k = 0; k < m; k++) w[t.rank[size_t(ix[k])] >> 6] = 0;
  return out;
}

__attribute__((target("popcnt"))) float median_by_ranks_popcnt(isc_pair_table &t, const int *ix, int m) {
  return median_by_ranks(t, ix, m);
}

// The same median from the pairs' one-bit sets (at most 256 pairs): the
// list's set is their union, formed in registers.
inline float median_from_set(const isc_pair_table &t, const uint64_t *w, int m) {
  const float mid = t.sorted[size_t(select_bit(w, 4, m / 2))];
  if (m % 2 == 1) return mid;
  return (t.sorted[size_t(select_bit(w, 4, m / 2 - 1))] + mid) * 0.5f;
}

float median_by_sets(const isc_pair_table &t, const uint8_t *ix, int m) {
  uint64_t w[4] = {0, 0, 0, 0};
  const uint64_t *oh = t.onehot.data();
  for (int k = 0; k < m; k++)
    for (int j = 0; j < 4; j++) w[j] |= oh[size_t(ix[k]) * 4 + j];
  return median_from_set(t, w, m);
}

// The pair indices as bytes (lists of matrices with at most 256 pairs), so
// that thousands of lists stream through the cache four times faster.
__attribute__((target("avx2,popcnt"))) float median_by_sets_avx2(const isc_pair_table &t, const uint8_t *ix, int m) {
  const __m256i *oh = reinterpret_cast<const __m256i *>(t.onehot.data());
  __m256i a0 = _mm256_setzero_si256(), a1 = _mm256_setzero_si256();
  int k = 0;
  for (; k + 2 <= m; k += 2) {
    a0 = _mm256_or_si256(a0, _mm256_loadu_si256(oh + ix[k]));
    a1 = _mm256_or_si256(a1, _mm256_loadu_si256(oh + ix[k + 1]));
  }
  if (k < m) a0 = _mm256_or_si256(a0, _mm256_loadu_si256(oh + ix[k]));
  alignas(32) uint64_t w[4];
  _mm256_store_si256(reinterpret_cast<__m256i *>(w), _mm256_or_si256(a0, a1));
  return median_from_set(t, w, m);
}

}  // namespace

bool isc_pair_lists_add(isc_pair_lists &pl, int nmem, const int *members) {
  const int n = pl.nsubj;
  if (pl.start.empty()) pl.start.push_back(0);
  for (int i = 0; i < nmem; i++) {
    if (unsigned(members[i]) >= unsigned(n)) return false;
    for (int j = 0; j < i; j++)
      if (members[j] == members[i]) return false;
  }
  const bool bytes = n * (n - 1) / 2 <= 256;
  for (int i = 0; i < nmem; i++)
    for (int j = i + 1; j < nmem; j++) {
      pl.idx.push_back(pair_index(n, members[i], members[j]));
      if (bytes) pl.idx8.push_back(uint8_t(pl.idx.back()));
    }
  pl.start.push_back(int(pl.idx.size()));
  return true;
}

void isc_pair_table_fill(int nsubj, const float *mat, int kind, isc_pair_table &t) {
  const int P = nsubj * (nsubj - 1) / 2;
  t.npair = P;
  t.kind = kind;
  t.sorted.resize(size_t(P));
  int p = 0;
  for (int i = 0; i < nsubj; i++)
    for (int j = i + 1; j < nsubj; j++, p++) t.sorted[size_t(p)] = mat[size_t(i) * nsubj + j];
  if (kind == 2) {
    t.fz.resize(size_t(P));
    for (int q = 0; q < P; q++) {
      double x = t.sorted[size_t(q)];
      if (x >= 1.0) x = 0.999999;
      if (x <= -1.0) x = -0.999999;
      t.fz[size_t(q)] = std::atanh(x);
    }
    return;
  }
  t.order.resize(size_t(P));
  for (int q = 0; q < P; q++) t.order[size_t(q)] = q;
  const float *v = t.sorted.data();
  std::sort(t.order.begin(), t.order.end(), [v](int a, int b) { return v[a] < v[b] || (v[a] == v[b] && a < b); });
  t.rank.resize(size_t(P));
  std::vector<float> s(static_cast<size_t>(P));
  for (int r = 0; r < P; r++) {
    t.rank[size_t(t.order[size_t(r)])] = uint32_t(r);
    s[size_t(r)] = v[t.order[size_t(r)]];
  }
  t.sorted.swap(s);
  t.sorted_z.resize(size_t(P));
  for (int r = 0; r < P; r++) t.sorted_z[size_t(r)] = std::atanh(std::clamp(double(t.sorted[size_t(r)]), -0.999999, 0.999999));
  t.bits.assign(size_t((P + 63) / 64), 0);
  const size_t nw = t.bits.size();
  t.below.resize(nw);
  t.equal.resize(nw);
  t.nsubj = nsubj;
  t.subj_bits.assign(size_t(nsubj) * nw, 0);
  p = 0;
  for (int i = 0; i < nsubj; i++)
    for (int j = i + 1; j < nsubj; j++, p++) {
      const uint32_t r = t.rank[size_t(p)];
      t.subj_bits[size_t(i) * nw + (r >> 6)] |= uint64_t(1) << (r & 63);
      t.subj_bits[size_t(j) * nw + (r >> 6)] |= uint64_t(1) << (r & 63);
    }
  if (P <= 256) {
    t.onehot.assign(size_t(P) * 4, 0);
    for (int q = 0; q < P; q++) {
      const uint32_t r = t.rank[size_t(q)];
      t.onehot[size_t(q) * 4 + (r >> 6)] = uint64_t(1) << (r & 63);
    }
  } else {
    t.onehot.clear();
  }
}

float isc_pair_table_summary(isc_pair_table &t, const isc_pair_lists &pl, int l) {
  const int *ix = pl.idx.data() + pl.start[size_t(l)];
  const int m = pl.start[size_t(l) + 1] - pl.start[size_t(l)];
  if (m <= 0) return std::numeric_limits<float>::quiet_NaN();
  if (t.kind == 2) {
    double s = 0.0;
    for (int k = 0; k < m; k++) s += t.fz[size_t(ix[k])];
    return float(std::tanh(s / m));
  }
  static const bool popcnt = __builtin_cpu_supports("popcnt");
  if (!t.onehot.empty() && !pl.idx8.empty()) {
    static const bool avx2 = popcnt && __builtin_cpu_supports("avx2");
    const uint8_t *ix8 = pl.idx8.data() + pl.start[size_t(l)];
    return avx2 ? median_by_sets_avx2(t, ix8, m) : median_by_sets(t, ix8, m);
  }
  return popcnt ? median_by_ranks_popcnt(t, ix, m) : median_by_ranks(t, ix, m);
}

namespace {

__attribute__((always_inline)) inline bool median_parts(isc_pair_table &t, const isc_pair_lists &pl, int l,
                                                          int nmem, const int *mem, int plo, int phi,
                                                          isc_pair_median_parts &out) {
  const int *ix = pl.idx.data() + pl.start[size_t(l)];
  const int m = pl.start[size_t(l) + 1] - pl.start[size_t(l)];
  if (m < 2 || t.kind != 1) return false;
  uint64_t *w = t.bits.data();
  const int nw = int(t.bits.size());
  if (!t.onehot.empty() && !pl.idx8.empty()) {
    // At most 256 pairs: the union of the pairs' one-bit sets.
    const uint8_t *ix8 = pl.idx8.data() + pl.start[size_t(l)];
    uint64_t u[4] = {0, 0, 0, 0};
    for (int k = 0; k < m; k++)
      for (int j = 0; j < 4; j++) u[j] |= t.onehot[size_t(ix8[k]) * 4 + j];
    for (int j = 0; j < nw; j++) w[j] = u[j];
  } else {
    for (int k = 0; k < m; k++) {
      const uint32_t r = t.rank[size_t(ix[k])];
      w[r >> 6] |= uint64_t(1) << (r & 63);
    }
  }
  const int rmid = select_bit(w, nw, m / 2);
  const float mid = t.sorted[size_t(rmid)];
  if (m % 2 == 1) {
    out.med = mid;
    out.zmed = t.sorted_z[size_t(rmid)];
  } else {
    out.med = (t.sorted[size_t(select_bit(w, nw, m / 2 - 1))] + mid) * 0.5f;
    out.zmed = std::atanh(std::clamp(double(out.med), -0.999999, 0.999999));
  }
  const int rlo = select_bit(w, nw, plo), rhi = select_bit(w, nw, phi);
  out.lo = t.sorted[size_t(rlo)];
  out.hi = t.sorted[size_t(rhi)];
  out.zlo = t.sorted_z[size_t(rlo)];
  out.zhi = t.sorted_z[size_t(rhi)];
  out.plo = plo;
  out.phi = phi;
  // The ranks below the median's value and those equal to it: [0, a), [a, b).
  const auto first = t.sorted.begin();
  const int a = int(std::lower_bound(first, t.sorted.end(), out.med) - first);
  const int b = int(std::upper_bound(first, t.sorted.end(), out.med) - first);
  // The list's ranks below the median's value and those equal to it.
  uint64_t *below = t.below.data(), *equal = t.equal.data();
  for (int wd = 0; wd < nw; wd++) {
    auto upto = [wd](int to) {  // the bits of word wd below rank to
      const int h = std::clamp(to - wd * 64, 0, 64);
      return h == 64 ? ~uint64_t(0) : (uint64_t(1) << h) - 1;
    };
    below[wd] = w[wd] & upto(a);
    equal[wd] = w[wd] & upto(b) & ~upto(a);
  }
  double S2 = 0.0, ties = 0.0, R2 = 0.0;
  for (int i = 0; i < nmem; i++) {
    const uint64_t *sb = t.subj_bits.data() + size_t(mem[i]) * nw;
    int lt = 0, eq = 0;
    for (int wd = 0; wd < nw; wd++) {
      lt += __builtin_popcountll(sb[wd] & below[wd]);
      eq += __builtin_popcountll(sb[wd] & equal[wd]);
    }
    const double h = lt + 0.5 * eq;
    S2 += h;
    ties += eq;
    R2 += h * h;
  }
  std::fill(w, w + nw, uint64_t(0));
  // Every pair was met from both its members.
  out.S = 0.5 * S2;
  out.Q = out.S - 0.125 * ties;  // a tie's square is a quarter, not a half
  out.R2 = R2;
  return true;
}

__attribute__((target("avx2,popcnt"))) bool median_parts_avx2(isc_pair_table &t, const isc_pair_lists &pl, int l,
                                                               int nmem, const int *mem, int plo, int phi,
                                                               isc_pair_median_parts &out) {
  return median_parts(t, pl, l, nmem, mem, plo, phi, out);
}

__attribute__((target("popcnt"))) bool median_parts_popcnt(isc_pair_table &t, const isc_pair_lists &pl, int l,
                                                            int nmem, const int *mem, int plo, int phi,
                                                            isc_pair_median_parts &out) {
  return median_parts(t, pl, l, nmem, mem, plo, phi, out);
}

}  // namespace

bool isc_pair_table_median_parts(isc_pair_table &t, const isc_pair_lists &pl, int l, int nmem, const int *mem,
                                 int plo, int phi, isc_pair_median_parts &out) {
  static const bool popcnt = __builtin_cpu_supports("popcnt");
  static const bool avx2 = popcnt && __builtin_cpu_supports("avx2");
  if (avx2) return median_parts_avx2(t, pl, l, nmem, mem, plo, phi, out);
  return popcnt ? median_parts_popcnt(t, pl, l, nmem, mem, plo, phi, out)
                : median_parts(t, pl, l, nmem, mem, plo, phi, out);
}
