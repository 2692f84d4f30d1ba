#include "programs/Dravik/dravik_loop_state.h"

#include <algorithm>
#include <cmath>

#include "analysis/resample_sets.h"

namespace isc_loop {

namespace {

// Pearson (or Spearman) of a[t] with b[(t + L) mod T], single precision in
// time order as the subject matrix computes it.
float lagged_corr(const float *a, const float *b, int T, int L, int corr, worker &w) {
  float *tmp = w.rank1.data();
  for (int t = 0; t < T; t++) tmp[t] = b[(t + L) % T];
  std::vector<float> two(size_t(2) * T);
  std::copy(a, a + T, two.begin());
  std::copy(tmp, tmp + T, two.begin() + T);
  float m[4];
  if (isc_corr_fill(2, T, two.data(), corr, m, w.cw) != 0) return kNaN;
  return m[1];
}

// Pearson of a[t] with b[(t + L) mod T] for the 8 lags L0..L0+7 (those below
// T), each lane with the arithmetic of the subject matrix: float sums in
// time order of the rotated series, deviations from its mean, the cross sum
// with a's deviations da (mean, sum of squares ssa formed once).  bb holds b
// twice.  A constant series gives 0; a non-finite result NaN.
void lagged_corr8(const float *da, float ssa, const float *bb, int T, int L0, float *out) {
  constexpr int W = 8;
  float sm[W] = {}, sq[W] = {}, xy[W] = {};
  for (int t = 0; t < T; t++) {
    const float *row = bb + t + L0;
    for (int l = 0; l < W; l++) sm[l] += row[l];
  }
  for (int l = 0; l < W; l++) sm[l] = sm[l] / T;
  for (int t = 0; t < T; t++) {
    const float *row = bb + t + L0;
    const float a = da[t];
    for (int l = 0; l < W; l++) {
      const float dv = row[l] - sm[l];
      sq[l] += dv * dv;
      xy[l] += a * dv;
    }
  }
  for (int l = 0; l < W; l++) {
    const float v = (ssa <= 0.0f || sq[l] <= 0.0f) ? 0.0f : xy[l] / std::sqrt(ssa * sq[l]);
    out[l] = std::isfinite(v) ? v : kNaN;
  }
}

// Every marked lag of pair (a, b) into lag[L] by lagged_corr8 (Pearson).
bool lagged_pair_pearson(const float *a, const float *b, int T, const unsigned char *mark, float *lag, worker &w) {
  float *da = w.rank1.data();
  float *bb = w.lagbuf.data();  // 2T + 8
  float sm = 0.0f, ss = 0.0f;
  for (int t = 0; t < T; t++) sm += a[t];
  sm = sm / T;
  for (int t = 0; t < T; t++) {
    const float dv = a[t] - sm;
    da[t] = dv;
    ss += dv * dv;
  }
  std::copy(b, b + T, bb);
  std::copy(b, b + T, bb + T);
  std::fill(bb + 2 * T, bb + 2 * T + 8, 0.0f);
  float r[8];
  for (int L0 = 0; L0 < T; L0 += 8) {
    bool any = false;
    for (int l = 0; l < 8 && L0 + l < T; l++) any = any || mark[L0 + l];
    if (!any) continue;
    lagged_corr8(da, ss, bb, T, L0, r);
    for (int l = 0; l < 8 && L0 + l < T; l++)
      if (mark[L0 + l]) {
        if (!std::isfinite(r[l])) return false;
        lag[L0 + l] = r[l];
      }
  }
  return true;
}

}  // namespace

void temporal_null(ctx &x, worker &w, int u, int c, const float *block, int Tv, bool mat_ok, const float *iscv) {
  const isc_design &d = x.d;
  const int n = d.n, ng = d.ng, N = x.sets.nnull;
  const size_t U = size_t(x.in.U);
  family &f = *x.fam[FAM_TEMP];
  bool ready = !(x.cfg.estimator == 1 && !mat_ok);
  const bool shift = x.cfg.temporal_null == 1;
  // null values: ng x N
  std::vector<float> &nv = w.nulls;
  for (int g = 0; g < ng; g++) nv[size_t(g) * N] = iscv[g];
  // The lags the draws use, marked per pair for the full retained length;
  // a unit whose complete-case length is shorter takes every lag.
  const int Tr = int(x.in.retained.size());
  const bool all_lags = Tv != Tr;
  if (all_lags && shift && x.cfg.estimator == 1) w.markall.assign(size_t(Tv), 1);
  auto marks = [&](int p) { return all_lags ? w.markall.data() : x.lagmark.data() + size_t(p) * Tr; };
  if (ready && shift && x.cfg.estimator == 1 && x.cfg.correlation == 1) {
    int p = 0;
    for (int i = 0; i < n && ready; i++)
      for (int j = i + 1; j < n && ready; j++, p++)
        ready = lagged_pair_pearson(block + size_t(i) * Tv, block + size_t(j) * Tv, Tv, marks(p),
                                    w.lag.data() + size_t(p) * Tv, w);
  } else if (ready && shift && x.cfg.estimator == 1) {
    int p = 0;
    for (int i = 0; i < n && ready; i++)
      for (int j = i + 1; j < n && ready; j++, p++)
        for (int L = 0; L < Tv; L++)
          if (marks(p)[L]) {
            const float v = lagged_corr(block + size_t(i) * Tv, block + size_t(j) * Tv, Tv, L, x.cfg.correlation, w);
            if (!std::isfinite(v)) ready = false;
            w.lag[size_t(p) * Tv + L] = v;
          }
  }
  if (ready && !shift) {
    for (int i = 0; i < n && ready; i++) {
      complex *sp = w.spec.data() + size_t(i) * Tv;
      for (int t = 0; t < Tv; t++) sp[t] = complex{block[size_t(i) * Tv + t], 0.0f};
      if (csfft(-1, Tv, sp) != 0) ready = false;
    }
  }
  for (int k = 1; k < N && ready; k++) {
    bool draw_ok = true;
    if (shift) {
      const int *s = x.sets.shifts->data() + size_t(k) * n;
      if (x.cfg.estimator == 1) {
        int p = 0;
        for (int i = 0; i < n; i++) {
          w.dmat[size_t(i) * n + i] = 1.0f;
          for (int j = i + 1; j < n; j++, p++) {
            const int L = ((s[j] - s[i]) % Tv + Tv) % Tv;
            const float v = w.lag[size_t(p) * Tv + L];
            w.dmat[size_t(i) * n + j] = w.dmat[size_t(j) * n + i] = v;
          }
        }
      } else {
        for (int i = 0; i < n; i++)
          for (int t = 0; t < Tv; t++) w.surr[size_t(i) * Tv + t] = block[size_t(i) * Tv + (t + s[i]) % Tv];
      }
    } else {
      const int nbins = (Tv - 1) / 2;
      const int tb = x.phase_nbin;
      const bool table = !x.phase_cs.empty();
      for (int i = 0; i < n && draw_ok; i++) {
        complex *wk = w.work.data();
        std::copy(w.spec.begin() + long(i) * Tv, w.spec.begin() + long(i + 1) * Tv, wk);
        for (int fb = 1; fb <= nbins; fb++) {
          float cs = 1.0f, sn = 0.0f;
          if (!table) {
            THD_phase_set_angle(x.sets.phase, k, i, fb, &cs, &sn);
          } else if (fb <= tb) {
            const size_t at = (size_t(k - 1) * n + i) * tb + (fb - 1);
            cs = x.phase_cs[at];
            sn = x.phase_sn[at];
          }
          const double re = wk[fb].r, im = wk[fb].i;
          wk[fb].r = float(re * cs - im * sn);
          wk[fb].i = float(re * sn + im * cs);
          wk[Tv - fb].r = wk[fb].r;
          wk[Tv - fb].i = -wk[fb].i;
        }
        if (csfft(1, Tv, wk) != 0) draw_ok = false;
        for (int t = 0; t < Tv; t++) w.surr[size_t(i) * Tv + t] = wk[t].r / float(Tv);
      }
      if (draw_ok && x.cfg.estimator == 1)
        draw_ok = isc_corr_fill(n, Tv, w.surr.data(), x.cfg.correlation, w.dmat.data(), w.cw) == 0;
    }
    if (!draw_ok) {
      ready = false;
      break;
    }
    for (int g = 0; g < ng; g++) {
      const auto &mem = d.members[g];
      nv[size_t(g) * N + k] =
          est(x, w, n, w.dmat.data(), w.surr.data(), Tv, true, int(mem.size()), mem.data(), nullptr);
    }
  }
  for (int g = 0; g < ng; g++) {
    bool ok = ready && std::isfinite(iscv[g]);
    for (int k = 1; k < N && ok; k++) ok = std::isfinite(nv[size_t(g) * N + k]);
    if (!ok) {
      w.invalid_temporal++;
      continue;
    }
    record_test(f, w, FAM_TEMP, size_t(c * ng + g) * U + size_t(u), iscv[g], nv.data() + size_t(g) * N);
  }
}

// The phase null's angles for every draw, subject and bin (the same for
// every unit), when they fit in 64 Mi entries; else they are formed per use.
void build_phase_table(ctx &x, int N) {
  const int n = x.d.n, nb = x.sets.phase->nbin;
  const size_t cnt = size_t(N - 1) * size_t(n) * size_t(std::max(nb, 0));
  if (nb < 1 || cnt > (size_t(64) << 20)) return;
  try {
    x.phase_cs.resize(cnt);
    x.phase_sn.resize(cnt);
  } catch (...) {
    x.phase_cs.clear();
    x.phase_sn.clear();
    return;
  }
  x.phase_nbin = nb;
  size_t at = 0;
  for (int k = 1; k < N; k++)
    for (int i = 0; i < n; i++)
      for (int fb = 1; fb <= nb; fb++, at++) THD_phase_set_angle(x.sets.phase, k, i, fb, &x.phase_cs[at], &x.phase_sn[at]);
}

}  // namespace isc_loop
