#include "programs/Dravik/dravik_split_rows.h"

#include <algorithm>
#include <cmath>

#include "programs/Dravik/dravik_stud_terms.h"

void isc_split_rows_make(int n, const int *gcode, int nrow, const int *rows, isc_split_rows &sr) {
  sr.n = n;
  sr.nrow = nrow;
  sr.m[0] = sr.m[1] = 0;
  for (int i = 0; i < n; i++) sr.m[gcode[i] != 0]++;
  for (int k = 0; k < 2; k++) isc_stud_spacing(sr.m[k] * (sr.m[k] - 1) / 2, &sr.places[k][0], &sr.places[k][1]);
  sr.mem.resize(size_t(nrow) * n);
  for (int r = 0; r < nrow; r++) {
    int *a = sr.mem.data() + size_t(r) * n, *b = a + sr.m[0];
    for (int i = 0; i < n; i++) *(gcode[i] == 0 ? a++ : b++) = rows[size_t(r) * n + i];
  }
}

bool isc_split_rows_z(const isc_split_rows &sr, const isc_stud_unit &u, isc_pair_table &t, const float *cut,
                      isc_split_work &w, float *nulls) {
  const int n = sr.n, ma = sr.m[0], mb = sr.m[1];
  if (ma < 3 || mb < 3 || u.loo || u.n != n) return false;
  w.rowsum.resize(size_t(n));
  // A batch of rows at a time: first the lists' sums or median parts, then
  // the rows' statistics, whose divisions then overlap from row to row.
  constexpr int kBatch = 16;
  const bool median = u.summary != 2;
  const double share_a = isc_stud_spacing_share(ma, sr.places[0][0], sr.places[0][1]);
  const double share_b = isc_stud_spacing_share(mb, sr.places[1][0], sr.places[1][1]);
  isc_pair_median_parts mp[2 * kBatch];
  double sums[2 * kBatch][3];
  isc_stat_var svs[2 * kBatch];
  for (int r0 = 0; r0 < sr.nrow; r0 += kBatch) {
    const int nr = std::min(kBatch, sr.nrow - r0);
    for (int k = 0; k < nr; k++) {
      const int *a = sr.mem.data() + size_t(r0 + k) * n, *b = a + ma;
      if (!median) {
        isc_stud_fisher_sums(u.z.data(), n, ma, a, w.rowsum.data(), &sums[2 * k][0], &sums[2 * k][1], &sums[2 * k][2]);
        isc_stud_fisher_sums(u.z.data(), n, mb, b, w.rowsum.data(), &sums[2 * k + 1][0], &sums[2 * k + 1][1],
                             &sums[2 * k + 1][2]);
      } else if (!isc_pair_table_split_parts(t, ma, a, mb, b, sr.places[0], sr.places[1], mp + 2 * k)) {
        return false;
      }
    }
    // The rows whose z is formed in full, listed without a branch per row.
    int full[kBatch], nfull = 0;
    for (int k = 0; k < nr; k++) {
      const int r = r0 + k;
      isc_stat_var &sa = svs[2 * k], &sb = svs[2 * k + 1];
      if (!median) {
        if (!isc_stud_fisher_from_sums(ma, sums[2 * k][0], sums[2 * k][1], sums[2 * k][2], &sa) ||
            !isc_stud_fisher_from_sums(mb, sums[2 * k + 1][0], sums[2 * k + 1][1], sums[2 * k + 1][2], &sb))
          return false;
      } else if (!isc_stud_median_stat_at(ma, mp[2 * k], share_a, &sa) ||
                 !isc_stud_median_stat_at(mb, mp[2 * k + 1], share_b, &sb)) {
        return false;
      }
      // |z| <= |t| (log1p(x) <= x, and a factor below 1), and t^2 is the
      // squared difference over the summed variance: a row whose t^2 lies
      // below cut^2 by a margin over the rounding of t, z and its float has
      // a finite z (its degrees of freedom at least the smaller group's)
      // below the counts' reach that leaves the row maxima as they are.
      const double v = sa.var + sb.var, dd = sa.stat - sb.stat, c = double(cut[r]);
      const bool small = c > 0.0 && std::isfinite(v) && dd * dd * (1.0 + 1e-5) < c * c * v;
      nulls[r] = 0.0f;
      full[nfull] = k;
      nfull += !small;
    }
    for (int q = 0; q < nfull; q++) {
      const int k = full[q];
      double tw = 0.0, df = 0.0;
      if (!isc_stud_welch_t(svs[2 * k], svs[2 * k + 1], &tw, &df)) return false;
      nulls[r0 + k] = float(isc_stud_t_to_z(tw, df));
      if (!std::isfinite(nulls[r0 + k])) return false;
    }
  }
  return true;
}
