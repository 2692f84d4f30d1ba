/*
 * Answers many summaries of one pair matrix from tables built once, so that a list needs no
 * sorting: each pair value gets a rank, a list becomes a set of rank bits, and its median is the
 * middle set bit looked up in the ascending values. Member lists are turned into pair indices
 * beforehand; these depend only on the subject count, so lists and table must be made for the same
 * count. The table is filled before any query. Its rank bits are scratch that a median query must
 * find zero and leave zero, so one table cannot serve two threads at once.
 */
#include "programs/Dravik/dravik_pair_summary.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Counts pairs in the row order in which isc_pair_table_fill walks the upper triangle; the two
// must agree. For n = 4 the pair (1, 3) gives 1 * 6 / 2 + 1 = 4, after 01, 02, 03 and 12. The
// members may come in either order but must differ.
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
    // When the bit lies in the lower half, the upper half stays in x unmasked: k is below lo, so
    // the final steps stop before reaching it.
    for (int width = 32; width >= 8; width /= 2) {
      const int lo = __builtin_popcountll(x & ((uint64_t(1) << width) - 1));
      if (k >= lo) {
        k -= lo;
        x >>= width;
        pos += width;
      }
    }
    // Each step drops the lowest set bit, so after k steps the wanted one is the lowest left.
    for (; k > 0; k--) x &= x - 1;
    return pos + __builtin_ctzll(x);
  }
  // The medians index with the result unchecked, so they may only ask for a k below the number of
  // set bits.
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
  // For m = 5 this is bit 2, the middle; for m = 4 it is bit 2, averaged below with bit 1. The
  // count of set bits equals m only because a list holds no pair twice.
  const float mid = t.sorted[size_t(select_bit(w, nw, m / 2))];
  float out = mid;
  if (m % 2 == 0) out = (t.sorted[size_t(select_bit(w, nw, m / 2 - 1))] + mid) * 0.5f;
  // Zeroes just the words the list touched, which is cheaper than the whole set when the matrix is
  // large.
  for (int k = 0; k < m; k++) w[t.rank[size_t(ix[k])] >> 6] = 0;
  return out;
}

// The same body built with the popcnt instruction; to be called only where the processor has it.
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
  // One step of this pointer is 32 bytes, the four words of one pair. The loads are unaligned
  // because the vector's storage need not lie on a 32-byte boundary.
  const __m256i *oh = reinterpret_cast<const __m256i *>(t.onehot.data());
  __m256i a0 = _mm256_setzero_si256(), a1 = _mm256_setzero_si256();
  int k = 0;
  for (; k + 2 <= m; k += 2) {
    a0 = _mm256_or_si256(a0, _mm256_loadu_si256(oh + ix[k]));
    a1 = _mm256_or_si256(a1, _mm256_loadu_si256(oh + ix[k + 1]));
  }
  // An odd m leaves one pair over.
  if (k < m) a0 = _mm256_or_si256(a0, _mm256_loadu_si256(oh + ix[k]));
  alignas(32) uint64_t w[4];
  _mm256_store_si256(reinterpret_cast<__m256i *>(w), _mm256_or_si256(a0, a1));
  return median_from_set(t, w, m);
}

}  // namespace

// List l occupies start[l] up to start[l + 1] of idx. The members are all checked before a pair is
// appended, so a refused list leaves the earlier ones intact; fewer than two members make an empty
// list.
bool isc_pair_lists_add(isc_pair_lists &pl, int nmem, const int *members) {
  const int n = pl.nsubj;
  if (pl.start.empty()) pl.start.push_back(0);
  for (int i = 0; i < nmem; i++) {
    // As unsigned, a negative member becomes huge and fails the same test.
    if (unsigned(members[i]) >= unsigned(n)) return false;
    for (int j = 0; j < i; j++)
      if (members[j] == members[i]) return false;
  }
  // 23 subjects have 253 pairs, whose indices fit a byte; 24 have 276 and do not.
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
  // Holds the values in pair order at first; the median branch later swaps in the ascending ones.
  t.sorted.resize(size_t(P));
  int p = 0;
  for (int i = 0; i < nsubj; i++)
    for (int j = i + 1; j < nsubj; j++, p++) t.sorted[size_t(p)] = mat[size_t(i) * nsubj + j];
  if (kind == 2) {
    t.fz.resize(size_t(P));
    for (int q = 0; q < P; q++) {
      double x = t.sorted[size_t(q)];
      // atanh is infinite at 1 and -1, and one such pair would swamp the mean.
      if (x >= 1.0) x = 0.999999;
      if (x <= -1.0) x = -0.999999;
      t.fz[size_t(q)] = std::atanh(x);
    }
    return;
  }
  t.order.resize(size_t(P));
  for (int q = 0; q < P; q++) t.order[size_t(q)] = q;
  const float *v = t.sorted.data();
  // Equal values are ordered by pair index, which makes the ranks unique and repeatable. A NaN
  // would break the ordering that std::sort requires, so the values must be free of them.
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
  t.tie_lo.resize(size_t(P));
  t.tie_hi.resize(size_t(P));
  for (int r = 0; r < P;) {
    int e = r + 1;
    while (e < P && t.sorted[size_t(e)] == t.sorted[size_t(r)]) e++;
    // For sorted values 0.1, 0.2, 0.2, 0.5 the ranks 1 and 2 both get the range [1, 3), and rank 0
    // gets [0, 1).
    for (int k = r; k < e; k++) t.tie_lo[size_t(k)] = r, t.tie_hi[size_t(k)] = e;
    r = e;
  }
  t.pair_a.resize(size_t(P));
  t.pair_b.resize(size_t(P));
  p = 0;
  for (int i = 0; i < nsubj; i++)
    for (int j = i + 1; j < nsubj; j++, p++) {
      t.pair_a[t.rank[size_t(p)]] = i;
      t.pair_b[t.rank[size_t(p)]] = j;
    }
  // Masks off the unused bits past rank P - 1, which split_parts would otherwise pick up when it
  // complements a set.
  t.valid.assign(nw, 0);
  for (int r = 0; r < P; r++) t.valid[size_t(r) >> 6] |= uint64_t(1) << (r & 63);
  t.split.resize(2 * nw);
  if (nw <= 4) {
    // Rows are padded with zero words to a fixed four, whatever nw is.
    t.subj_bits4.assign(size_t(nsubj) * 4, 0);
    t.valid4.assign(4, 0);
    for (int i = 0; i < nsubj; i++)
      for (size_t wd = 0; wd < nw; wd++) t.subj_bits4[size_t(i) * 4 + wd] = t.subj_bits[size_t(i) * nw + wd];
    for (size_t wd = 0; wd < nw; wd++) t.valid4[wd] = t.valid[wd];
    // Row k has the lowest k bits set, whatever the matrix, so it is built once and survives
    // refills.
    if (t.prefix4.empty()) {
      t.prefix4.assign(257 * 4, 0);
      for (int k = 0; k <= 256; k++)
        for (int r = 0; r < k; r++) t.prefix4[size_t(k) * 4 + size_t(r >> 6)] |= uint64_t(1) << (r & 63);
    }
    // Rank by rank, each count's sets from the one before it: the pair of
    // rank k joins its two subjects' sets.
    t.below_subj.resize(size_t(P + 1) * nsubj);
    // Row k gives, per subject, the partners with whom its pair ranks below k; hence P + 1 rows,
    // the first empty. At most 23 subjects reach this branch, so a partner fits in 32 bits.
    uint32_t *bs = t.below_subj.data();
    std::fill(bs, bs + nsubj, 0u);
    for (int k = 0; k < P; k++) {
      uint32_t *next = bs + size_t(k + 1) * nsubj;
      std::copy(bs + size_t(k) * nsubj, bs + size_t(k + 1) * nsubj, next);
      next[t.pair_a[size_t(k)]] |= uint32_t(1) << t.pair_b[size_t(k)];
      next[t.pair_b[size_t(k)]] |= uint32_t(1) << t.pair_a[size_t(k)];
    }
  } else {
    // Emptiness is what split_parts tests to choose its path, so a table refilled for a larger
    // matrix must not keep the smaller one's sets.
    t.subj_bits4.clear();
    t.valid4.clear();
    t.below_subj.clear();
  }
  if (P <= 256) {
    t.onehot.assign(size_t(P) * 4, 0);
    for (int q = 0; q < P; q++) {
      const uint32_t r = t.rank[size_t(q)];
      // Indexed by pair, not by rank: the row of pair q holds the single bit of its rank.
      t.onehot[size_t(q) * 4 + (r >> 6)] = uint64_t(1) << (r & 63);
    }
  } else {
    t.onehot.clear();
  }
}

float isc_pair_table_summary(isc_pair_table &t, const isc_pair_lists &pl, int l) {
  const int *ix = pl.idx.data() + pl.start[size_t(l)];
  const int m = pl.start[size_t(l) + 1] - pl.start[size_t(l)];
  // An empty list has no summary and yields NaN.
  if (m <= 0) return std::numeric_limits<float>::quiet_NaN();
  if (t.kind == 2) {
    double s = 0.0;
    for (int k = 0; k < m; k++) s += t.fz[size_t(ix[k])];
    // The mean is taken on the z scale and turned back into a correlation.
    return float(std::tanh(s / m));
  }
  static const bool popcnt = __builtin_cpu_supports("popcnt");
  if (!t.onehot.empty() && !pl.idx8.empty()) {
    // The AVX2 version is built with popcnt too, so both are required.
    static const bool avx2 = popcnt && __builtin_cpu_supports("avx2");
    const uint8_t *ix8 = pl.idx8.data() + pl.start[size_t(l)];
    return avx2 ? median_by_sets_avx2(t, ix8, m) : median_by_sets(t, ix8, m);
  }
  return popcnt ? median_by_ranks_popcnt(t, ix, m) : median_by_ranks(t, ix, m);
}

namespace {

namespace parts_base {
#include "programs/Dravik/dravik_pair_parts.h"  // NOLINT: included twice on purpose
}  // namespace parts_base

#pragma GCC push_options
#pragma GCC target("avx2,bmi,bmi2,popcnt")
#define ISC_PAIR_PARTS_DEPOSIT 1
namespace parts_bmi2 {
#include "programs/Dravik/dravik_pair_parts.h"  // NOLINT: included twice on purpose
}  // namespace parts_bmi2
#undef ISC_PAIR_PARTS_DEPOSIT
#pragma GCC pop_options

// Whether the processor runs the bit-manipulation build of the parts.
bool has_bmi2() {
  static const bool yes = __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("avx2") &&
                          __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
  return yes;
}

}  // namespace

// plo and phi are 0-based positions among the list's ascending pairs, each below its pair count.
// Returns false, with out untouched, for fewer than two pairs or a table not of kind 1.
bool isc_pair_table_median_parts(isc_pair_table &t, const isc_pair_lists &pl, int l, int nmem, const int *mem,
                                 int plo, int phi, isc_pair_median_parts &out) {
  if (has_bmi2()) return parts_bmi2::median_parts(t, pl, l, nmem, mem, plo, phi, out);
  return parts_base::median_parts(t, pl, l, nmem, mem, plo, phi, out);
}

// Lists a and b must together hold all the table's subjects, as a pair belongs to a when neither
// of its subjects is in b. With 6 subjects split 3 and 3, the 15 pairs leave 3 to each list and
// the 9 mixed ones to neither. A list of two subjects has one pair, so the split is refused.
bool isc_pair_table_split_parts(isc_pair_table &t, int na, const int *a, int nb, const int *b, const int *pa,
                                const int *pb, isc_pair_median_parts *out) {
  if (has_bmi2()) return parts_bmi2::split_parts(t, na, a, nb, b, pa, pb, out);
  return parts_base::split_parts(t, na, a, nb, b, pa, pb, out);
}
