#include "programs/Dravik/dravik_data_subjects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

#include "analysis/resample_sets.h"

namespace {

// The streams of the draws and priorities of subjects with data: the run's
// seed XOR a constant of each kind (as the shared sets mix theirs).
constexpr uint64_t kDrawMix = 0x8cb92ba72f3d8dd7ULL;
constexpr uint64_t kRelabelMix = 0x4f1bbcdcbfa53e0bULL;

uint64_t priority(int64_t seed, int n, int r, int s) {
  uint64_t key = (uint64_t(seed) ^ kRelabelMix) + uint64_t(r) * uint64_t(n) + uint64_t(s);
  return THD_splitmix64_next(&key);
}

}  // namespace

namespace {

// The series of the block with points without data (w.cand, flags in
// w.none, counts in w.lacks) and the points that a series without one lacks
// (w.must: not finite, as -missing common leaves them); the number of series
// with data (neither flat nor without a finite value).  judge (null: all):
// the series to look at; the others are finite and hold neither an exact
// zero nor three equal values in a row.  w.known: points known beforehand
// to hold no data.
int find_stretches(const float *block, int nser, int T, const unsigned char *judge, isc_gap_work &w) {
  w.none.resize(size_t(nser) * T);
  w.must.assign(size_t(T), 0);
  w.lacks.assign(size_t(nser), 0);
  w.cand.clear();
  w.empty.clear();
  const bool known = w.known.size() == size_t(nser);
  int with_data = 0;
  for (int r = 0; r < nser; r++) {
    const unsigned char *kn = known ? w.known[size_t(r)] : nullptr;
    if (judge != nullptr && !judge[r] && kn == nullptr) {  // data throughout
      with_data++;
      continue;
    }
    const float *x = block + size_t(r) * T;
    unsigned char *none = w.none.data() + size_t(r) * T;
    size_t nd = THD_series_no_data(size_t(T), x, none);
    if (kn != nullptr && nd < size_t(T))
      for (int k = 0; k < T; k++)
        if (kn[k] && !none[k]) none[k] = 1, nd++;
    bool finite = false, values = false;
    for (int k = 0; k < T && !finite; k++) {
      values = values || std::isfinite(x[k]);
      finite = std::isfinite(x[k]) && !none[k];
    }
    if (nd == size_t(T) || !finite) {  // flat, or no value with data: no data at all
      if (values && nd < size_t(T)) w.empty.push_back(r);  // made flat, as a series without data
      continue;
    }
    with_data++;
    if (nd == 0) {
      for (int k = 0; k < T; k++) w.must[size_t(k)] |= !std::isfinite(x[k]);
      continue;
    }
    size_t lacks = 0;
    for (int k = 0; k < T; k++) {
      none[k] |= !std::isfinite(x[k]);
      lacks += none[k];
    }
    w.lacks[size_t(r)] = lacks;
    w.cand.push_back(r);
  }
  return with_data;
}

// How many of the first candidates leave (w.cand in order): the count that
// keeps the most values, series with data times the points they share.
int leaving(int T, int with_data, isc_gap_work &w, int &shared_out) {
  const int k = int(w.cand.size());
  w.count.assign(size_t(T), 0);
  for (int r : w.cand)
    for (int t = 0; t < T; t++) w.count[size_t(t)] += w.none[size_t(r) * T + t];
  int shared = 0;
  for (int t = 0; t < T; t++) shared += !w.must[size_t(t)] && w.count[size_t(t)] == 0;
  long long best = (long long)with_data * shared;
  int best_j = 0, best_shared = shared;
  for (int j = 1; j <= k; j++) {
    const unsigned char *none = w.none.data() + size_t(w.cand[size_t(j - 1)]) * T;
    for (int t = 0; t < T; t++)
      if (none[t] && --w.count[size_t(t)] == 0 && !w.must[size_t(t)]) shared++;
    const long long cells = (long long)(with_data - j) * shared;
    if (cells > best) best = cells, best_j = j, best_shared = shared;
  }
  shared_out = best_shared;
  return best_j;
}

}  // namespace

bool isc_unit_stretches(float *block, int nser, int T, bool intact, const unsigned char *judge, isc_gap_work &w,
                        isc_gap_tally &tally) {
  const int with_data = find_stretches(block, nser, T, T >= 3 ? judge : nullptr, w);
  for (int r : w.empty) std::fill_n(block + size_t(r) * T, T, 0.0f);
  if (w.cand.empty()) return false;
  tally.units++;
  tally.series += (long long)w.cand.size();
  for (int r : w.cand) tally.values += (long long)w.lacks[size_t(r)];
  // Most points without data first, then in block order.
  std::stable_sort(w.cand.begin(), w.cand.end(),
                   [&](int a, int b) { return w.lacks[size_t(a)] > w.lacks[size_t(b)]; });
  int shared = 0;
  const int out = intact ? int(w.cand.size()) : leaving(T, with_data, w, shared);
  for (int j = 0; j < out; j++) std::fill_n(block + size_t(w.cand[size_t(j)]) * T, T, 0.0f);
  tally.left_out += out;
  if (out == int(w.cand.size())) return false;
  for (size_t j = size_t(out); j < w.cand.size(); j++) {
    float *x = block + size_t(w.cand[j]) * T;
    const unsigned char *none = w.none.data() + size_t(w.cand[j]) * T;
    for (int t = 0; t < T; t++)
      if (none[t]) x[t] = std::numeric_limits<float>::quiet_NaN();
  }
  // The points the stretches took from every series (beyond those -missing common drops).
  int free_points = 0;
  for (int t = 0; t < T; t++) free_points += !w.must[size_t(t)];
  const int gone = free_points - shared;
  tally.dropped_units++;
  tally.drop_lo = tally.drop_lo < 0 ? gone : std::min(tally.drop_lo, gone);
  tally.drop_hi = std::max(tally.drop_hi, gone);
  return true;
}

int isc_common_points(float *block, int nser, int T, unsigned char *valid) {
  // Series without any finite value: no data at this unit (not counted).
  std::vector<unsigned char> empty(size_t(std::max(nser, 0)), 1);
  for (int r = 0; r < nser; r++) {
    const float *x = block + size_t(r) * T;
    for (int k = 0; k < T && empty[size_t(r)]; k++) empty[size_t(r)] = !std::isfinite(x[k]);
  }
  int Tv = 0;
  for (int k = 0; k < T; k++) {
    bool ok = true;
    for (int r = 0; r < nser && ok; r++) ok = empty[size_t(r)] || std::isfinite(block[size_t(r) * T + k]);
    valid[k] = ok;
    Tv += ok;
  }
  for (int r = 0; r < nser; r++) {
    const float *src = block + size_t(r) * T;
    float *dst = block + size_t(r) * Tv;
    if (empty[size_t(r)]) {
      std::fill(dst, dst + Tv, 0.0f);
      continue;
    }
    if (Tv == T) continue;
    int m = 0;
    for (int k = 0; k < T; k++)
      if (valid[k]) dst[m++] = src[k];
  }
  return Tv;
}

void isc_members_with_data(const std::vector<int> &mem, const unsigned char *flat, std::vector<int> &out) {
  out.clear();
  for (int s : mem)
    if (!flat[s]) out.push_back(s);
}

void isc_groups_with_data(const std::vector<std::vector<int>> &members, const unsigned char *flat,
                          std::vector<std::vector<int>> &lists) {
  lists.resize(members.size());
  for (size_t g = 0; g < members.size(); g++) isc_members_with_data(members[g], flat, lists[g]);
}

void isc_data_draw(int64_t seed, int b, int g, const int *subj, int m, int *out) {
  uint64_t key = (uint64_t(seed) ^ kDrawMix) + (uint64_t(uint32_t(b)) << 32) + uint64_t(uint32_t(g));
  uint64_t st = THD_splitmix64_next(&key);
  for (int k = 0; k < m; k++) out[k] = subj[THD_splitmix64_below(&st, uint64_t(m))];
}

void isc_data_relabel(int64_t seed, int n, const int *gcode, const int *rows, int r0, int nr, int m, const int *subj,
                      const int *sub_gcode, std::vector<int> &label, std::vector<int> &out) {
  label.resize(size_t(n));
  int want0 = 0;
  for (int k = 0; k < m; k++) want0 += sub_gcode[k] == 0;
  out.resize(size_t(nr) * m);
  std::vector<int> side[2];
  std::vector<std::pair<uint64_t, int>> pr;
  for (int q = 0; q < nr; q++) {
    const int r = r0 + q;
    const int *row = rows + size_t(r) * n;
    for (int i = 0; i < n; i++) label[size_t(row[i])] = gcode[i];
    side[0].clear();
    side[1].clear();
    for (int k = 0; k < m; k++) side[label[size_t(subj[k])] != 0].push_back(k);
    const int excess = int(side[0].size()) - want0;
    if (excess != 0) {
      std::vector<int> &from = side[excess > 0 ? 0 : 1], &to = side[excess > 0 ? 1 : 0];
      const size_t move = size_t(std::abs(excess));
      pr.clear();
      for (int k : from) pr.emplace_back(priority(seed, n, r, subj[k]), k);
      // The highest priorities first; equal ones (never met in practice) by sub-subject.
      std::partial_sort(pr.begin(), pr.begin() + long(move), pr.end(), [](const auto &a, const auto &b) {
        return a.first > b.first || (a.first == b.first && a.second < b.second);
      });
      for (size_t j = 0; j < move; j++) {
        to.push_back(pr[j].second);
        from.erase(std::find(from.begin(), from.end(), pr[j].second));
      }
      std::sort(to.begin(), to.end());
    }
    size_t at[2] = {0, 0};
    for (int k = 0; k < m; k++) {
      const int g = sub_gcode[k] != 0;
      out[size_t(q) * m + k] = side[g][at[g]++];
    }
  }
}
