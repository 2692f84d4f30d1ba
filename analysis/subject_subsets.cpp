#include "analysis/subject_subsets.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The compact index of every kept subject (-1 for the others); false when
// kept is not increasing within [0, n).
bool compact_index(int n, int nk, const int *kept, std::vector<int> &pos) {
  if (n < 1 || nk < 1 || nk > n || kept == nullptr) return false;
  pos.assign((size_t)n, -1);
  for (int a = 0; a < nk; a++) {
    if (kept[a] < 0 || kept[a] >= n || (a > 0 && kept[a] <= kept[a - 1])) return false;
    pos[(size_t)kept[a]] = a;
  }
  return true;
}

// The equality every "no data" judgement rests on: exact, and a NaN equals
// nothing.
inline bool same_value(float a, float b) { return a == b; }

// The chance below which a stretch of equal values is taken for no data.
constexpr double kStretchChance = 1e-6;

struct stretch {
  size_t start, len;
  float value;
  bool none;  // no data
};

// One stretch value's counts in the series: the values near it (within h),
// the pairs that start at it (next value finite) and those whose next value
// is it too; and the same inside the stretches of it judged so far.
struct value_count {
  float value;
  size_t near = 0, starts = 0, equal = 0, in_starts = 0, in_equal = 0;
};

value_count count_value(size_t count, const float *x, float v, float h) {
  value_count c{v};
  for (size_t t = 0; t < count; t++) {
    c.near += std::fabs(x[t] - v) <= h;
    if (!same_value(x[t], v) || t + 1 >= count || !std::isfinite(x[t + 1])) continue;
    c.starts++;
    c.equal += same_value(x[t + 1], v);
  }
  return c;
}

// An upper estimate of a share of repeats, e of m pairs equal: (e + 1 +
// sqrt(e + 1)) / (m + 2), so that few repeats seen do not read as none.
double repeat_share(size_t e, size_t m) { return (double(e) + 1.0 + std::sqrt(double(e) + 1.0)) / (double(m) + 2.0); }

// The median absolute difference of neighbouring finite values: the scale
// within which a value counts as one the series holds.
float neighbour_step(size_t count, const float *x) {
  thread_local std::vector<float> d;
  d.clear();
  for (size_t t = 0; t + 1 < count; t++)
    if (std::isfinite(x[t]) && std::isfinite(x[t + 1])) d.push_back(std::fabs(x[t + 1] - x[t]));
  if (d.empty()) return 0.0f;
  std::nth_element(d.begin(), d.begin() + long(d.size() / 2), d.end());
  return d[d.size() / 2];
}

// The bits of a multi-word mask shifted down by one (bit t takes bit t + 1).
void shift_down(std::vector<uint64_t> &m) {
  for (size_t i = 0; i < m.size(); i++) m[i] = (m[i] >> 1) | (i + 1 < m.size() ? m[i + 1] << 63 : 0);
}

// Bits t..count-2 of eq: x[t] and x[t + 1] are equal; finite and every
// value from t on finite.  The whole mask where the processor lacks AVX2,
// the tail after the eight-pair steps where it has it.
inline __attribute__((always_inline)) bool equal_mask_from(size_t t, size_t count, const float *x, uint64_t *eq,
                                                           bool finite) {
  for (; t < count; t++) {
    finite = finite && std::isfinite(x[t]);
    if (t + 1 < count) eq[t >> 6] |= uint64_t(same_value(x[t], x[t + 1])) << (t & 63);
  }
  return finite;
}

// Bit t of eq (count - 1 bits, words zeroed by the caller): x[t] and
// x[t + 1] are equal; eight pairs a step where the processor has AVX2.
// True when every value is finite.
__attribute__((target("avx2"))) bool equal_mask_avx2(size_t count, const float *x, uint64_t *eq) {
  const __m256i expo = _mm256_set1_epi32(0x7f800000);
  __m256i bad = _mm256_setzero_si256();
  size_t t = 0;
  for (; t + 9 <= count; t += 8) {
    const __m256 a = _mm256_loadu_ps(x + t), b = _mm256_loadu_ps(x + t + 1);
    eq[t >> 6] |= uint64_t(unsigned(_mm256_movemask_ps(_mm256_cmp_ps(a, b, _CMP_EQ_OQ)))) << (t & 63);
    bad = _mm256_or_si256(bad, _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_castps_si256(a), expo), expo));
  }
  return equal_mask_from(t, count, x, eq, _mm256_testz_si256(bad, bad) != 0);
}

bool equal_mask(size_t count, const float *x, std::vector<uint64_t> &eq) {
  static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
  eq.assign((count + 63) / 64, 0);
  if (avx2) return equal_mask_avx2(count, x, eq.data());
  return equal_mask_from(0, count, x, eq.data(), true);
}

// The equal pairs of the mask and those inside stretches of 3 or more (a
// pair beside an equal one), one body for both builds of count_pairs.
inline __attribute__((always_inline)) void count_pairs_in(const std::vector<uint64_t> &eq, size_t &equal,
                                                          size_t &inside) {
  equal = inside = 0;
  uint64_t carry = 0;
  for (size_t i = 0; i < eq.size(); i++) {
    const uint64_t next = (eq[i] >> 1) | (i + 1 < eq.size() ? eq[i + 1] << 63 : 0), both = eq[i] & next;
    equal += size_t(__builtin_popcountll(eq[i]));
    inside += size_t(__builtin_popcountll(both | (both << 1) | carry));
    carry = both >> 63;
  }
}

// The popcnt instruction where the processor has it.
__attribute__((target("popcnt"))) void count_pairs_popcnt(const std::vector<uint64_t> &eq, size_t &equal,
                                                         size_t &inside) {
  count_pairs_in(eq, equal, inside);
}

void count_pairs(const std::vector<uint64_t> &eq, size_t &equal, size_t &inside) {
  static const bool popcnt = __builtin_cpu_supports("popcnt");
  if (popcnt) return count_pairs_popcnt(eq, equal, inside);
  count_pairs_in(eq, equal, inside);
}

// True when no stretch of a finite series of count values can be without
// data, whatever its value: with a value seen nowhere else and the fewest
// equal neighbours the longest stretch is still not unlikely enough, and
// more than 2 values lie beside it.  Found
// on the mask of equal neighbours (eq) without walking the stretches.
// Keeps in run the bits that begin k ones in a row (run &= run >> 1, k - 1
// times, in doublings); true when any is left.
bool ones_in_a_row(std::vector<uint64_t> &run, int k) {
  thread_local std::vector<uint64_t> next;
  for (int have = 1; have < k;) {
    const int step = std::min(have, k - have);  // run holds starts of `have` ones: shift by up to as many
    next = run;
    for (int s = 0; s < step; s++) shift_down(next);
    uint64_t any = 0;
    for (size_t i = 0; i < run.size(); i++) any |= (run[i] &= next[i]);
    if (any == 0) return false;
    have += step;
  }
  return true;
}

bool none_can_qualify(size_t count, const std::vector<uint64_t> &eq) {
  thread_local std::vector<uint64_t> run;
  thread_local size_t known = 0;
  thread_local double chance = 0.0;  // log of the bound over P / (N + 2), for the last count
  if (known != count) {
    known = count;
    chance = std::log(kStretchChance) - std::log(double(count - 1)) + std::log(double(count) + 2.0);
  }
  size_t equal = 0, inside = 0;
  count_pairs(eq, equal, inside);
  // The equal pairs in a row a stretch needs at the least: as many as make
  // it unlikely enough, or count - 3 (count - 2 values, with fewer than 3
  // beside them to show that the series varies).
  const double need = std::min(chance / std::log(repeat_share(equal - inside, count - 1)), double(count) - 3.0);
  if (!(need > 2.0)) return false;
  run = eq;
  return !ones_in_a_row(run, int(std::ceil(need)));
}

// Judges each stretch (runs: longest first) by the chance that the series'
// own values give one as long: P p q^(L-1), with p the share of values near
// the stretch's value v (within the neighbour step h) and q the larger of
// the upper share of equal neighbours (repeat_share) and that of v's
// neighbours that are v again (starting from the former), each over the
// values and pairs outside every stretch at least as long (with one more in
// view: a value seen nowhere else is not taken for impossible).
void judge_stretches(size_t count, const float *x, std::vector<stretch> &runs, size_t pairs, size_t equal,
                     size_t finite) {
  const double bound = std::log(kStretchChance) - std::log(double(pairs));
  const float h = neighbour_step(count, x);
  std::vector<value_count> vals;
  size_t in_pairs = 0, in_points = 0;
  for (size_t i = 0; i < runs.size();) {
    size_t j = i;
    for (; j < runs.size() && runs[j].len == runs[i].len; j++) {
      const stretch &r = runs[j];
      auto c = std::find_if(vals.begin(), vals.end(), [&](const value_count &e) { return same_value(e.value, r.value); });
      if (c == vals.end()) c = vals.insert(vals.end(), count_value(count, x, r.value, h));
      in_pairs += r.len - 1;
      in_points += r.len;
      c->in_equal += r.len - 1;
      c->in_starts += r.len - (r.start + r.len < count && std::isfinite(x[r.start + r.len]) ? 0 : 1);
    }
    const double q = repeat_share(equal - in_pairs, pairs - in_pairs);
    for (size_t k = i; k < j; k++) {
      const float v = runs[k].value;
      const value_count &c =
          *std::find_if(vals.begin(), vals.end(), [&](const value_count &e) { return same_value(e.value, v); });
      size_t held = 0;  // points of the stretches judged so far near v
      for (size_t o = 0; o < j; o++) held += std::fabs(runs[o].value - v) <= h ? runs[o].len : 0;
      const double p = double(c.near - held + 1) / double(finite - in_points + 2);
      const double qv = (double(c.equal - c.in_equal) + 2.0 * q) / double(c.starts - c.in_starts + 2);
      // Fewer than 3 values beside it cannot show that the series varies.
      runs[k].none = finite - runs[k].len < 3 ||
                     std::log(p) + double(runs[k].len - 1) * std::log(std::max(q, qv)) <= bound;
    }
    i = j;
  }
  // A stretch of one value longer than one without data is without data too.
  for (stretch &r : runs)
    for (const stretch &o : runs)
      if (!r.none && o.none && o.len <= r.len && same_value(o.value, r.value)) r.none = true;
}

}  // namespace

bool THD_values_flat(size_t count, const float *x) {
  if (count == 0 || x == nullptr) return true;
  const float first = x[0];
  for (size_t i = 1; i < count; i++)
    if (!same_value(x[i], first)) return false;
  return same_value(first, first);  // a lone NaN is no value
}

bool THD_values_repeat_three(size_t count, const float *x) {
  if (x == nullptr || count < 3) return false;
  unsigned hit = 0;
  for (size_t t = 2; t < count; t++)
    hit |= unsigned(same_value(x[t], x[t - 1])) & unsigned(same_value(x[t - 1], x[t - 2]));
  return hit != 0;
}

size_t THD_series_no_data(size_t count, const float *x, unsigned char *none) {
  if (none != nullptr && count > 0) std::memset(none, 0, count);
  if (THD_values_flat(count, x)) {
    if (none != nullptr && count > 0) std::memset(none, 1, count);
    return count;
  }
  // Three equal values in a row: two equal neighbours side by side.
  thread_local std::vector<uint64_t> eq;
  const bool finite_all = equal_mask(count, x, eq);
  uint64_t three = 0;
  for (size_t i = 0; i < eq.size(); i++)
    three |= eq[i] & ((eq[i] >> 1) | (i + 1 < eq.size() ? eq[i + 1] << 63 : 0));
  if (three == 0) return 0;
  if (finite_all && none_can_qualify(count, eq)) return 0;
  // Stretches of 3 or more equal finite values; the neighbouring pairs of
  // finite values, how many of them are equal and how many lie inside the
  // stretches; the finite values.
  thread_local std::vector<stretch> runs;
  runs.clear();
  size_t pairs = 0, equal = 0, inside = 0, finite = 0, longest = 0;
  for (size_t t = 0; t < count;) {
    size_t e = t + 1;
    if (std::isfinite(x[t]))
      while (e < count && same_value(x[e], x[t])) e++;
    const size_t len = e - t;
    finite += std::isfinite(x[t]) ? len : 0;
    equal += len - 1;
    pairs += len - 1;
    if (len >= 3) {
      runs.push_back({t, len, x[t], false});
      inside += len - 1;
      longest = std::max(longest, len);
    }
    if (e < count && std::isfinite(x[e - 1]) && std::isfinite(x[e])) pairs++;
    t = e;
  }
  if (runs.empty() || pairs == 0) return 0;
  // The least chance any stretch can be given (a value seen nowhere else,
  // the fewest equal neighbours): where even that is not small, none holds
  // no data, and the values need not be counted.
  const double q_least = double(equal - inside + 1) / double(pairs + 2);
  if (std::log(double(pairs)) - std::log(double(finite + 2)) + double(longest - 1) * std::log(q_least) >
      std::log(kStretchChance))
    return 0;
  std::sort(runs.begin(), runs.end(),
            [](const stretch &a, const stretch &b) { return a.len > b.len || (a.len == b.len && a.start < b.start); });
  judge_stretches(count, x, runs, pairs, equal, finite);
  size_t out = 0;
  for (const stretch &r : runs) {
    if (!r.none) continue;
    out += r.len;
    if (none != nullptr) std::memset(none + r.start, 1, r.len);
  }
  return out;
}

THD_perm_set *THD_perm_set_restrict(const THD_perm_set *set, int nk, const int *kept) {
  std::vector<int> pos;
  if (set == nullptr || set->perm == nullptr || set->sign == nullptr || set->nperm < 1 ||
      !compact_index(set->n, nk, kept, pos))
    return nullptr;
  const int n = set->n, R = set->nperm;
  THD_perm_set *out = static_cast<THD_perm_set *>(std::calloc(1, sizeof(THD_perm_set)));
  if (out == nullptr) return nullptr;
  const size_t cells = (size_t)R * (size_t)nk;
  out->perm = static_cast<int *>(std::malloc(cells * sizeof(int)));
  out->sign = static_cast<int8_t *>(std::malloc(cells * sizeof(int8_t)));
  if (out->perm == nullptr || out->sign == nullptr) {
    THD_perm_set_free(out);
    return nullptr;
  }
  out->nperm = R, out->n = nk, out->exact = set->exact;
  for (int r = 0; r < R; r++) {
    const int *row = set->perm + (size_t)r * n;
    const int8_t *sg = set->sign + (size_t)r * n;
    int *orow = out->perm + (size_t)r * nk;
    int8_t *osg = out->sign + (size_t)r * nk;
    for (int a = 0; a < nk; a++) {
      const int i = kept[a];
      int j = row[i], steps = 0;
      // A row is a permutation, so its cycle through i comes back to i.
      while (j >= 0 && j < n && pos[(size_t)j] < 0 && steps++ < n) j = row[j];
      if (j < 0 || j >= n || pos[(size_t)j] < 0) {  // not a permutation: refused
        THD_perm_set_free(out);
        return nullptr;
      }
      orow[a] = pos[(size_t)j];
      osg[a] = sg[i];
    }
  }
  return out;
}

THD_shift_set *THD_shift_set_restrict(const THD_shift_set *set, int nk, const int *kept) {
  std::vector<int> pos;
  if (set == nullptr || set->shift == nullptr || set->ndraw < 1 || !compact_index(set->nunit, nk, kept, pos))
    return nullptr;
  THD_shift_set *out = static_cast<THD_shift_set *>(std::calloc(1, sizeof(THD_shift_set)));
  if (out == nullptr) return nullptr;
  out->shift = static_cast<int *>(std::malloc((size_t)set->ndraw * (size_t)nk * sizeof(int)));
  if (out->shift == nullptr) {
    std::free(out);
    return nullptr;
  }
  out->ndraw = set->ndraw, out->nunit = nk, out->ntime = set->ntime, out->min_shift = set->min_shift;
  for (int d = 0; d < set->ndraw; d++)
    for (int a = 0; a < nk; a++) out->shift[(size_t)d * nk + a] = set->shift[(size_t)d * set->nunit + kept[a]];
  return out;
}

THD_rdm *THD_rdm_restrict(const THD_rdm *r, int nk, const int *kept) {
  std::vector<int> pos;
  if (r == nullptr || r->mat == nullptr || !compact_index(r->n, nk, kept, pos)) return nullptr;
  THD_rdm *out = THD_rdm_new(nk);
  if (out == nullptr) return nullptr;
  out->is_dist = r->is_dist;
  for (int a = 0; a < nk; a++)
    for (int b = 0; b < nk; b++) out->mat[(size_t)a * nk + b] = r->mat[(size_t)kept[a] * r->n + kept[b]];
  return out;
}

void THD_rows_restrict(size_t width, const float *rows, int nk, const int *kept, float *out) {
  if (rows == nullptr || kept == nullptr || out == nullptr || width == 0) return;
  for (int a = 0; a < nk; a++)
    std::memcpy(out + (size_t)a * width, rows + (size_t)kept[a] * width, width * sizeof(float));
}
