// The subject-bootstrap limits of one unit and condition: symmetric
// studentised limits of the pairwise ISC, the draws' quantiles moved onto
// the estimate for the leave-one-out ISC.
#include <algorithm>
#include <cmath>

#include "analysis/intervals.h"
#include "programs/Dravik/dravik_data_subjects.h"
#include "programs/Dravik/dravik_loop_state.h"
#include "programs/Dravik/dravik_pair_se.h"

namespace isc_loop {

namespace {

// Whether the list has two distinct subjects.
bool distinct_two(const std::vector<int> &list) {
  for (size_t k = 1; k < list.size(); k++)
    if (list[k] != list[0]) return true;
  return false;
}

// Whether the draw's list (its positions hold row[m] for every member m)
// has two distinct subjects.
bool draw_list(worker &w, const std::vector<int> &mem, const int *row) {
  w.list.clear();
  for (int m : mem) w.list.push_back(row[m]);
  return distinct_two(w.list);
}

}  // namespace

void boot_limits(ctx &x, worker &w, int u, int c, const float *mat, bool mat_ok, const float *block, int Tv,
                 const float *isc, const std::vector<std::vector<int>> &gm, bool reduced, const int *ndata) {
  const isc_design &d = x.d;
  const int n = d.n, ng = d.ng;
  const int nb = int(x.sets.boot->size() / size_t(n));
  const bool pairwise = x.cfg.estimator == 1, median = x.cfg.summary == 1;
  if (pairwise && mat_ok) isc_pair_se_prepare(w.pse, n, mat, x.cfg.summary);
  for (int g = 0; g < ng; g++) {
    const auto &mem = gm[size_t(g)];
    const int gn = int(mem.size());
    float *lo = &x.res.maps[x.res.lay.boot + 2 * (c * ng + g)][u];
    float *hi = &x.res.maps[x.res.lay.boot + 2 * (c * ng + g) + 1][u];
    if (!std::isfinite(isc[g])) {
      *lo = *hi = kNaN;  // no estimate: no limits (0 and 0 read as limits of no synchrony)
      continue;
    }
    // Fewer subjects with data than a group needs, 4 pairwise (no draw's studentised value could vary) or 3
    // leave-one-out (a flat series' value is NaN, so every draw would be the two left, the same estimate): no
    // limits, as for a group the run refuses.
    const int full = int(d.members[size_t(g)].size());
    if (ndata[g] < full && ndata[g] < (pairwise ? 4 : 3)) {
      *lo = *hi = kNaN;
      w.flat_short_boot++;
      continue;
    }
    // A group some of whose subjects have no data here draws from those with data.
    const bool own = reduced && gn < full;
    double stat0 = 0.0, se0 = 0.0, zmin = 0.0, zmax = 0.0;
    bool percentiles = false;  // the group's own error cannot be formed: the draws' percentiles
    if (pairwise) {
      const int got = mat_ok ? isc_pairwise_se(w.pse, gn, mem.data(), &stat0, &se0) : 0;
      if (got == 0) {
        w.short_boot++;
        continue;
      }
      isc_pairwise_range(w.pse, gn, mem.data(), &zmin, &zmax);
      if (!(zmax > zmin)) {
        *lo = *hi = kNaN;  // the pairs do not vary: no resample can
        w.flat_boot++;
        continue;
      }
      if (median) {
        // Many equal pairs make the pairs' density at the median large and its
        // error small (limits holding the truth in 0.21-0.65 where 5% of the
        // pairs equalled the median): it is taken as at least the mean's.
        double mz = 0.0, mse = 0.0;
        if (isc_pairwise_mean_se(w.pse, gn, mem.data(), &mz, &mse) == 2)
          se0 = std::max(got == 2 ? se0 : 0.0, mse);
        else
          percentiles = got == 1;
      } else {
        // Varying pairs whose leave-outs all agree (tied series) have no jackknife error: 0 and 0 were written.
        percentiles = got == 1;
      }
    } else if (!std::isfinite(isc[g])) {
      continue;  // no estimate to centre the limits on
    }
    // A draw's error is taken as at least a share of the group's: a draw of
    // tied subjects has none or almost none, and its t would set the quantile.
    const double floor = THD_BOOT_SE_FLOOR * se0;
    int kept = 0;
    for (int b = 0; b < nb; b++) {
      if (own) {
        w.list.resize(size_t(gn));
        isc_data_draw(x.cfg.seed, b, g, mem.data(), gn, w.list.data());
        if (!distinct_two(w.list)) continue;
      } else if (!draw_list(w, mem, x.sets.boot->data() + size_t(b) * n)) {
        continue;
      }
      const int m = int(w.list.size());
      double st = 0.0, se = 0.0;
      if (pairwise) {
        const int got = isc_pairwise_se(w.pse, m, w.list.data(), &st, &se);
        if (got > 0 && percentiles)
          w.bootvals[kept++] = float(st);
        else if (got > 0)
          w.bootvals[kept++] = float((st - stat0) / (got == 2 ? std::max(se, floor) : floor));
        continue;
      }
      const float v = est(x, w, n, mat, block, Tv, mat_ok, m, w.list.data(), nullptr);
      if (std::isfinite(v)) w.bootvals[kept++] = v;
    }
    if (kept < 10) {
      w.short_boot++;
      continue;
    }
    const float a = x.cfg.boot_alpha;
    if (pairwise) {
      // Not the draws' percentiles: below 16-30 subjects those held the truth in only 0.82-0.91 of simulated studies.
      if (percentiles)
        THD_percentile_interval_mix(kept, w.bootvals.data(), a, lo, hi);
      else
        THD_studentized_interval(kept, w.bootvals.data(), a, stat0, se0, lo, hi);
      // Within what a resample can reach: the group's smallest and largest pair.
      *lo = std::tanh(std::clamp(double(*lo), zmin, zmax)), *hi = std::tanh(std::clamp(double(*hi), zmin, zmax));
    } else {
      // Limits moved onto the estimate: a draw holds ~63% distinct subjects, so its "others" means sit below it.
      isc_centred_limits(w.bootvals.data(), kept, a / 2.0f, 1.0f - a / 2.0f, isc[g], lo, hi);
      // Moved limits of a leave-one-out correlation stay within -1 and 1 (tied series moved them to 1.60 and -1.34).
      *lo = std::clamp(*lo, -1.0f, 1.0f), *hi = std::clamp(*hi, -1.0f, 1.0f);
    }
    // The stored estimate, formed in float by another route, is held exactly (limits of tied series missed it by
    // one rounding).
    THD_interval_hold(isc[g], lo, hi);
    note_least(w.unit_least, ndata[g]);
  }
}

}  // namespace isc_loop
