#include "programs/Dravik/dravik_split_rows.h"

#include <algorithm>
#include <cmath>

#include "programs/Dravik/dravik_row_lanes.h"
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
  const int nq = (nrow + kIscRowLanes - 1) / kIscRowLanes, L = kIscRowLanes;
  sr.quads.clear();
  if (n > 256) return;  // a member times n would not fit 16 bits
  sr.quads.resize(size_t(nq) * 2 * L * n);
  for (int q = 0; q < nq; q++) {
    uint16_t *out = sr.quads.data() + size_t(q) * 2 * L * n;
    for (int k = 0; k < 2; k++) {
      const int m = sr.m[k];
      for (int l = 0; l < L; l++) {
        const int r = std::min(q * L + l, nrow - 1);
        const int *list = sr.mem.data() + size_t(r) * n + (k == 0 ? 0 : sr.m[0]);
        for (int i = 0; i < m; i++) {
          out[i * L + l] = uint16_t(list[i]);
          out[(m + i) * L + l] = uint16_t(list[i] * n);
        }
      }
      out += 2 * L * m;
    }
  }
}

namespace {

// isc_split_rows_z four rows at a time, each row in its own lane.
bool rows_in_lanes(const isc_split_rows &sr, const isc_stud_unit &u, isc_pair_table &t, const float *cut,
                   isc_split_work &w, float *nulls) {
  constexpr int L = kIscRowLanes;
  const int n = sr.n, ma = sr.m[0], mb = sr.m[1];
  const bool median = u.summary != 2;
  const double share_a = isc_stud_spacing_share(ma, sr.places[0][0], sr.places[0][1]);
  const double share_b = isc_stud_spacing_share(mb, sr.places[1][0], sr.places[1][1]);
  for (int r0 = 0; r0 < sr.nrow; r0 += L) {
    const int nr = std::min(L, sr.nrow - r0), all = (1 << nr) - 1;
    // Each lane's two statistics and variances (a spare lane repeats the
    // last row).
    // Each lane array on a 32-byte boundary: the vector routines load and store them whole, and none then
    // straddles a cache line wherever the stack lies (as the rows' sums, isc_split_work::rows).
    alignas(32) double sa[L], va[L], sb[L], vb[L];
    int ok = 0;
    if (!median) {
      const uint16_t *qa = sr.quads.data() + size_t(r0 / L) * 2 * L * n, *qb = qa + 2 * L * ma;
      alignas(32) double s[3][L];
      isc_fisher_sums_lanes(u.z.data(), ma, qa, qa + L * ma, w.rows(), s[0], s[1], s[2]);
      ok = isc_fisher_stat_lanes(ma, s[0], s[1], s[2], sa, va);
      isc_fisher_sums_lanes(u.z.data(), mb, qb, qb + L * mb, w.rows(), s[0], s[1], s[2]);
      ok &= isc_fisher_stat_lanes(mb, s[0], s[1], s[2], sb, vb);
    } else {
      isc_pair_median_parts mp[2];
      alignas(32) double f[2][6][L];  // per list: zmed, zlo, zhi, S, Q, R2
      for (int l = 0; l < L; l++) {
        if (l < nr) {
          const int *a = sr.mem.data() + size_t(r0 + l) * n, *b = a + ma;
          if (!isc_pair_table_split_parts(t, ma, a, mb, b, sr.places[0], sr.places[1], mp)) return false;
        }
        for (int g = 0; g < 2; g++) {
          f[g][0][l] = mp[g].zmed, f[g][1][l] = mp[g].zlo, f[g][2][l] = mp[g].zhi;
          f[g][3][l] = mp[g].S, f[g][4][l] = mp[g].Q, f[g][5][l] = mp[g].R2;
        }
      }
      ok = isc_median_stat_lanes(ma, share_a, f[0][0], f[0][1], f[0][2], f[0][3], f[0][4], f[0][5], sa, va);
      ok &= isc_median_stat_lanes(mb, share_b, f[1][0], f[1][1], f[1][2], f[1][3], f[1][4], f[1][5], sb, vb);
    }
    if ((ok & all) != all) return false;
    alignas(16) float c[L];
    for (int l = 0; l < L; l++) c[l] = cut[r0 + std::min(l, nr - 1)];
    alignas(32) double tw[L], df[L], fac[L], x[L];
    int bad = 0;
    const int full = isc_welch_lanes(sa, va, ma - 1.0, sb, vb, mb - 1.0, c, tw, df, fac, x, &bad) & all;
    if ((bad & all) != 0) return false;
    for (int l = 0; l < nr; l++) {
      nulls[r0 + l] = 0.0f;
      if ((full >> l & 1) == 0) continue;
      // isc_stud_t_to_z from the lane's terms.
      const double z = fac[l] * std::sqrt(df[l] * std::log1p(x[l]));
      nulls[r0 + l] = float(tw[l] < 0.0 ? -z : z);
      if (!std::isfinite(nulls[r0 + l])) return false;
    }
  }
  return true;
}

}  // namespace

bool isc_split_rows_z(const isc_split_rows &sr, const isc_stud_unit &u, isc_pair_table &t, const float *cut,
                      isc_split_work &w, float *nulls) {
  const int n = sr.n, ma = sr.m[0], mb = sr.m[1];
  if (ma < 3 || mb < 3 || u.loo || u.n != n) return false;
  w.rowsum.resize(size_t(n) * kIscRowLanes + 8);  // room to start rows() on a 64-byte boundary
  if (isc_row_lanes_ok() && !sr.quads.empty()) return rows_in_lanes(sr, u, t, cut, w, nulls);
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
        isc_stud_fisher_sums(u.z.data(), n, ma, a, w.rows(), &sums[2 * k][0], &sums[2 * k][1], &sums[2 * k][2]);
        isc_stud_fisher_sums(u.z.data(), n, mb, b, w.rows(), &sums[2 * k + 1][0], &sums[2 * k + 1][1],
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
