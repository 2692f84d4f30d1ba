#include "programs/Dravik/dravik_loop_state.h"

#include <algorithm>
#include <cmath>

#include "analysis/resample_sets.h"
#include "dataset/series/fft_batch.h"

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

// Eight floats as one value (one AVX2 register, or two SSE ones).
typedef float lanes8_t __attribute__((vector_size(32)));
typedef float lanes8_unaligned_t __attribute__((vector_size(32), aligned(4), may_alias));
#define load8(p) (*reinterpret_cast<const lanes8_unaligned_t *>(p))
#define store8(p, v) (*reinterpret_cast<lanes8_unaligned_t *>(p) = (v))

// (The side-by-side loops below are built for AVX2 and for any x86-64,
// chosen at run time; both do the same operations per lane.)

// Phase surrogates of draws k0 .. k0+nk-1 (nk <= 8) of every subject, the
// eight draws side by side: w.lanesurr holds subject i's point t of draw
// k0+l at (i Tv + t) 8 + l.  Each subject's spectrum has bins 1 ..
// (Tv-1)/2 rotated by the draw's angle and their mirrors set to the
// conjugates; the eight inverse transforms run together and are divided by
// Tv.  Lanes past nk hold the unrotated series.  False when a transform
// failed.
__attribute__((target_clones("avx2", "default"))) bool phase_surrogates8(const ctx &x, worker &w, int k0, int nk,
                                                                         int Tv) {
  const int n = x.d.n, nbins = (Tv - 1) / 2, tb = x.phase_nbin;
  const bool table = !x.phase_cs.empty();
  float *v = w.lanes8.data();
  bool ok = true;
  for (int i = 0; i < n; i++) {
    const complex *sp = w.spec.data() + size_t(i) * Tv;
    for (int t = 0; t < Tv; t++)
      for (int l = 0; l < 8; l++) {
        v[16 * size_t(t) + l] = sp[t].r;
        v[16 * size_t(t) + 8 + l] = sp[t].i;
      }
    if (table) {
      // The table keeps the eight draws of a block side by side.
      const size_t row = (size_t((k0 - 1) / 8) * n + i) * size_t(tb);
      const float *__restrict tcs = x.phase_cs.data(), *__restrict tsn = x.phase_sn.data();
      for (int fb = 1; fb <= nbins; fb++) {
        float *__restrict lo = v + 16 * size_t(fb), *__restrict hi = v + 16 * size_t(Tv - fb);
        const double re = sp[fb].r, im = sp[fb].i;
        if (fb > tb) {
          for (int l = 0; l < 8; l++) {
            const float nr = float(re * 1.0f - im * 0.0f), ni = float(re * 0.0f + im * 1.0f);
            lo[l] = nr, lo[8 + l] = ni, hi[l] = nr, hi[8 + l] = -ni;
          }
          continue;
        }
        const float *cs = tcs + (row + size_t(fb - 1)) * 8, *sn = tsn + (row + size_t(fb - 1)) * 8;
        float nr[8], ni[8];
        for (int l = 0; l < 8; l++) nr[l] = float(re * cs[l] - im * sn[l]);
        for (int l = 0; l < 8; l++) ni[l] = float(re * sn[l] + im * cs[l]);
        for (int l = 0; l < 8; l++) lo[l] = nr[l], lo[8 + l] = ni[l], hi[l] = nr[l], hi[8 + l] = -ni[l];
      }
    } else {
      for (int l = 0; l < nk; l++)
        for (int fb = 1; fb <= nbins; fb++) {
          float cs = 1.0f, sn = 0.0f;
          THD_phase_set_angle(x.sets.phase, k0 + l, i, fb, &cs, &sn);
          const double re = sp[fb].r, im = sp[fb].i;
          const float nr = float(re * cs - im * sn), ni = float(re * sn + im * cs);
          float *lo = v + 16 * size_t(fb), *hi = v + 16 * size_t(Tv - fb);
          lo[l] = nr, lo[8 + l] = ni, hi[l] = nr, hi[8 + l] = -ni;
        }
    }
    if (csfft_batch8(1, Tv, v) != 0) ok = false;
    float *s = w.lanesurr.data() + size_t(i) * Tv * 8;
    const float fT = float(Tv);
    for (int t = 0; t < Tv; t++)
      for (int l = 0; l < 8; l++) s[8 * size_t(t) + l] = v[16 * size_t(t) + l] / fT;
  }
  return ok;
}

// Draw k0+l's surrogates (l < nk) from the side-by-side layout into its own
// n x Tv block of w.surr8 (at l n Tv).
void unpack_surrogates8(worker &w, int n, int Tv, int nk) {
  const float *s = w.lanesurr.data();
  for (int l = 0; l < nk; l++) {
    float *o = w.surr8.data() + size_t(l) * n * Tv;
    for (size_t it = 0; it < size_t(n) * Tv; it++) o[it] = s[8 * it + l];
  }
}

// The Pearson subject matrices of the eight side-by-side draws into
// w.dmat8 (draw l's n x n at l n n), each lane with the subject matrix's
// arithmetic: a series' mean is its float sum in time order over the float
// count, deviations from it, sums of squares and cross products in time
// order, r = cross / sqrt(ss_i ss_j), 0 for a constant series.  okl[l] is
// false where a value or an r is not finite (the draw is then invalid).
__attribute__((target_clones("avx2", "default"))) void pearson_matrices8(worker &w, int n, int Tv, bool *okl) {
  const float *s = w.lanesurr.data();
  float *dev = w.lanedev.data(), *ss = w.laness.data();
  const size_t st = size_t(Tv) * 8;  // floats per subject
  lanes8_t bad = {};
  // Per subject (four at a time, so that independent sums run together):
  // the mean, the deviations and their sum of squares.  bad stays 0 while
  // every value is finite (0 x inf and 0 x NaN are NaN, and a NaN stays).
  for (int i0 = 0; i0 < n; i0 += 4) {
    const int ni = std::min(4, n - i0);
    lanes8_t sm[4] = {}, sq[4] = {};
    for (int t = 0; t < Tv; t++)
      for (int q = 0; q < ni; q++) {
        const lanes8_t v = load8(s + (i0 + q) * st + 8 * t);
        sm[q] += v;
        bad += 0.0f * v;
      }
    for (int q = 0; q < ni; q++) sm[q] = sm[q] / float(Tv);
    for (int t = 0; t < Tv; t++)
      for (int q = 0; q < ni; q++) {
        const lanes8_t dv = load8(s + (i0 + q) * st + 8 * t) - sm[q];
        store8(dev + (i0 + q) * st + 8 * t, dv);
        sq[q] += dv * dv;
      }
    for (int q = 0; q < ni; q++) store8(ss + 8 * (i0 + q), sq[q]);
  }
  for (int l = 0; l < 8; l++) okl[l] = bad[l] == 0.0f;
  const size_t nn = size_t(n) * n;
  for (int i = 0; i < n; i++)
    for (int l = 0; l < 8; l++) w.dmat8[l * nn + size_t(i) * n + i] = 1.0f;
  // The pairs in row order, four at a time.
  int pi[4] = {0, 0, 0, 0}, pj[4] = {0, 0, 0, 0}, np = 0;
  auto finish = [&](int cnt) {
    lanes8_t xy[4] = {};
    for (int t = 0; t < Tv; t++)
      for (int q = 0; q < cnt; q++) xy[q] += load8(dev + pi[q] * st + 8 * t) * load8(dev + pj[q] * st + 8 * t);
    for (int q = 0; q < cnt; q++)
      for (int l = 0; l < 8; l++) {
        const float sa = ss[8 * pi[q] + l], sb = ss[8 * pj[q] + l];
        const float r = (sa <= 0.0f || sb <= 0.0f) ? 0.0f : xy[q][l] / std::sqrt(sa * sb);
        if (!std::isfinite(r)) okl[l] = false;
        w.dmat8[l * nn + size_t(pi[q]) * n + pj[q]] = r;
        w.dmat8[l * nn + size_t(pj[q]) * n + pi[q]] = r;
      }
  };
  for (int i = 0; i < n; i++)
    for (int j = i + 1; j < n; j++) {
      pi[np] = i, pj[np] = j;
      if (++np == 4) finish(4), np = 0;
    }
  if (np > 0) finish(np);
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
  // One draw's null value of every group from its matrix (pairwise) or
  // surrogates (leave-one-out).
  auto record_draw = [&](int k, const float *mat, const float *surr) {
    for (int g = 0; g < ng; g++) {
      const auto &mem = d.members[g];
      nv[size_t(g) * N + k] = est(x, w, n, mat, surr, Tv, true, int(mem.size()), mem.data(), nullptr);
    }
  };
  if (shift) {
    for (int k = 1; k < N && ready; k++) {
      const int *s = x.sets.shifts->data() + size_t(k) * n;
      // Each shift taken mod Tv (non-negative) once per draw.
      int *r = w.shiftmod.data();
      for (int i = 0; i < n; i++) r[i] = (s[i] % Tv + Tv) % Tv;
      if (x.cfg.estimator == 1) {
        int p = 0;
        for (int i = 0; i < n; i++) {
          w.dmat[size_t(i) * n + i] = 1.0f;
          for (int j = i + 1; j < n; j++, p++) {
            const int L = (r[j] >= r[i]) ? r[j] - r[i] : r[j] - r[i] + Tv;  // (s_j - s_i) mod Tv
            const float v = w.lag[size_t(p) * Tv + L];
            w.dmat[size_t(i) * n + j] = w.dmat[size_t(j) * n + i] = v;
          }
        }
      } else {
        for (int i = 0; i < n; i++) {
          const float *src = block + size_t(i) * Tv;
          float *dst = w.surr.data() + size_t(i) * Tv;
          std::copy(src + r[i], src + Tv, dst);
          std::copy(src, src + r[i], dst + (Tv - r[i]));
        }
      }
      record_draw(k, w.dmat.data(), w.surr.data());
    }
  } else {
    // Pearson matrices straight from the side-by-side surrogates; other
    // kinds through the subject matrix, leave-one-out from each draw's block.
    const bool lanes_pearson = x.cfg.estimator == 1 && x.cfg.correlation == 1 && Tv >= 2;
    for (int k0 = 1; k0 < N && ready; k0 += 8) {
      const int nk = std::min(8, N - k0);
      if (!phase_surrogates8(x, w, k0, nk, Tv)) {
        ready = false;
        break;
      }
      bool okl[8];
      if (lanes_pearson) pearson_matrices8(w, n, Tv, okl);
      else unpack_surrogates8(w, n, Tv, nk);
      for (int l = 0; l < nk; l++) {
        const float *surr = w.surr8.data() + size_t(l) * n * Tv;
        const float *mat = w.dmat.data();
        if (lanes_pearson) {
          mat = w.dmat8.data() + size_t(l) * n * n;
          if (!okl[l]) ready = false;
        } else if (x.cfg.estimator == 1) {
          ready = isc_corr_fill(n, Tv, surr, x.cfg.correlation, w.dmat.data(), w.cw) == 0;
        }
        if (!ready) break;
        record_draw(k0 + l, mat, surr);
      }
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
// Draws 1.. go in blocks of eight, side by side: draw k = 1 + 8 b + l at
// ((b n + i) nbin + f - 1) 8 + l (lanes past the last draw: no rotation).
void build_phase_table(ctx &x, int N) {
  const int n = x.d.n, nb = x.sets.phase->nbin;
  const size_t blocks = size_t(std::max(N - 1, 0) + 7) / 8;
  const size_t cnt = blocks * 8 * size_t(n) * size_t(std::max(nb, 0));
  if (nb < 1 || cnt == 0 || cnt > (size_t(64) << 20)) return;
  try {
    x.phase_cs.assign(cnt, 1.0f);
    x.phase_sn.assign(cnt, 0.0f);
  } catch (...) {
    x.phase_cs.clear();
    x.phase_sn.clear();
    return;
  }
  x.phase_nbin = nb;
  for (int k = 1; k < N; k++) {
    const size_t b = size_t(k - 1) / 8, l = size_t(k - 1) % 8;
    for (int i = 0; i < n; i++)
      for (int fb = 1; fb <= nb; fb++) {
        const size_t at = ((b * n + size_t(i)) * nb + size_t(fb - 1)) * 8 + l;
        THD_phase_set_angle(x.sets.phase, k, i, fb, &x.phase_cs[at], &x.phase_sn[at]);
      }
  }
}

}  // namespace isc_loop
