#include "programs/Dravik/dravik_loop.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>

#include "analysis/interval_sizes.h"
#include "analysis/null_ties.h"
#include "analysis/perm_results.h"
#include "analysis/resample_sets.h"
#include "analysis/subject_subsets.h"
#include "dataset/series/fft.h"
#include "programs/Dravik/dravik_condition_swaps.h"
#include "programs/Dravik/dravik_corr_lanes.h"
#include "programs/Dravik/dravik_data_subjects.h"
#include "programs/Dravik/dravik_estimators.h"
#include "programs/Dravik/dravik_pair_summary.h"
#include "programs/Dravik/dravik_progress.h"
#include "programs/Dravik/dravik_split_rows.h"
#include "runtime/messages.h"
#include "programs/Dravik/dravik_loop_state.h"
#include "runtime/trace.h"
#include "runtime/worker_threads.h"

namespace isc_loop {

// Records one valid test of family f with its null values.
void record_test(family &f, worker &w, int which, size_t k, float obs, const float *nulls) {
  f.valid[k] = 1;
  f.stat[k] = obs;
  int ex = 0;
  std::vector<float> &mx = w.rowmax[which], &mxn = w.rowmax_neg[which];
  // Null values equal to the observed one up to float rounding count.
  const float reach = THD_null_reach_floor(f.tail == 1 ? obs : std::fabs(obs));
  for (int r = 0; r < f.nrow; r++) {
    const float v = nulls[r];
    switch (f.tail) {
      case 0:
        ex += std::fabs(v) >= reach;
        mx[r] = std::max(mx[r], std::fabs(v));
        break;
      case 1:
        ex += v >= reach;
        mx[r] = std::max(mx[r], v);
        break;
      default:
        ex += obs >= 0 ? (v >= reach) : (-v >= reach);
        mx[r] = std::max(mx[r], v);
        mxn[r] = std::max(mxn[r], -v);
        break;
    }
  }
  f.exceed[k] = ex;
}

float est(const ctx &x, worker &w, int nsubj, const float *mat, const float *block, int Tv, bool mat_ok, int nmem,
          const int *mem, int *N) {
  if (x.cfg.estimator == 1) {
    if (!mat_ok) {
      if (N) *N = 0;
      return kNaN;
    }
    return isc_pairwise(nsubj, mat, nmem, mem, x.cfg.summary, w.pairbuf.data(), N);
  }
  return isc_loo(nsubj, Tv, block, nmem, mem, x.cfg.summary, x.cfg.correlation, w.meanbuf.data(), w.membuf.data(),
                 w.rank1.data(), w.rank2.data(), N);
}

}  // namespace isc_loop

namespace {

using namespace isc_loop;

// Subjects of the units whose matrices are formed eight at a time.
constexpr int kMaxLaneSubjects = 64;

// The Welch z of the groups listed in a and b (with the Spearman
// leave-one-out Fisher mean, the exact ISC in place of the one from the
// ranks' inner products); parts: the lists' pairwise median parts, when
// known.  NaN when it cannot be formed.
// cut: as isc_split_rows_z's, 0 where the z is wanted in full; a row whose
// z certainly lies below it gets 0.
float group_z(ctx &x, worker &w, int n, const float *mat, bool mat_ok, const float *block, int Tv,
              const std::vector<int> &a, const std::vector<int> &b, const isc_pair_median_parts *parts,
              float cut = 0.0f) {
  isc_stat_var sa, sb;
  if (!isc_stud_groups(w.su, int(a.size()), a.data(), int(b.size()), b.data(), w.sw, &sa, &sb, parts)) return kNaN;
  if (x.cfg.estimator == 2 && x.cfg.correlation == 2 && x.cfg.summary == 2) {
    const float va = est(x, w, n, mat, block, Tv, mat_ok, int(a.size()), a.data(), nullptr);
    const float vb = est(x, w, n, mat, block, Tv, mat_ok, int(b.size()), b.data(), nullptr);
    sa.stat = std::atanh(std::clamp(double(va), -0.999999, 0.999999));
    sb.stat = std::atanh(std::clamp(double(vb), -0.999999, 0.999999));
  }
  // As isc_split_rows_z: |z| <= |t|, so a t^2 below cut^2 by the margin
  // over rounding leaves a finite z below the counts' reach.
  const double v = sa.var + sb.var, dd = sa.stat - sb.stat, c = double(cut);
  if (c > 0.0 && std::isfinite(v) && dd * dd * (1.0 + 1e-5) < c * c * v) return 0.0f;
  return isc_stud_welch_z(sa, sb);
}

// Per relabelling row of the family f the least z a test of observed z
// zobs can see (w.cut): a row's z is wanted in full only where it can reach
// the test's count or a row's maximum so far (which only grow as units are
// recorded).
void row_cuts(const family &f, worker &w, float zobs) {
  const float reach = THD_null_reach_floor(f.tail == 1 ? zobs : std::fabs(zobs));
  const float *mx = w.rowmax[FAM_PERM].data(), *mxn = w.rowmax_neg[FAM_PERM].data();
  w.cut.resize(size_t(f.nrow));
  for (int r = 0; r < f.nrow; r++) w.cut[size_t(r)] = std::min({reach, mx[r], f.tail == 2 ? mxn[r] : mx[r]});
}

// The group permutation of unit u, condition c.  The raw difference of the
// two groups' ISC is not compared: relabelled groups mix the two kinds of
// subject, so its null spread is not the observed one's where the groups'
// subjects differ in noise or signal (6 against 20 subjects whose noise
// differed in autocorrelation gave p < 0.05 in 15-18% of null tests); each
// row's statistic is the Welch z of the groups' difference over its
// standard error from each group's own subjects (dravik_studentised.h).
void group_permutation(ctx &x, worker &w, int u, int c, const float *mat, bool mat_ok, const float *block, int Tv) {
  const isc_design &d = x.d;
  const int n = d.n, np = x.sets.perm->nrow;
  family &f = *x.fam[FAM_PERM];
  const size_t test = size_t(c) * size_t(x.in.U) + size_t(u);
  if (x.cfg.estimator == 1) {
    if (!mat_ok) return void(f.none[test] = 1);
    isc_stud_prepare_pairs(w.su, n, mat, x.cfg.summary);
  } else if (!isc_stud_prepare_loo(w.su, n, Tv, block, x.cfg.correlation, x.cfg.summary, w.sw)) {
    return void(f.none[test] = 1);
  }
  const float zobs = group_z(x, w, n, mat, mat_ok, block, Tv, d.members[0], d.members[1], nullptr);
  if (!std::isfinite(zobs)) return void(f.none[test] = 1);
  row_cuts(f, w, zobs);
  if (x.cfg.estimator == 1 && x.split.nrow == np) {
    if (x.cfg.summary == 1) isc_pair_table_fill(n, mat, 1, w.ptab);
    if (isc_split_rows_z(x.split, w.su, w.ptab, w.cut.data(), w.splitw, w.nulls.data()))
      record_test(f, w, FAM_PERM, test, zobs, w.nulls.data());
    return;
  }
  for (int r = 0; r < np; r++) {
    const int *row = x.sets.perm->row(r);
    w.list.clear();
    w.list2.clear();
    for (int i = 0; i < n; i++) (d.gcode[i] == 0 ? w.list : w.list2).push_back(row[i]);
    w.nulls[r] = group_z(x, w, n, mat, mat_ok, block, Tv, w.list, w.list2, nullptr, w.cut[size_t(r)]);
    if (!std::isfinite(w.nulls[r])) return;
  }
  record_test(f, w, FAM_PERM, test, zobs, w.nulls.data());
}

// The group permutation of unit u, condition c, where some subjects have
// no data (flat: the condition's n flags): the subjects with data are a
// unit of their own, their matrix (pairwise) or series (leave-one-out,
// block of Tv points) and their relabellings (each row moved to their
// observed counts, isc_data_relabel), scored as group_permutation scores a
// whole unit, so that a subject without data neither counts at r 0 nor
// moves between the groups.  Row r is still row r of every other unit.  (A
// leave-one-out test relabelled every subject, those without data among
// them, so that the rows' groups held other counts of subjects with data
// than the observed ones: 5 of group A's 10 without data gave p <= 0.05 in
// 0.063 of null tests.)
void group_permutation_data(ctx &x, worker &w, int u, int c, const float *mat, const float *block, int Tv,
                            const unsigned char *flat) {
  const isc_design &d = x.d;
  const int n = d.n, np = x.sets.perm->nrow;
  w.sub.clear();
  w.subg.clear();
  w.suba.clear();
  w.subb.clear();
  for (int s = 0; s < n; s++)
    if (!flat[s]) {
      (d.gcode[s] == 0 ? w.suba : w.subb).push_back(int(w.sub.size()));
      w.sub.push_back(s);
      w.subg.push_back(d.gcode[s]);
    }
  const int m = int(w.sub.size());
  family &f = *x.fam[FAM_PERM];
  const size_t test = size_t(c) * size_t(x.in.U) + size_t(u);
  if (w.suba.size() < 3 || w.subb.size() < 3) return void(f.none[test] = 1);
  const bool pairwise = x.cfg.estimator == 1;
  if (pairwise) {
    w.submat.resize(size_t(m) * m);
    for (int i = 0; i < m; i++)
      for (int j = 0; j < m; j++) w.submat[size_t(i) * m + j] = mat[size_t(w.sub[size_t(i)]) * n + w.sub[size_t(j)]];
    isc_stud_prepare_pairs(w.su, m, w.submat.data(), x.cfg.summary);
  } else {
    w.submat.resize(size_t(m) * Tv);
    THD_rows_restrict(size_t(Tv), block, m, w.sub.data(), w.submat.data());
    if (!isc_stud_prepare_loo(w.su, m, Tv, w.submat.data(), x.cfg.correlation, x.cfg.summary, w.sw))
      return void(f.none[test] = 1);
  }
  const float *sm = pairwise ? w.submat.data() : nullptr, *sb = pairwise ? nullptr : w.submat.data();
  const float zobs = group_z(x, w, m, sm, pairwise, sb, Tv, w.suba, w.subb, nullptr);
  if (!std::isfinite(zobs)) return void(f.none[test] = 1);
  row_cuts(f, w, zobs);
  if (pairwise && x.cfg.summary == 1) isc_pair_table_fill(m, w.submat.data(), 1, w.ptab);
  // The rows a block at a time, so that their lists never take more than a block's room.
  constexpr int kBlock = 256;
  for (int r0 = 0; r0 < np; r0 += kBlock) {
    const int nr = std::min(kBlock, np - r0);
    isc_data_relabel(x.cfg.seed, n, d.gcode.data(), x.sets.perm->rows.data(), r0, nr, m, w.sub.data(), w.subg.data(),
                     w.sublabel, w.subrows);
    if (pairwise) {
      isc_split_rows_make(m, w.subg.data(), nr, w.subrows.data(), w.subsplit);
      if (!isc_split_rows_z(w.subsplit, w.su, w.ptab, w.cut.data() + r0, w.splitw, w.nulls.data() + r0)) return;
      continue;
    }
    for (int q = 0; q < nr; q++) {
      w.list.clear();
      w.list2.clear();
      for (int k = 0; k < m; k++) (w.subg[size_t(k)] == 0 ? w.list : w.list2).push_back(w.subrows[size_t(q) * m + k]);
      float &z = w.nulls[size_t(r0 + q)];
      z = group_z(x, w, m, nullptr, false, sb, Tv, w.list, w.list2, nullptr, w.cut[size_t(r0 + q)]);
      if (!std::isfinite(z)) return;
    }
  }
  record_test(f, w, FAM_PERM, test, zobs, w.nulls.data());
}

// Every condition effect of unit u marked as a test without a statistic.
void no_condition_tests(ctx &x, int u) {
  family &f = *x.fam[FAM_SWAP];
  for (int e = 0; e < x.res.lay.E; e++) f.none[size_t(e) * size_t(x.in.U) + size_t(u)] = 1;
}

// The within-subject condition test of unit u: every group's contrast
// effect (and, with two groups, their difference) over the swap rows, each
// row's contrast studentised (dravik_condition_swaps.h).  eff: the observed
// effects; gm: each group's members taking part.
void condition_swaps(ctx &x, worker &w, int u, int Tv, const std::vector<float> &eff,
                     const std::vector<std::vector<int>> &gm) {
  const isc_design &d = x.d;
  const int n = d.n, ng = d.ng, E = x.res.lay.E, S = x.sets.swaps->nrow;
  family &f = *x.fam[FAM_SWAP];
  const size_t U = size_t(x.in.U);
  const unsigned char *rows = x.sets.swaps->rows.data();
  // An effect without an estimate, or whose observed z cannot be formed, has no test.
  for (int e = 0; e < E; e++)
    if (!std::isfinite(eff[size_t(e)])) f.none[size_t(e) * U + size_t(u)] = 1;
  w.swapu.resize(size_t(ng));
  for (int g = 0; g < ng; g++) {
    const std::vector<int> &mem = gm[size_t(g)];
    const bool ok = x.cfg.estimator == 1
                        ? isc_swap_prepare_pairs(w.swapu[size_t(g)], n, w.cmat.data(), int(mem.size()), mem.data(),
                                                 x.cfg.summary)
                        : isc_swap_prepare_loo(w.swapu[size_t(g)], n, Tv, w.cblock.data(), x.cfg.correlation,
                                               int(mem.size()), mem.data(), x.cfg.summary, w.swapw);
    if (!ok) return no_condition_tests(x, u);
  }
  std::vector<float> &cn = w.cnulls;  // E x S
  w.rowvar.resize(size_t(S) * ng);
  for (int g = 0; g < ng; g++) {
    isc_stat_var *rv = w.rowvar.data() + size_t(g) * S;
    isc_swap_scores(w.swapu[size_t(g)], S, rows, n, w.swapw, rv);
    for (int r = 0; r < S; r++) {
      const isc_stat_var &v = rv[r];
      const float z = v.var > 0.0 ? float(isc_stud_t_to_z(v.stat / std::sqrt(v.var), v.df)) : NAN;
      if (!std::isfinite(z)) {
        if (r == 0) f.none[size_t(g) * U + size_t(u)] = 1;  // row 0: the observed signs
        return;
      }
      cn[size_t(g) * S + r] = z;
    }
  }
  if (ng == 2) {
    // The difference of the two contrasts: the Welch z of the two groups'
    // rows, the observed difference in row 0.
    for (int r = 0; r < S; r++) {
      cn[size_t(2) * S + r] = isc_stud_welch_z(w.rowvar[size_t(r)], w.rowvar[size_t(S + r)]);
      if (!std::isfinite(cn[size_t(2) * S + r])) {
        if (r == 0) f.none[2 * U + size_t(u)] = 1;
        return;
      }
    }
  }
  for (int e = 0; e < E; e++)
    if (std::isfinite(eff[size_t(e)]))
      record_test(f, w, FAM_SWAP, size_t(e) * U + size_t(u), cn[size_t(e) * S], cn.data() + size_t(e) * S);
}

// The condition contrast of unit u; flat: the nd series' flags of no data.
void contrast(ctx &x, worker &w, int u, const float *unit, int Tv, const unsigned char *flat) {
  const isc_design &d = x.d;
  const int n = d.n, ng = d.ng, E = x.res.lay.E;
  auto &maps = x.res.maps;
  std::copy(unit + long(d.ci1) * n * Tv, unit + long(d.ci1 + 1) * n * Tv, w.cblock.begin());
  std::copy(unit + long(d.ci2) * n * Tv, unit + long(d.ci2 + 1) * n * Tv, w.cblock.begin() + long(n) * Tv);
  bool ok = true;
  if (x.cfg.estimator == 1) ok = isc_corr_fill(2 * n, Tv, w.cblock.data(), x.cfg.correlation, w.cmat.data()) == 0;
  std::vector<float> eff(size_t(E), kNaN);
  for (int e = 0; e < E; e++) maps[x.res.lay.contrast + e][u] = kNaN;
  if (!ok) {
    if (x.sets.swaps != nullptr) no_condition_tests(x, u);
    return;
  }
  // The subjects with data in both conditions: a within-subject contrast compares one set of subjects (a
  // leave-one-out contrast was formed each condition over its own subjects).
  const std::vector<std::vector<int>> *gm = &d.members;
  w.cflat.resize(size_t(n));
  bool any = false;
  for (int s = 0; s < n; s++) {
    w.cflat[size_t(s)] = flat[d.ci1 * n + s] || flat[d.ci2 * n + s];
    any = any || w.cflat[size_t(s)];
  }
  if (any) {
    isc_groups_with_data(d.members, w.cflat.data(), w.kept);  // the conditions' lists are no longer read
    gm = &w.kept;
  }
  for (int g = 0; g < ng; g++) {
    const auto &mem = (*gm)[size_t(g)];
    w.list.assign(mem.begin(), mem.end());
    w.list2.clear();
    for (int m : mem) w.list2.push_back(m + n);
    int N = 0;  // the contrast's count: its pairs (pairwise) or subjects (leave-one-out) with data in both
    const float a = est(x, w, 2 * n, w.cmat.data(), w.cblock.data(), Tv, true, int(w.list.size()), w.list.data(), &N);
    const float b =
        est(x, w, 2 * n, w.cmat.data(), w.cblock.data(), Tv, true, int(w.list2.size()), w.list2.data(), nullptr);
    eff[g] = a - b;
    maps[x.res.lay.contrast_n + g][u] = float(std::isfinite(eff[g]) ? N : 0);
    if (std::isfinite(eff[g])) maps[x.res.lay.contrast + g][u] = eff[g];
    else w.invalid_effects++;
  }
  if (ng == 2) {
    eff[2] = eff[0] - eff[1];
    if (std::isfinite(eff[2])) maps[x.res.lay.contrast + 2][u] = eff[2];
  }
  if (x.sets.swaps == nullptr) return;
  condition_swaps(x, w, u, Tv, eff, *gm);
}

// Full grid with float inputs: the series of unit u of dataset dd, from the
// worker's tile (refilled when u lies outside it).
const float *grid_tile_series(const isc_inputs &in, worker &w, int dd, int u) {
  const int T = in.T, nd = in.store.nd;
  if (w.tile_u0 < 0 || u < w.tile_u0 || u >= w.tile_u0 + worker::kGridTile) {
    const int nu = std::min(worker::kGridTile, in.U - u);
    w.tile.resize(size_t(nd) * worker::kGridTile * T);
    for (int e = 0; e < nd; e++)
      isc_file_block(in.unit_to_grid.data() + u, nu, T, 0, T, in.store.vols.data() + size_t(e) * T,
                     w.tile.data() + size_t(e) * worker::kGridTile * T);
    w.tile_u0 = u;
  }
  return w.tile.data() + (size_t(dd) * worker::kGridTile + size_t(u - w.tile_u0)) * T;
}

// Copies the n values of src to dst (the same array is allowed); true when
// none is infinite or NaN (an exponent of all ones).  pair becomes true
// where two equal values sit at positions 2i and 2i + 1, or a value is
// exactly 0: every stretch of three equal values holds such a pair, so a
// series without one or a zero holds no value without data that the rule
// can find from the series (the screen costs the copy's own loads).
__attribute__((target("avx2"))) bool copy_finite_avx2(const float *src, int n, float *dst, bool &pair) {
  const __m256i expo = _mm256_set1_epi32(0x7f800000);
  const __m256 zero = _mm256_setzero_ps();
  __m256i bad = _mm256_setzero_si256();
  __m256 eq = _mm256_setzero_ps();
  int k = 0;
  for (; k + 8 <= n; k += 8) {
    const __m256 v = _mm256_loadu_ps(src + k);
    _mm256_storeu_ps(dst + k, v);
    const __m256i b = _mm256_castps_si256(v);
    bad = _mm256_or_si256(bad, _mm256_cmpeq_epi32(_mm256_and_si256(b, expo), expo));
    eq = _mm256_or_ps(eq, _mm256_or_ps(_mm256_cmp_ps(v, _mm256_permute_ps(v, 0xB1), _CMP_EQ_OQ),
                                       _mm256_cmp_ps(v, zero, _CMP_EQ_OQ)));
  }
  bool fine = _mm256_testz_si256(bad, bad) != 0;
  pair = pair || _mm256_movemask_ps(eq) != 0;
  for (; k < n; k++) {
    const float v = src[k];
    dst[k] = v;
    fine = fine && std::isfinite(v);
    pair = pair || ((k & 1) && v == src[k - 1]) || v == 0.0f;
  }
  return fine;
}

bool copy_finite(const float *src, int n, float *dst, bool &pair) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return copy_finite_avx2(src, n, dst, pair);
  uint32_t hit = 0;
  for (int k = 0; k < n; k++) {
    uint32_t b;
    std::memcpy(&b, src + k, sizeof b);
    std::memcpy(dst + k, &b, sizeof b);
    hit |= uint32_t((b & 0x7f800000u) == 0x7f800000u);
  }
  for (int k = 1; k < n && !pair; k += 2) pair = dst[k] == dst[k - 1];
  for (int k = 0; k < n && !pair; k++) pair = dst[k] == 0.0f;
  return hit == 0;
}

// The retained points of dataset dd at unit u known to hold no data (the
// dataset's volumes without data, and -roi_only the region's time points
// without a voxel with data; slot: the series' place in the unit), or null.
const unsigned char *known_points(const isc_inputs &in, worker &w, int dd, int u, size_t slot) {
  const std::vector<unsigned char> &zv = in.zero_retained[size_t(dd)];
  const std::vector<unsigned char> &rg = in.region_gaps[size_t(dd)];
  if (rg.empty()) return zv.empty() ? nullptr : zv.data();
  const size_t Tr = in.retained.size();
  const unsigned char *row = rg.data() + size_t(u) * size_t(in.T);
  bool any = !zv.empty();
  for (size_t k = 0; k < Tr && !any; k++) any = row[in.retained[k]] != 0;
  if (!any) return nullptr;
  w.known_buf.resize(size_t(w.gaps.judge.size()) * Tr);
  unsigned char *out = w.known_buf.data() + slot * Tr;
  for (size_t k = 0; k < Tr; k++) out[k] = row[in.retained[k]] | (zv.empty() ? 0 : zv[k]);
  return out;
}

// Gathers unit u into unit (nd x T' retained points, condition-major) and
// applies the -missing policy: the number of time points Tv kept, or -1 for
// a unit that is not analysed (counted as invalid).  flat (nd flags) marks
// the series without data at the unit (isc_series_flat over the Tv points).
int gather_unit(ctx &x, worker &w, int u, float *unit, unsigned char *flat) {
  const isc_design &d = x.d;
  const isc_inputs &in = x.in;
  const int n = d.n, nc = d.nc, ng = d.ng, T = in.T;
  const int Tr = int(in.retained.size());
  auto &maps = x.res.maps;
  const isc_map_layout &lay = x.res.lay;
  // Gather, condition-major: each series copied whole and checked for
  // non-finite values in the same pass (every time point kept), or copied
  // by its retained points and then checked, without a branch per value;
  // only a series that holds one is searched for its first.
  bool bad = false, may_stretch = false;
  const int *ret = in.retained.data();
  for (int c = 0; c < nc; c++)
    for (int s = 0; s < n; s++) {
      const int dd = s * nc + c;
      const float *src = w.full.data();
      if (in.store.grid && in.store.all_float)
        src = grid_tile_series(in, w, dd, u);
      else if (in.store.f16 || in.store.grid)
        in.store.series(dd, u, w.full.data());
      else src = in.store.rows[size_t(dd)].data() + size_t(u) * T;
      float *dst = unit + (size_t(c) * n + s) * Tr;
      bool finite = true, pair = false;
      if (Tr == T) {
        finite = copy_finite(src, T, dst, pair);
      } else {
        for (int k = 0; k < Tr; k++) dst[k] = src[ret[k]];
        finite = copy_finite(dst, Tr, dst, pair);
      }
      // Volumes of the dataset all zero inside the mask that hold no data, and (-roi_only) the region's time
      // points without a voxel with data.
      const unsigned char *kn = known_points(in, w, dd, u, size_t(c) * n + s);
      w.gaps.known[size_t(c) * n + s] = kn;
      const bool judge = !finite || kn != nullptr || (pair && THD_values_may_lack_data(size_t(Tr), dst));
      w.gaps.judge[size_t(c) * n + s] = judge;
      may_stretch = may_stretch || judge;
      if (x.cfg.missing != 0 || finite) continue;
      bad = true;
      int k = 0;
      while (std::isfinite(dst[k])) k++;
      const long long pos = ((long long)(u)*d.nd + (long long)c * n + s) * T + ret[k];
      if (pos < w.bad_pos) w.bad_pos = pos;
    }
  if (bad) {
    w.invalid += (long long)nc * ng;
    return -1;
  }
  int Tv = Tr;
  // Stretches without data inside a series: the series leaves the unit, or
  // the stretch's points leave every series there (not where a temporal
  // null shifts or redraws the whole timeline).
  const bool gaps = may_stretch && isc_unit_stretches(unit, d.nd, Tr, x.sets.nnull > 0, w.gaps.judge.data(), w.gaps,
                                                     w.gap_tally);
  // A series without any finite value is a subject without data here: it
  // no longer empties the unit of common time points.
  if (x.cfg.missing == 1 || gaps) Tv = isc_common_points(unit, d.nd, Tr, w.validt.data());
  if (lay.validtr >= 0) maps[lay.validtr][u] = float(Tv);
  x.res.points[size_t(u)] = float(Tv);
  if (Tv < 3) {
    w.invalid += (long long)nc * ng;
    return -1;
  }
  isc_flag_flat(unit, d.nd, Tv, flat);
  note_least(w.used_lo, Tv);
  w.used_hi = std::max(w.used_hi, Tv);
  return Tv;
}

// The maps of unit u that hold estimates (each group's ISC, the group
// difference, the -nboot limits, the condition effects) set to NaN, for a
// unit that cannot be estimated: 0 there read as an estimate of no
// synchrony, with limits [0, 0] around it.
void blank_unit(ctx &x, int u) {
  const isc_map_layout &lay = x.res.lay;
  auto &maps = x.res.maps;
  const int nc = x.d.nc, ng = x.d.ng;
  for (int k = 0; k < nc * ng; k++) maps[size_t(lay.isc + 2 * k)][u] = kNaN;
  for (int c = 0; c < nc && lay.diff >= 0; c++) maps[size_t(lay.diff + c)][u] = kNaN;
  for (int k = 0; k < 2 * nc * ng && lay.boot >= 0; k++) maps[size_t(lay.boot + k)][u] = kNaN;
  for (int e = 0; e < lay.E && lay.contrast >= 0; e++) maps[size_t(lay.contrast + e)][u] = kNaN;
  // No test either, and no pair's correlation.
  for (family *f : x.fam)
    for (size_t k = size_t(u); k < size_t(f->ntest); k += size_t(x.in.U)) f->none[k] = 1;
  for (auto &pm : x.res.pairmaps) pm[u] = kNaN;
}

// Everything recorded for unit u from its gathered series (Tv points each).
// pre: the nc subject matrices of the unit formed beforehand, with their
// validity in pre_ok (null: formed here).  unit may be null when pre is
// given and nothing else reads the series (ctx::direct_lanes).  flat: the
// nd series' flags of no data (condition-major).
void analyse_unit(ctx &x, worker &w, int u, float *unit, int Tv, const float *pre, const unsigned char *pre_ok,
                  const unsigned char *flat) {
  const isc_design &d = x.d;
  const int n = d.n, nc = d.nc, ng = d.ng;
  auto &maps = x.res.maps;
  const isc_map_layout &lay = x.res.lay;
  if (!x.res.pairmaps.empty() && isc_corr_fill(d.nd, Tv, unit, x.cfg.correlation, w.bigmat.data()) == 0) {
    const int np = d.npairs, ndd = d.nd;
    for (int c1 = 0; c1 < nc; c1++)
      for (int c2 = 0; c2 < nc; c2++) {
        int p = 0;
        for (int s1 = 0; s1 < n; s1++)
          for (int s2 = s1 + 1; s2 < n; s2++, p++) {
            // A pair of a subject without data here has no value: NaN, as the maps hold where an
            // estimate cannot be formed (it read 0, a pair without synchrony).
            const bool none = flat[c1 * n + s1] || flat[c2 * n + s2];
            x.res.pairmaps[size_t(c1 * nc + c2) * np + p][u] =
                none ? kNaN : isc_fisher_z(w.bigmat[size_t(c1 * n + s1) * ndd + (c2 * n + s2)]);
          }
      }
  } else if (!x.res.pairmaps.empty()) {
    for (auto &pm : x.res.pairmaps) pm[u] = kNaN;  // no pair's correlation could be formed (0 would read as one)
  }
  float iscv[64];
  std::vector<float> iscbig;
  float *isc = iscv;
  if (ng > 64) {
    iscbig.resize(size_t(ng));
    isc = iscbig.data();
  }
  bool any_flat = false;
  w.unit_least = -1;
  for (int c = 0; c < nc; c++) {
    const unsigned char *fc = flat + size_t(c) * n;
    int nflat = 0;
    for (int s = 0; s < n; s++) nflat += fc[s];
    if (nflat > 0) {
      any_flat = true;
      note_least(w.flat_lo, nflat);
      w.flat_hi = std::max(w.flat_hi, nflat);
    }
    // Pairwise, a subject without data takes no part here (its pairs keep their r 0 in the pair maps only):
    // counted, it would be a subject without synchrony.  A leave-one-out correlation of a flat series is NaN,
    // so that estimator already leaves it out.
    const bool drop = nflat > 0 && x.cfg.estimator == 1;
    if (drop) isc_groups_with_data(d.members, fc, w.kept);
    const std::vector<std::vector<int>> &gm = drop ? w.kept : d.members;
    const float *block = unit != nullptr ? unit + size_t(c) * n * Tv : nullptr;
    bool mat_ok = false;
    const float *mat = w.mat.data();
    if (x.cfg.estimator == 1) {
      if (pre != nullptr) {
        mat = pre + size_t(c) * n * n;
        mat_ok = pre_ok[c] != 0;
      } else {
        mat_ok = isc_corr_fill(n, Tv, block, x.cfg.correlation, w.mat.data()) == 0;
      }
    }
    for (int g = 0; g < ng; g++) {
      int N = 0;
      const auto &mem = gm[size_t(g)];
      const float v = est(x, w, n, mat, block, Tv, mat_ok, int(mem.size()), mem.data(), &N);
      isc[g] = v;
      // An estimate that cannot be formed (too few subjects with data, a failed matrix) is NaN, not 0.
      maps[lay.isc + 2 * (c * ng + g)][u] = std::isfinite(v) ? v : kNaN;
      if (!std::isfinite(v)) w.invalid++;
      maps[lay.isc + 2 * (c * ng + g) + 1][u] = float(N);
    }
    if (ng == 2) maps[lay.diff + c][u] = std::isfinite(isc[0]) && std::isfinite(isc[1]) ? isc[0] - isc[1] : kNaN;
    if (x.sets.boot != nullptr && !x.sets.boot->empty()) {
      // The subjects with data of each group (a flat series' leave-one-out value is NaN, so that estimator
      // too forms its limits over them).
      w.ndata.assign(size_t(ng), 0);
      for (int s = 0; s < n; s++) w.ndata[size_t(d.gcode[s])] += !fc[s];
      boot_limits(x, w, u, c, mat, mat_ok, block, Tv, isc, gm, drop, w.ndata.data());
    }
    if (x.sets.nnull > 0) temporal_null(x, w, u, c, block, Tv, mat_ok, isc, gm);
    if (x.sets.perm == nullptr) continue;
    if (!std::isfinite(isc[0]) || !std::isfinite(isc[1]))
      x.fam[FAM_PERM]->none[size_t(c) * size_t(x.in.U) + size_t(u)] = 1;
    else if (nflat > 0)
      group_permutation_data(x, w, u, c, mat, block, Tv, fc);
    else
      group_permutation(x, w, u, c, mat, mat_ok, block, Tv);
  }
  if (any_flat) w.flat_units++;
  if (w.unit_least >= 0) {
    w.boot_units++;
    w.boot_below += w.unit_least < x.res.boot_from;
    note_least(w.boot_least, w.unit_least);
  }
  if (lay.contrast >= 0) contrast(x, w, u, unit, Tv, flat);
}

void do_unit(ctx &x, worker &w, int u) {
  // The flags' last slot: the lanes' slots may still be in use.
  unsigned char *flat = w.flat.data() + size_t(kIscLanes) * x.d.nd;
  const int Tv = gather_unit(x, w, u, w.unit.data(), flat);
  if (Tv >= 0)
    analyse_unit(x, w, u, w.unit.data(), Tv, nullptr, nullptr, flat);
  else
    blank_unit(x, u);
}

// Units u0..u1-1 (at most kIscLanes) under the pairwise estimator when
// nothing but the subject matrices is asked of the series (x.direct_lanes):
// the matrices come straight from the store, and a unit whose matrices
// cannot all be formed (a non-finite value or correlation) takes the
// one-unit path, which treats it as before.
void do_unit_direct(ctx &x, worker &w, int u0, int u1) {
  const isc_design &d = x.d;
  const int n = d.n, nc = d.nc, T = x.in.T;
  const size_t per_mats = size_t(nc) * n * n;
  const int nl = u1 - u0;
  for (int c = 0; c < nc; c++) {
    const float *rows[kIscLanes * kMaxLaneSubjects];
    float *mats[kIscLanes];
    unsigned char ok[kIscLanes];
    for (int l = 0; l < nl; l++) {
      unsigned char *flat = w.flat.data() + size_t(l) * d.nd + size_t(c) * n;
      for (int s = 0; s < n; s++) {
        rows[l * n + s] = x.in.store.rows[size_t(s * nc + c)].data() + size_t(u0 + l) * T;
        flat[s] = isc_series_flat(rows[l * n + s], T);
      }
      mats[l] = w.lane_mats.data() + size_t(l) * per_mats + size_t(c) * n * n;
    }
    // A series that may hold a stretch without data sends its unit to the one-unit path, which judges it.
    unsigned char pairs[kIscLanes];
    isc_corr_fill_lanes(n, T, x.cfg.correlation, nl, rows, mats, ok, w.lanes, pairs);
    for (int l = 0; l < nl; l++) {
      w.lane_ok[size_t(l) * nc + c] = ok[l];
      bool may = c > 0 && w.lane_stretch[size_t(l)];
      for (int s = 0; s < n && pairs[l] && !may; s++) may = THD_values_may_lack_data(size_t(T), rows[l * n + s]);
      w.lane_stretch[size_t(l)] = may;
    }
  }
  for (int l = 0; l < nl; l++) {
    const int u = u0 + l;
    bool all = true;
    for (int c = 0; c < nc; c++) all = all && w.lane_ok[size_t(l) * nc + c];
    if (!all || w.lane_stretch[size_t(l)]) {
      do_unit(x, w, u);
      continue;
    }
    if (x.res.lay.validtr >= 0) x.res.maps[x.res.lay.validtr][u] = float(T);
    x.res.points[size_t(u)] = float(T);
    note_least(w.used_lo, T);
    w.used_hi = std::max(w.used_hi, T);
    analyse_unit(x, w, u, nullptr, T, w.lane_mats.data() + size_t(l) * per_mats, w.lane_ok.data() + size_t(l) * nc,
                 w.flat.data() + size_t(l) * d.nd);
  }
}

// Units u0..u1-1 (at most kIscLanes) under the pairwise estimator: the
// subject matrices of every unit that keeps all its time points are formed
// together, eight units per vector, then each unit is analysed in turn.
void do_unit_lanes(ctx &x, worker &w, int u0, int u1) {
  const isc_design &d = x.d;
  const int n = d.n, nc = d.nc, Tr = int(x.in.retained.size());
  const size_t per_unit = size_t(d.nd) * Tr, per_mats = size_t(nc) * n * n;
  int Tv[kIscLanes], lane_of[kIscLanes], nl = 0;
  for (int u = u0; u < u1; u++) {
    const int l = u - u0;
    Tv[l] = gather_unit(x, w, u, w.lane_units.data() + size_t(l) * per_unit, w.flat.data() + size_t(l) * d.nd);
    if (Tv[l] == Tr) lane_of[nl++] = l;
  }
  for (int c = 0; c < nc && nl > 0; c++) {
    const float *rows[kIscLanes * kMaxLaneSubjects];
    float *mats[kIscLanes];
    unsigned char ok[kIscLanes];
    for (int k = 0; k < nl; k++) {
      const float *block = w.lane_units.data() + size_t(lane_of[k]) * per_unit + size_t(c) * n * Tr;
      for (int s = 0; s < n; s++) rows[k * n + s] = block + size_t(s) * Tr;
      mats[k] = w.lane_mats.data() + size_t(lane_of[k]) * per_mats + size_t(c) * n * n;
    }
    isc_corr_fill_lanes(n, Tr, x.cfg.correlation, nl, rows, mats, ok, w.lanes);
    for (int k = 0; k < nl; k++) w.lane_ok[size_t(lane_of[k]) * nc + c] = ok[k];
  }
  for (int u = u0; u < u1; u++) {
    const int l = u - u0;
    if (Tv[l] < 0) {
      blank_unit(x, u);
      continue;
    }
    float *unit = w.lane_units.data() + size_t(l) * per_unit;
    const unsigned char *flat = w.flat.data() + size_t(l) * d.nd;
    if (Tv[l] == Tr)
      analyse_unit(x, w, u, unit, Tv[l], w.lane_mats.data() + size_t(l) * per_mats, w.lane_ok.data() + size_t(l) * nc,
                   flat);
    else
      analyse_unit(x, w, u, unit, Tv[l], nullptr, nullptr, flat);
  }
}

void finish_family(const isc_config &cfg, family &f, isc_results &res, int nblocks, int U, int base,
                   const char *none_msg, const char *info_fmt) {
  int nvalid = 0;
  for (int k = 0; k < f.ntest; k++) nvalid += f.valid[k];
  if (nvalid == 0) ERROR_exit("%s", none_msg);
  for (float &m : f.rowmax)
    if (m == kLowest) m = 0.0f;
  for (float &m : f.rowmax_neg)
    if (m == kLowest) m = 0.0f;
  std::vector<float> p(size_t(f.ntest), 1.0f), pf(size_t(f.ntest), 1.0f), z(size_t(f.ntest), 0.0f),
      zf(size_t(f.ntest), 0.0f), q(size_t(f.ntest), 1.0f);
  std::vector<float> sorted_pos(f.rowmax), sorted_neg(f.rowmax_neg);
  std::sort(sorted_pos.begin(), sorted_pos.end());
  std::sort(sorted_neg.begin(), sorted_neg.end());
  auto frac_ge = [&](const std::vector<float> &s, float v) {
    const auto it = std::lower_bound(s.begin(), s.end(), THD_null_reach_floor(v));  // ties count
    return double(s.end() - it) / double(f.nrow);
  };
  if (f.tail != 2) {
    // The one- and two-sided families through the shared finishing, on a
    // record over the family's own arrays (the maxima sorted in their copy).
    THD_perm_result r{};
    r.ntest = f.ntest;
    r.nperm = f.nrow;
    r.dof = -1;
    r.one_sided = f.tail == 1;
    r.stat = f.stat.data();
    r.p_unc = p.data();
    r.p_fwe = pf.data();
    r.z_unc = z.data();
    r.z_fwe = zf.data();
    r.max_null = sorted_pos.data();
    r.exceed = f.exceed.data();
    THD_perm_result_finish(&r, f.valid.data());
  }
  for (int k = 0; k < f.ntest && f.tail == 2; k++) {
    if (!f.valid[k]) continue;
    const float st = f.stat[k];
    p[k] = float(std::min(1.0, 2.0 * f.exceed[k] / double(f.nrow)));
    pf[k] = float(std::min(1.0, 2.0 * frac_ge(st >= 0 ? sorted_pos : sorted_neg, std::fabs(st))));
    z[k] = isc_perm_p2z(p[k], st, 1);
    zf[k] = isc_perm_p2z(pf[k], st, 1);
  }
  isc_fdr_qvalues_mask(f.ntest, p.data(), f.valid.data(), q.data());
  // No statistic, no test: NaN where p 1 and z 0 would read as a test that found nothing.
  for (int k = 0; k < f.ntest; k++)
    if (f.none[k] && !f.valid[k]) p[k] = pf[k] = z[k] = zf[k] = q[k] = kNaN;
  for (int blk = 0; blk < nblocks; blk++)
    for (int u = 0; u < U; u++) {
      const size_t k = size_t(blk) * U + u;
      const int b = base + 5 * blk;
      res.maps[b][u] = p[k];
      res.maps[b + 1][u] = z[k];
      res.maps[b + 2][u] = q[k];
      res.maps[b + 3][u] = pf[k];
      res.maps[b + 4][u] = zf[k];
    }
  if (!cfg.quiet) INFO_message(info_fmt, nvalid);
}

int thread_count(const isc_config &cfg, int U) {
  const int nt = std::max(1, std::min(ORNU_thread_count(), 64));
  return std::min(nt, std::max(1, U));
}

// Every output map (and pair map) at zero; exits when memory runs out.
void allocate_maps(const isc_config &cfg, const isc_design &d, int U, isc_results &res) {
  res.maps.resize(size_t(res.lay.M));
  for (int k = 0; k < res.lay.M; k++) {
    try {
      res.maps[k].assign(size_t(U), 0.0f);
    } catch (...) {
      ERROR_exit("Dravik: cannot allocate output map %d", k);
    }
  }
  if (cfg.save_pairwise_given) {
    const long long npm = (long long)d.nc * d.nc * d.npairs;
    // Npm*U always fits 64 bits (both are below 2^31), so no "pair-map array is too large" case arises.
    if (npm > 2147483647LL) ERROR_exit("Dravik: too many pair-map bricks");
    try {
      res.pairmaps.assign(size_t(npm), std::vector<float>(size_t(U), 0.0f));
    } catch (...) {
      ERROR_exit("Dravik: cannot allocate %lu pair-map values", (unsigned long)(npm * U));
    }
  }
}

// The time lags the N circular shifts give each subject pair (pairwise
// estimator under the time-shift null).
void mark_shift_lags(ctx &x, int N) {
  const int n = x.d.n, Tr = int(x.in.retained.size());
  try {
    x.lagmark.assign(size_t(x.d.npairs) * Tr, 0);
  } catch (...) {
    ERROR_exit("Dravik: cannot allocate temporal lag index");
  }
  for (int k = 0; k < N; k++) {
    const int *s = x.sets.shifts->data() + size_t(k) * n;
    int p = 0;
    for (int i = 0; i < n; i++)
      for (int j = i + 1; j < n; j++, p++) x.lagmark[size_t(p) * Tr + ((s[j] - s[i]) % Tr + Tr) % Tr] = 1;
  }
}

// The null-row counts of the three families: group permutations, temporal
// nulls, condition swaps.
struct null_rows {
  int np, N, S;
};

// One worker's scratch for the units it analyses (throws on no memory).
void size_worker(worker &w, const isc_config &cfg, const isc_design &d, const isc_inputs &in, const null_rows &r, int E,
                 int nb) {
  const int n = d.n, Tr = int(in.retained.size()), np = r.np, N = r.N, S = r.S;
  w.unit.resize(size_t(d.nd) * Tr);
  w.full.resize(size_t(in.T));
  w.mat.resize(size_t(n) * n);
  if (cfg.save_pairwise_given) w.bigmat.resize(size_t(d.nd) * d.nd);
  if (cfg.contrast) {
    w.cmat.resize(size_t(4) * n * n);
    w.cblock.resize(size_t(2) * n * Tr);
  }
  if (N > 0) {
    w.dmat.resize(size_t(n) * n);
    w.surr.resize(size_t(n) * Tr);
    if (cfg.temporal_null == 1 && cfg.estimator == 1) {
      w.lag.resize(size_t(d.npairs) * Tr);
      w.lagbuf.resize(size_t(n) * Tr + size_t(n));
    }
    if (cfg.temporal_null == 2) {
      w.spec.resize(size_t(n) * Tr);
      w.work.resize(size_t(Tr));
      w.lanes8.resize(size_t(16) * Tr);
      w.lanesurr.resize(size_t(8) * n * Tr);
      w.surr8.resize(size_t(8) * n * Tr);
    }
  }
  w.pairbuf.resize(size_t(std::max(2 * n, (2 * n) * (2 * n - 1) / 2)));
  w.meanbuf.resize(size_t(Tr));
  w.membuf.resize(size_t(2 * n));
  w.rank1.resize(size_t(Tr));
  w.rank2.resize(size_t(Tr));
  w.bootvals.resize(size_t(std::max(nb, 1)));
  w.nulls.resize(size_t(std::max({np, N * d.ng, 1})));
  w.cnulls.resize(size_t(std::max(E * S, 1)));
  w.validt.resize(size_t(Tr));
  w.flat.assign(size_t(kIscLanes + 1) * d.nd, 0);
  const int rows[3] = {np, N, S};
  for (int f = 0; f < 3; f++) {
    w.rowmax[f].assign(size_t(rows[f]), kLowest);
    w.rowmax_neg[f].assign(size_t(rows[f]), kLowest);
  }
  w.list.reserve(size_t(2 * n));
  w.list2.reserve(size_t(2 * n));
  if (cfg.estimator == 1) {
    w.lane_units.resize(size_t(kIscLanes) * d.nd * Tr);
    w.lane_mats.resize(size_t(kIscLanes) * d.nc * n * n);
    w.lane_ok.resize(size_t(kIscLanes) * d.nc);
  }
  w.gaps.judge.assign(size_t(d.nd), 0);
  w.gaps.known.assign(size_t(d.nd), nullptr);
}

// Analyses every unit on the workers, 64 units per work item, counting
// progress as items complete.
void analyse_all_units(ctx &x, std::vector<worker> &workers, int nt) {
  const isc_config &cfg = x.cfg;
  const int U = x.in.U, n = x.d.n;
  isc_progress prog;
  isc_progress_start(prog, cfg.progress, cfg.quiet, U);
  std::mutex prog_mu;
  const int chunk = 64;
  ORNU_parallel_for((U + chunk - 1) / chunk, nt, [&](int item, int k) {
    worker &w = workers[size_t(k)];
    const int u0 = item * chunk, u1 = std::min(U, u0 + chunk);
    for (int u = u0; u < u1; u += kIscLanes) {
      if (x.direct_lanes) {
        do_unit_direct(x, w, u, std::min(u1, u + kIscLanes));
      } else if (cfg.estimator == 1 && n <= kMaxLaneSubjects) {
        do_unit_lanes(x, w, u, std::min(u1, u + kIscLanes));
      } else {
        for (int v = u; v < std::min(u1, u + kIscLanes); v++) do_unit(x, w, v);
      }
    }
    std::lock_guard<std::mutex> lk(prog_mu);
    for (int u = u0; u < u1; u++) isc_progress_step(prog);
  });
}

// Adds the workers' counts and null-row extremes into the results and the
// families; the first non-finite input position found (or the largest
// long long when none).
long long merge_workers(const std::vector<worker> &workers, isc_results &res, family *const fams[3]) {
  long long bad = std::numeric_limits<long long>::max();
  for (const worker &w : workers) {
    res.invalid += w.invalid;
    res.short_boot += w.short_boot;
    res.flat_boot += w.flat_boot;
    res.flat_units += w.flat_units;
    res.flat_short_boot += w.flat_short_boot;
    if (w.flat_lo >= 0) note_least(res.flat_lo, w.flat_lo);
    res.flat_hi = std::max(res.flat_hi, w.flat_hi);
    res.boot_units += w.boot_units;
    res.boot_below += w.boot_below;
    if (w.boot_least >= 0) note_least(res.boot_least, w.boot_least);
    isc_gap_tally &g = res.gaps;
    g.units += w.gap_tally.units;
    g.series += w.gap_tally.series;
    g.values += w.gap_tally.values;
    g.left_out += w.gap_tally.left_out;
    g.dropped_units += w.gap_tally.dropped_units;
    if (w.gap_tally.drop_lo >= 0) note_least(g.drop_lo, w.gap_tally.drop_lo);
    g.drop_hi = std::max(g.drop_hi, w.gap_tally.drop_hi);
    if (w.used_lo >= 0) note_least(res.used_lo, w.used_lo);
    res.used_hi = std::max(res.used_hi, w.used_hi);
    res.invalid_temporal += w.invalid_temporal;
    res.invalid_effects += w.invalid_effects;
    bad = std::min(bad, w.bad_pos);
    for (int f = 0; f < 3; f++)
      for (int r = 0; r < fams[f]->nrow; r++) {
        fams[f]->rowmax[r] = std::max(fams[f]->rowmax[r], w.rowmax[f][r]);
        if (fams[f]->tail == 2) fams[f]->rowmax_neg[r] = std::max(fams[f]->rowmax_neg[r], w.rowmax_neg[f][r]);
      }
  }
  return bad;
}

// Ends the run naming the unit, time, subject, condition and dataset of a
// non-finite retained input at position bad.
[[noreturn]] void exit_on_nonfinite(const isc_config &cfg, const isc_design &d, const isc_inputs &in, long long bad) {
  const int n = d.n;
  const long long T = in.T;
  const int t = int(bad % T);
  const long long rest = bad / T;
  const int cs = int(rest % d.nd);
  const long long u = rest / d.nd;
  const int c = cs / n, s = cs % n;
  const int dd = s * d.nc + c;
  if (in.roi_mode)
    ERROR_exit(
        "Dravik: nonfinite retained input at ROI %d, time %d, Subj %s, condition %s, dataset '%s'; "
        "use -missing common only when a synchronized complete-case estimand is intended",
        in.roi_label[size_t(u)], t + 1, d.subj[s].c_str(), d.cond[c].c_str(),
        cfg.table->inputfile[d.cell_row[dd]].c_str());
  ERROR_exit(
      "Dravik: nonfinite retained input at voxel %lld, time %d, Subj %s, condition %s, dataset "
      "'%s'; use -missing common only when a synchronized complete-case estimand is intended",
      (long long)in.unit_to_grid[size_t(u)], t + 1, d.subj[s].c_str(), d.cond[c].c_str(),
      cfg.table->inputfile[d.cell_row[dd]].c_str());
}

}  // namespace

isc_map_layout isc_make_layout(const isc_config &cfg, const isc_design &d) {
  isc_map_layout L;
  int m = 2 * d.nc * d.ng;
  if (d.ng == 2) {
    L.diff = m;
    m += d.nc;
  }
  if (cfg.want_boot) {
    L.boot = m;
    m += 2 * d.nc * d.ng;
  }
  if (cfg.want_perm) {
    L.perm = m;
    m += 5 * d.nc;
  }
  if (cfg.temporal_null != 0) {
    L.temporal = m;
    m += 5 * d.nc * d.ng;
  }
  if (cfg.contrast) {
    L.E = d.ng == 2 ? 3 : d.ng;
    L.contrast = m;
    m += L.E;
    if (cfg.want_condswap) {
      L.condswap = m;
      m += 5 * L.E;
    }
  }
  if (cfg.contrast) {
    L.contrast_n = m;
    m += d.ng;
  }
  if (!cfg.censor.empty() || cfg.zcensor || cfg.missing == 1) L.validtr = m++;
  L.M = m;
  return L;
}

void isc_run_units(const isc_config &cfg, const isc_design &d, const isc_inputs &in, const isc_sets &sets,
                   isc_results &res) {
  ENTRY("isc_run_units");
  const int U = in.U, n = d.n, Tr = int(in.retained.size());
  res.lay = isc_make_layout(cfg, d);
  if (cfg.want_boot) res.boot_from = THD_interval_size_from(isc_boot_interval(cfg));
  allocate_maps(cfg, d, U, res);
  res.points.assign(size_t(U), float(Tr));
  family fperm, ftemp, fswap;
  const null_rows rows{sets.perm ? sets.perm->nrow : 0, sets.nnull, sets.swaps ? sets.swaps->nrow : 0};
  const int np = rows.np, N = rows.N, S = rows.S;
  const int E = res.lay.E;
  if (np > 0) fperm.init(U * d.nc, np, cfg.tail, "Dravik: cannot allocate group-permutation results");
  if (N > 0) ftemp.init(U * d.nc * d.ng, N, cfg.temporal_tail == 1 ? 1 : 0);
  if (S > 0) fswap.init(U * E, S, cfg.condition_tail == 1 ? 1 : 0);
  ctx x{cfg, d, in, sets, res, {&fperm, &ftemp, &fswap}, {}, {}, 0, {}, {}};
  if (N > 1 && cfg.temporal_null == 2 && sets.phase != nullptr) build_phase_table(x, N);
  if (cfg.estimator == 1 && sets.perm != nullptr && d.ng == 2)
    isc_split_rows_make(n, d.gcode.data(), sets.perm->nrow, sets.perm->rows.data(), x.split);
  x.direct_lanes = cfg.estimator == 1 && n <= kMaxLaneSubjects && res.pairmaps.empty() && res.lay.contrast < 0 &&
                   N == 0 && !in.store.f16 && !in.store.grid && Tr == in.T && in.zero_volume_count == 0 &&
                   !std::any_of(in.region_gaps.begin(), in.region_gaps.end(), [](const auto &g) { return !g.empty(); });
  if (N > 0 && cfg.temporal_null == 1 && cfg.estimator == 1) mark_shift_lags(x, N);
  const int nt = thread_count(cfg, U);
  std::vector<worker> workers(static_cast<size_t>(nt));
  const int nb = sets.boot ? int(sets.boot->size() / size_t(n)) : 0;
  try {
    for (worker &w : workers) size_worker(w, cfg, d, in, rows, E, nb);
  } catch (...) {
    ERROR_exit("Dravik: cannot allocate per-worker buffers");
  }
  analyse_all_units(x, workers, nt);
  family *const fams[3] = {&fperm, &ftemp, &fswap};
  const long long bad = merge_workers(workers, res, fams);
  workers.clear();
  if (bad != std::numeric_limits<long long>::max()) exit_on_nonfinite(cfg, d, in, bad);
  if (np > 0)
    finish_family(cfg, fperm, res, d.nc, U, res.lay.perm, "Dravik: no valid group-permutation cells",
                  "Dravik: group-permutation family contains %d valid condition-by-voxel cells");
  if (N > 0)
    finish_family(cfg, ftemp, res, d.nc * d.ng, U, res.lay.temporal, "Dravik: no valid temporal-null cells",
                  "Dravik: temporal family contains %d valid condition-by-group-by-voxel cells");
  if (S > 0)
    finish_family(cfg, fswap, res, E, U, res.lay.condswap, "Dravik: no valid condition-swap cells",
                  "Dravik: condition-swap family contains %d valid effect-by-voxel cells");
  // Time points the no-data rule dropped at some unit: each unit's count in a ValidTR map, as -missing common
  // and the censors write it.
  if (res.lay.validtr < 0 && std::any_of(res.points.begin(), res.points.end(), [&](float v) { return v < float(Tr); })) {
    res.lay.validtr = res.lay.M++;
    res.maps.push_back(std::move(res.points));
  }
  std::vector<float>().swap(res.points);
  EXRETURN;
}
