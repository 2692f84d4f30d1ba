#include "analysis/no_data.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "analysis/subject_subsets.h"

namespace {

// The equality every "no data" judgement rests on: exact, and a NaN equals
// nothing.
inline bool same_value(float a, float b) { return a == b; }

// Student's t density of 3 degrees of freedom at z (2 / (pi sqrt 3) at 0):
// tails heavy enough for drifts and spikes of real series.
double t3_density(double z) {
  const double u = 1.0 + z * z / 3.0;
  return 0.36755259694786136 / (u * u);
}

// The log of an upper bound on the chance that a Poisson count of mean mu
// (below k) reaches k: its first term over one less the ratio by which
// every later term at least shrinks.
double log_poisson_tail(size_t k, double mu) {
  if (!(mu > 0.0)) return -INFINITY;
  const double lead = -mu + double(k) * std::log(mu) - std::lgamma(double(k) + 1.0);
  return lead - std::log1p(-mu / double(k + 1));
}

// True when every value lies on the grid of the step through 0 (within
// what float rounding of a value and of the step leaves).
bool on_grid(const std::vector<double> &v, double step) {
  for (double a : v)
    if (std::fabs(a - std::nearbyint(a / step) * step) > 1e-3 * step + 0x1p-21 * std::fabs(a)) return false;
  return true;
}

// The step of the grid through 0 that the increasing values all lie on (a
// share of up to an eighth of their least gap), or 0 where they lie on
// none (float data).  One distinct value lies on the grid of itself.
double grid_step(const std::vector<double> &sorted) {
  double gap = INFINITY;
  for (size_t i = 0; i + 1 < sorted.size(); i++) {
    const double d = sorted[i + 1] - sorted[i];
    if (d > 0.0 && d < gap) gap = d;
  }
  if (!std::isfinite(gap)) return std::fabs(sorted[0]);
  // A step within float rounding of the values is no grid: float data.
  const double least = 0x1p-17 * std::max(std::fabs(sorted.front()), std::fabs(sorted.back()));
  for (int k = 1; k <= 8 && gap / k >= least; k++) {
    // The step fitted to every value's multiple of the gap's share: the gap
    // itself, between two large values, carries their float rounding.
    const double g = gap / k;
    double nn = 0.0, na = 0.0;
    for (double a : sorted) {
      const double m = std::nearbyint(a / g);
      nn += m * m, na += m * a;
    }
    const double step = nn > 0.0 ? na / nn : g;
    if (step > 0.0 && on_grid(sorted, step)) return step;
  }
  return 0.0;
}

// The share of neighbours that rounding to a grid of the step makes equal
// where their difference before rounding is normal with the standard
// deviation sd: E max(0, 1 - |d| / step), erf(a / sqrt 2) - 2 (1 - exp(-a^2
// / 2)) / (a sqrt(2 pi)) for a = step / sd; 0 without a grid (float data).
double rounded_repeat_share(double step, double sd) {
  if (!(step > 0.0)) return 0.0;
  if (!(sd > 0.0)) return 1.0;
  const double a = step / sd;
  return std::clamp(std::erf(a / std::sqrt(2.0)) - 2.0 * -std::expm1(-0.5 * a * a) / (a * 2.5066282746310002), 0.0, 1.0);
}

// The median of increasing values.
double sorted_median(const std::vector<double> &v) {
  const size_t h = v.size() / 2;
  return v.size() % 2 ? v[h] : 0.5 * (v[h - 1] + v[h]);
}

// The chance, (e + 1) / (m + 2), that two of the values are equal: e equal
// pairs among their m pairs.  sorted: increasing.
double equal_pair_share(const std::vector<double> &sorted) {
  double e = 0.0;
  for (size_t i = 0; i < sorted.size();) {
    size_t j = i + 1;
    while (j < sorted.size() && sorted[j] == sorted[i]) j++;
    e += 0.5 * double(j - i) * double(j - i - 1);
    i = j;
  }
  const double n = double(sorted.size());
  return (e + 1.0) / (0.5 * n * (n - 1.0) + 2.0);
}

// Sets every byte of flags (count of them; may be null) to bit.
void flag_all(unsigned char *flags, size_t count, unsigned char bit) {
  if (flags != nullptr)
    for (size_t t = 0; t < count; t++) flags[t] |= bit;
}

// Flags each non-finite value; returns how many there are.
size_t flag_nonfinite(size_t count, const float *x, unsigned char *flags) {
  size_t out = 0;
  for (size_t t = 0; t < count; t++)
    if (!std::isfinite(x[t])) {
      out++;
      if (flags != nullptr) flags[t] |= THD_NODATA_NONFINITE;
    }
  return out;
}

// Flags each exact zero of the count values where zeros stand out; returns
// how many were flagged.
size_t flag_zeros(size_t count, const float *x, unsigned char *flags) {
  if (!THD_zeros_stand_out(count, x)) return 0;
  size_t out = 0;
  for (size_t t = 0; t < count; t++)
    if (x[t] == 0.0f) {
      out++;
      if (flags != nullptr) flags[t] |= THD_NODATA_ZERO;
    }
  return out;
}

// The chance below which a stretch of equal values is taken for no data.
constexpr double kStretchChance = THD_NODATA_CHANCE;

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
  size_t near = 0, starts = 0, equal = 0, in_starts = 0, in_equal = 0, same = 0;
};

value_count count_value(size_t count, const float *x, float v, float h) {
  value_count c{v};
  for (size_t t = 0; t < count; t++) {
    c.near += std::fabs(x[t] - v) <= h;
    c.same += same_value(x[t], v);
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

// True when the bound v (the least or greatest of the increasing values
// fin) is one the data reach: the nearest other value lies within `within`
// spreads of it (1.4826 times the median absolute deviation of the values
// other than v, or the grid step where that is 0), as at a ceiling or at
// the 0 of low-intensity data, and not as beside a dropout.
bool reached_bound(const std::vector<double> &fin, double v, double step, double within) {
  thread_local std::vector<double> o;
  o.clear();
  for (double a : fin)
    if (a != v) o.push_back(a);
  if (o.size() < 3) return false;
  const double m = sorted_median(o);
  double nearest = INFINITY;
  for (double &a : o) {
    nearest = std::min(nearest, std::fabs(a - v));
    a = std::fabs(a - m);
  }
  std::nth_element(o.begin(), o.begin() + long(o.size() / 2), o.end());
  const double s = std::max(1.4826 * o[o.size() / 2], step);
  return nearest <= within * s;
}

// True when v differs from each other of the values fin by more than half
// the larger of the two in size (a filler such as 0 beside a baseline).
bool far_from_others(const std::vector<double> &fin, double v) {
  for (double a : fin)
    if (a != v && !(std::fabs(a - v) > 0.5 * std::max(std::fabs(a), std::fabs(v)))) return false;
  return true;
}

// Judges each stretch (runs: longest first) by the chance that the series'
// own values give one as long: P p q^(L-1), with p the share of values near
// the stretch's value v (within the neighbour step h) and q the largest of
// the upper share of equal neighbours (repeat_share) and that of v's
// neighbours that are v again (starting from the former), each over the
// values and pairs outside every stretch at least as long (with one more in
// view: a value seen nowhere else is not taken for impossible), and the
// share that the series' resolution alone makes equal: the neighbours of
// integer or rounded values repeat by their step against their differences
// (rounded_repeat_share at the mean absolute difference of all neighbours),
// on the plateaus of drifting data as in noise.  A stretch at the series'
// least or greatest value is data where the series reaches that bound (a
// ceiling, the 0 of low-intensity data: reached_bound), and so is a plateau
// of integer or rounded values inside the series whose neighbours lie
// within a step of it, where the step is coarse against the differences.
void judge_stretches(size_t count, const float *x, std::vector<stretch> &runs, size_t pairs, size_t equal,
                     size_t finite) {
  const double bound = std::log(kStretchChance) - std::log(double(pairs));
  const float h = neighbour_step(count, x);
  thread_local std::vector<double> fin;
  fin.clear();
  double abs_sum = 0.0;
  for (size_t t = 0; t < count; t++) {
    if (!std::isfinite(x[t])) continue;
    fin.push_back(double(x[t]));
    if (t + 1 < count && std::isfinite(x[t + 1])) abs_sum += std::fabs(double(x[t + 1]) - double(x[t]));
  }
  std::sort(fin.begin(), fin.end());
  const double step = grid_step(fin), least = fin.front(), most = fin.back();
  // The share of equal neighbours the resolution gives, at the mean
  // absolute difference of all the series' pairs (the stretches' own
  // included, as data would give them).
  const double qr = rounded_repeat_share(step, 1.2533141373155001 * abs_sum / double(pairs));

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
      const size_t len = runs[k].len;
      const value_count &c =
          *std::find_if(vals.begin(), vals.end(), [&](const value_count &e) { return same_value(e.value, v); });
      size_t held = 0;  // points of the stretches judged so far near v
      for (size_t o = 0; o < j; o++) held += std::fabs(runs[o].value - v) <= h ? runs[o].len : 0;
      const double p = double(c.near - held + 1) / double(finite - in_points + 2);
      const double qv = (double(c.equal - c.in_equal) + 2.0 * q) / double(c.starts - c.in_starts + 2);
      // At the least or greatest value: a bound the data reach, more surely
      // where they hold it elsewhere too.
      // At the least or greatest value: a bound the data reach, more surely
      // where they hold it elsewhere too.  (A ceiling reached once, at an
      // end of the series, cannot be told from a recording padded with its
      // last value where that is its largest; the ceiling is kept: taken
      // for padding, it flagged 7e-6 of saturated series.)
      const bool at_bound = (double(v) == least || double(v) == most) &&
                            reached_bound(fin, double(v), step, c.same > len ? 2.0 : 1.5);
      // A plateau of integer or rounded data inside the series that its
      // neighbours step onto and off (within a step of its value), where
      // the step is coarse against the differences (half the neighbours
      // equal or more), as drifting data do at every level they pass.
      const size_t a = runs[k].start, e = a + len;
      const bool plateau = qr >= 0.5 && a > 0 && e < count && std::fabs(x[a - 1] - v) <= 1.5 * step &&
                           std::fabs(x[e] - v) <= 1.5 * step;
      // Fewer than 3 values beside it cannot show that the series varies
      // (float data, which never repeat, or a value far from those beside).
      const bool few = finite - len < 3 && (step == 0.0 || far_from_others(fin, double(v)));
      runs[k].none = !at_bound && !plateau && (few || std::log(p) + double(len - 1) * std::log(std::max({q, qv, qr})) <= bound);
    }
    i = j;
  }
  // A stretch of one value longer than one without data is without data too.
  for (stretch &r : runs)
    for (const stretch &o : runs)
      if (!r.none && o.none && o.len <= r.len && same_value(o.value, r.value)) r.none = true;
}

// The stretch rule over a series that is not flat: sets STRETCH in flags
// (may be null) at each point of a stretch without data; returns how many.
size_t stretch_points(size_t count, const float *x, unsigned char *flags) {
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
    if (flags != nullptr)
      for (size_t t = r.start; t < r.start + r.len; t++) flags[t] |= THD_NODATA_STRETCH;
  }
  return out;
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

bool THD_zeros_stand_out(size_t count, const float *x) {
  if (x == nullptr) return false;
  thread_local std::vector<double> v, dev;
  v.clear();
  size_t zeros = 0;
  for (size_t t = 0; t < count; t++) {
    if (!std::isfinite(x[t])) continue;
    if (x[t] == 0.0f) zeros++;
    else v.push_back(double(x[t]));
  }
  if (zeros == 0 || v.size() < 3) return false;
  std::sort(v.begin(), v.end());
  const double m = sorted_median(v);
  dev.resize(v.size());
  for (size_t i = 0; i < v.size(); i++) dev[i] = std::fabs(v[i] - m);
  std::nth_element(dev.begin(), dev.begin() + long(dev.size() / 2), dev.end());
  double s = 1.4826 * dev[dev.size() / 2];
  const double step = grid_step(v);
  if (!(s > 0.0)) {  // more than half the values equal: the step, or the nearest other value
    s = step;
    if (!(s > 0.0)) {
      s = INFINITY;
      for (double d : dev)
        if (d > 0.0) s = std::min(s, d);
      if (!std::isfinite(s)) s = 0.0;
    }
  }
  if (!(s > 0.0)) return false;
  const auto above = std::lower_bound(v.begin(), v.end(), 0.0);
  double nearest = INFINITY;
  if (above != v.end()) nearest = *above;
  if (above != v.begin()) nearest = std::min(nearest, -*(above - 1));
  if (step > 0.0 && nearest <= 4.0 * s) {
    // Integer or rounded values that reach near 0.  Where their step is
    // coarse against their spread (fewer than 4 steps a spread: counts,
    // integer betas, 0/1 data) or 0 bounds them (every other value on one
    // side: the floor of low-intensity or clipped data), 0 is one of their
    // common values.
    if (4.0 * step > s || v.front() > 0.0 || v.back() < 0.0) return false;
    // On a fine grid the levels beside 0 tell how many zeros it holds by
    // chance: twice their mean count (seen high by one), over the levels
    // within a quarter spread of it either side.
    const double k = std::max(1.0, std::ceil(0.25 * s / step));
    size_t beside = 0;
    for (double a : v) {
      const double level = std::fabs(std::nearbyint(a / step));
      beside += level >= 1.0 && level <= k;
    }
    const double mu = 2.0 * (double(beside) + 1.0) / (2.0 * k);
    if (mu >= double(zeros)) return false;
    return log_poisson_tail(zeros, mu) <= std::log(THD_NODATA_CHANCE);
  }
  const double unit = step > 0.0 ? step : 0x1p-20 * std::max(std::fabs(m), s);
  const double p0 = std::min(1.0, t3_density(m / s) / s * unit);
  const double mu = double(v.size() + zeros) * p0;
  if (mu >= double(zeros)) return false;
  return log_poisson_tail(zeros, mu) <= std::log(THD_NODATA_CHANCE);
}

size_t THD_series_no_data_kinds(size_t count, const float *x, unsigned char *flags) {
  if (flags != nullptr && count > 0) std::memset(flags, 0, count);
  if (x == nullptr || count == 0) return 0;
  size_t out = flag_nonfinite(count, x, flags);
  if (THD_values_flat(count, x)) {
    flag_all(flags, count, THD_NODATA_FLAT);
    return count;
  }
  // The stretch rule sees the zeros without data as no values (a NaN equals nothing).
  const float *rest = x;
  thread_local std::vector<float> y;
  bool zero = false;
  for (size_t t = 0; t < count; t++) zero = zero || x[t] == 0.0f;
  if (zero && THD_zeros_stand_out(count, x)) {
    y.assign(x, x + count);
    for (size_t t = 0; t < count; t++)
      if (x[t] == 0.0f) {
        y[t] = NAN;
        out++;
        if (flags != nullptr) flags[t] |= THD_NODATA_ZERO;
      }
    rest = y.data();
  }
  return out + stretch_points(count, rest, flags);
}

size_t THD_series_no_data(size_t count, const float *x, unsigned char *none) {
  thread_local std::vector<unsigned char> kinds;
  kinds.resize(count);
  THD_series_no_data_kinds(count, x, kinds.data());
  size_t out = 0;
  for (size_t t = 0; t < count; t++) {
    const unsigned char k = (kinds[t] & ~THD_NODATA_NONFINITE) != 0;
    out += k;
    if (none != nullptr) none[t] = k;
  }
  return out;
}

size_t THD_patterns_no_data(size_t nrow, size_t width, const float *rows, unsigned char *flags) {
  const size_t n = nrow * width;
  if (flags != nullptr && n > 0) std::memset(flags, 0, n);
  if (rows == nullptr || n == 0) return 0;
  flag_nonfinite(n, rows, flags);
  if (THD_values_flat(n, rows)) {
    flag_all(flags, n, THD_NODATA_FLAT);
    return n;
  }
  // Rows of equal values, judged against the chance that two of the other
  // rows' values are equal (their zeros left out where they hold no data);
  // a row of zeros where zeros stand out holds none either.
  std::vector<unsigned char> flat(nrow, 0), none(nrow, 0);
  std::vector<float> rest;
  for (size_t k = 0; k < nrow; k++) {
    const float *r = rows + k * width;
    flat[k] = width >= 2 && THD_values_flat(width, r);
    if (!flat[k]) rest.insert(rest.end(), r, r + width);
  }
  const bool zeros = THD_zeros_stand_out(rest.size(), rest.data());
  std::vector<double> pool;
  for (float v : rest)
    if (std::isfinite(v) && !(zeros && v == 0.0f)) pool.push_back(double(v));
  std::sort(pool.begin(), pool.end());
  const double q = equal_pair_share(pool);
  const bool unlikely = std::log(double(nrow)) + double(width - 1) * std::log(q) <= std::log(THD_NODATA_CHANCE);
  size_t out = 0;
  for (size_t k = 0; k < nrow; k++) {
    const float *r = rows + k * width;
    none[k] = flat[k] && (unlikely || (zeros && r[0] == 0.0f));
    if (none[k]) flag_all(flags == nullptr ? nullptr : flags + k * width, width, THD_NODATA_FLAT);
    for (size_t j = 0; j < width; j++) {
      const bool z = zeros && !none[k] && r[j] == 0.0f;
      if (z && flags != nullptr) flags[k * width + j] |= THD_NODATA_ZERO;
      out += none[k] || z || !std::isfinite(r[j]);
    }
  }
  return out;
}

size_t THD_map_no_data(size_t count, const float *x, unsigned char *flags) {
  if (flags != nullptr && count > 0) std::memset(flags, 0, count);
  if (x == nullptr || count == 0) return 0;
  const size_t out = flag_nonfinite(count, x, flags);
  if (count >= 2 && THD_values_flat(count, x)) {
    flag_all(flags, count, THD_NODATA_FLAT);
    return count;
  }
  return out + flag_zeros(count, x, flags);
}

bool THD_values_may_lack_data(size_t count, const float *x) {
  if (x == nullptr || count < 3) return true;
  unsigned hit = 0;
  for (size_t t = 0; t < count; t++) hit |= unsigned(!(std::fabs(x[t]) <= 3.4028234663852886e38f)) | unsigned(x[t] == 0.0f);
  for (size_t t = 2; t < count; t++)
    hit |= unsigned(same_value(x[t], x[t - 1])) & unsigned(same_value(x[t - 1], x[t - 2]));
  return hit != 0;
}

bool THD_zero_volumes_no_data(size_t voxels, const uint32_t *zeros, size_t others, size_t volumes) {
  if (voxels == 0 || zeros == nullptr) return false;
  const double bound = std::log(THD_NODATA_CHANCE), denom = std::log(double(others) + 2.0);
  double chance = std::log(double(std::max<size_t>(volumes, 1)));
  for (size_t v = 0; v < voxels; v++) {
    chance += std::log(double(std::min<size_t>(zeros[v], others)) + 1.0) - denom;
    if (chance <= bound) return true;
  }
  return false;
}
