/*
 * Keeps, per subject count, a row of null maxima over the draws and turns those rows into
 * family-wise p values. The location loop's raises and the joins fill the rows first; the
 * reduction then only reads them. It ranks each draw within its own count's sorted row, takes the
 * smallest weighted rank over the counts, and looks up the observed statistics among those sorted
 * scores.
 */
#include "programs/Quorrel/family_wise_counts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "analysis/null_ties.h"
#include "analysis/perm_results.h"

namespace {

const float kLowest = -3.4028235e38f;

// A score k / n (k draws over n locations), compared exactly.
struct score {
  int64_t k, n;
};
// Cross-multiplying keeps equal fractions tied, which division might not: 2/10 and 4/20 both give
// 40. It needs positive n on both sides.
bool below(const score &a, const score &b) { return a.k * b.n < b.k * a.n; }

// One count's maxima, ascending, and its locations.
struct count_class {
  int count = 0;
  const std::vector<float> *row = nullptr;
  std::vector<float> sorted;
  int64_t nloc = 0;
  // Draws whose maximum here reaches x (ties count).
  int64_t reach(float x) const {
    const float f = THD_null_reach_floor(x);
    return (int64_t)(sorted.end() - std::lower_bound(sorted.begin(), sorted.end(), f));
  }
};

// A draw that no value raised still holds the start value and is read as 0, the smallest absolute
// statistic.
float cleared(float v) { return v == kLowest ? 0.0f : v; }

}  // namespace

// The reference lasts only until another new count is added, since the append may move the rows.
std::vector<float> &rsa_family_count_row(rsa_family &f, int count, int R) {
  for (auto &e : f.bycount)
    if (e.first == count) return e.second;
  f.bycount.emplace_back(count, std::vector<float>((size_t)std::max(R, 0), kLowest));
  return f.bycount.back().second;
}

void rsa_family_raise(rsa_family &f, int count, int R, const float *nulls) {
  THD_float_max_into(R, f.maxnull.data(), nulls);
  THD_float_max_into(R, rsa_family_count_row(f, count, R).data(), nulls);
}

void rsa_family_join_counts(rsa_family &f, const rsa_family &g) {
  for (const auto &e : g.bycount) {
    std::vector<float> &row = rsa_family_count_row(f, e.first, (int)e.second.size());
    THD_float_max_into((int)std::min(row.size(), e.second.size()), row.data(), e.second.data());
  }
}

// On false, pfwe has not been written, so the caller can fall back to the plain maximum.
bool rsa_family_wise_counts(const rsa_family &f, int L, int R, const std::vector<int> &counts,
                            const std::vector<float> &stat, std::vector<float> &pfwe) {
  if (f.bycount.size() < 2 || R < 1 || (int)counts.size() < L) return false;
  std::vector<count_class> cls(f.bycount.size());
  for (size_t c = 0; c < cls.size(); c++) {
    cls[c].count = f.bycount[c].first, cls[c].row = &f.bycount[c].second;
    if ((int)cls[c].row->size() != R) return false;
  }
  // The class of each location that takes part in the maxima (-1: none).
  std::vector<int> of((size_t)L, -1);
  for (int l = 0; l < L; l++) {
    if (!std::isfinite(stat[(size_t)l]) || rsa_family_outside(f, l)) continue;
    for (size_t c = 0; c < cls.size(); c++)
      if (cls[c].count == counts[(size_t)l]) of[(size_t)l] = (int)c, cls[c].nloc++;
  }
  std::vector<count_class> used;
  std::vector<int> slot(cls.size(), -1);
  // Counts without a participating location are dropped, so nloc is never 0 in a score; slot maps
  // the old class index to the new one.
  for (size_t c = 0; c < cls.size(); c++)
    if (cls[c].nloc > 0) slot[c] = (int)used.size(), used.push_back(std::move(cls[c]));
  if (used.size() < 2) return false;
  for (count_class &c : used) {
    c.sorted.resize((size_t)R);
    // Sorting works on a copy because the scoring below needs row in draw order, to pair draw j
    // across counts.
    for (int j = 0; j < R; j++) c.sorted[(size_t)j] = cleared((*c.row)[(size_t)j]);
    std::sort(c.sorted.begin(), c.sorted.end());
  }
  // Each draw's smallest weighted tail over the counts.
  std::vector<score> draw((size_t)R);
  for (int j = 0; j < R; j++) {
    score best{0, 0};
    for (const count_class &c : used) {
      // With 90 and 10 locations, tails of 9 and 2 draws score 9/90 and 2/10, so the draw keeps
      // 9/90.
      const score s{c.reach(cleared((*c.row)[(size_t)j])), c.nloc};
      if (best.n == 0 || below(s, best)) best = s;
    }
    draw[(size_t)j] = best;
  }
  std::sort(draw.begin(), draw.end(), below);
  for (int l = 0; l < L; l++) {
    if (of[(size_t)l] < 0) continue;
    const count_class &c = used[(size_t)slot[(size_t)of[(size_t)l]]];
    const score s{c.reach(std::fabs(stat[(size_t)l])), c.nloc};
    // Draws whose score is at most s (ties count, as the maximum's do).
    const int64_t at_most = std::upper_bound(draw.begin(), draw.end(), s, below) - draw.begin();
    pfwe[(size_t)l] = (float)at_most / (float)R;
  }
  return true;
}
