#include "analysis/subject_subsets.h"

#include <algorithm>
#include <cmath>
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

// Judges each stretch (runs: longest first) by the chance that the series'
// own values give one as long: P p q^(L-1), with p the share of the
// stretch's value and q that of equal neighbours among the values and
// pairs outside every stretch at least as long (each with one more in
// view: a value or pair seen nowhere else is not taken for impossible);
// sorted: the series' finite values in order.
void judge_stretches(std::vector<stretch> &runs, size_t pairs, size_t equal, const std::vector<float> &sorted) {
  const double bound = std::log(kStretchChance) - std::log(double(pairs));
  std::vector<std::pair<float, size_t>> held;  // per value, its points inside the stretches judged so far
  size_t in_pairs = 0, in_points = 0;
  for (size_t i = 0; i < runs.size();) {
    size_t j = i;
    for (; j < runs.size() && runs[j].len == runs[i].len; j++) {
      in_pairs += runs[j].len - 1;
      in_points += runs[j].len;
      auto h = std::find_if(held.begin(), held.end(), [&](const auto &e) { return same_value(e.first, runs[j].value); });
      if (h == held.end()) held.push_back({runs[j].value, runs[j].len});
      else h->second += runs[j].len;
    }
    const double q = double(equal - in_pairs + 1) / double(pairs - in_pairs + 2);
    for (size_t k = i; k < j; k++) {
      const float v = runs[k].value;
      const auto eq = std::equal_range(sorted.begin(), sorted.end(), v);
      const auto h = std::find_if(held.begin(), held.end(), [&](const auto &e) { return same_value(e.first, v); });
      const size_t seen = size_t(eq.second - eq.first) - h->second;
      const double p = double(seen + 1) / double(sorted.size() - in_points + 2);
      runs[k].none = std::log(p) + double(runs[k].len - 1) * std::log(q) <= bound;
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
  if (!THD_values_repeat_three(count, x)) return 0;
  // Stretches of 3 or more equal finite values; the neighbouring pairs of
  // finite values and how many of them are equal.
  std::vector<stretch> runs;
  size_t pairs = 0, equal = 0;
  for (size_t t = 0; t < count;) {
    size_t e = t + 1;
    if (std::isfinite(x[t]))
      while (e < count && same_value(x[e], x[t])) e++;
    const size_t len = e - t;
    equal += len - 1;
    pairs += len - 1;
    if (len >= 3) runs.push_back({t, len, x[t], false});
    if (e < count && std::isfinite(x[e - 1]) && std::isfinite(x[e])) pairs++;
    t = e;
  }
  if (runs.empty() || pairs == 0) return 0;
  std::sort(runs.begin(), runs.end(),
            [](const stretch &a, const stretch &b) { return a.len > b.len || (a.len == b.len && a.start < b.start); });
  std::vector<float> sorted;
  sorted.reserve(count);
  for (size_t t = 0; t < count; t++)
    if (std::isfinite(x[t])) sorted.push_back(x[t]);
  std::sort(sorted.begin(), sorted.end());
  judge_stretches(runs, pairs, equal, sorted);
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
