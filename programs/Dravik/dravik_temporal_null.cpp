#include "programs/Dravik/dravik_loop_state.h"

#include <algorithm>
#include <cmath>

#include "analysis/lagged.h"
#include "analysis/mrfft.h"
#include "analysis/rdm.h"
#include "analysis/resample_sets.h"
#include "dataset/series/fft_batch.h"

namespace isc_loop {

namespace {

// The forward transforms of the n series (exponent sign negative, no
// scaling) into w.spec.
bool forward_spectra(worker &w, int n, int Tv, const float *block) {
  for (int i = 0; i < n; i++) {
    complex *sp = w.spec.data() + size_t(i) * Tv;
    for (int t = 0; t < Tv; t++) sp[t] = complex{block[size_t(i) * Tv + t], 0.0f};
    if (fftnf_OMP(1, &Tv, &sp[0].r, &sp[0].i, -2, 0.0f) != 0) return false;
  }
  return true;
}

// (The side-by-side loop below is built for AVX2 and for any x86-64,
// chosen at run time; both do the same operations per lane.)

// Phase surrogates of draws k0 .. k0+nk-1 (nk <= 8) of every subject, the
// eight draws side by side: w.lanesurr holds subject i's point t of draw
// k0+l at (i Tv + t) 8 + l.  Each subject's spectrum has bins 1 ..
// (Tv-1)/2 rotated by the draw's angle and their mirrors set to the
// conjugates; the eight inverse transforms run together and are divided by
// Tv.  The inverses go through csfft_batch8, not fftnf_OMP: they are the bulk
// of the null's work, and eight draws side by side in one vector pass are
// several times faster than eight transforms one after another (the results
// agree to rounding; the phase-transform test holds the two side by side).  Lanes past nk hold the unrotated series.  False when a transform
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

}  // namespace

void temporal_null(ctx &x, worker &w, int u, int c, const float *block, int Tv, bool mat_ok, const float *iscv,
                   const std::vector<std::vector<int>> &gm) {
  const isc_design &d = x.d;
  const int n = d.n, ng = d.ng, N = x.sets.nnull;
  const size_t U = size_t(x.in.U);
  family &f = *x.fam[FAM_TEMP];
  bool ready = !(x.cfg.estimator == 1 && !mat_ok);
  const bool shift = x.cfg.temporal_null == 1;
  // null values: ng x N
  std::vector<float> &nv = w.nulls;
  for (int g = 0; g < ng; g++) nv[size_t(g) * N] = iscv[g];
  // The lags the draws use are marked per pair for the full retained length.
  const bool all_lags = Tv != int(x.in.retained.size());
  if (ready && shift && x.cfg.estimator == 1) {
    // A shortened unit has its own pair layout (Tv lags a pair), so it takes
    // every lag.
    ready = THD_rdm_lagged_pairs(n, Tv, block, x.cfg.correlation, all_lags ? nullptr : x.lagmark.data(), w.lag.data(),
                                 w.lagbuf.data(), w.lagbuf.data() + size_t(n) * Tv) == 0;
  }
  if (ready && !shift) ready = forward_spectra(w, n, Tv, block);
  // One draw's null value of every group from its matrix (pairwise) or
  // surrogates (leave-one-out).
  auto record_draw = [&](int k, const float *mat, const float *surr) {
    for (int g = 0; g < ng; g++) {
      const auto &mem = gm[size_t(g)];
      nv[size_t(g) * N + k] = est(x, w, n, mat, surr, Tv, true, int(mem.size()), mem.data(), nullptr);
    }
  };
  if (shift) {
    for (int k = 1; k < N && ready; k++) {
      const int *s = x.sets.shifts->data() + size_t(k) * n;
      if (x.cfg.estimator == 1) {
        THD_rdm draw{n, w.dmat.data(), 0};
        ready = THD_rdm_from_lagged_pairs(&draw, Tv, w.lag.data(), s) == 0;
        if (!ready) break;
      } else {
        for (int i = 0; i < n; i++) {
          const int r = (s[i] % Tv + Tv) % Tv;
          const float *src = block + size_t(i) * Tv;
          float *dst = w.surr.data() + size_t(i) * Tv;
          std::copy(src + r, src + Tv, dst);
          std::copy(src, src + r, dst + (Tv - r));
        }
      }
      record_draw(k, w.dmat.data(), w.surr.data());
    }
  } else {
    for (int k0 = 1; k0 < N && ready; k0 += 8) {
      const int nk = std::min(8, N - k0);
      if (!phase_surrogates8(x, w, k0, nk, Tv)) {
        ready = false;
        break;
      }
      unpack_surrogates8(w, n, Tv, nk);
      for (int l = 0; l < nk; l++) {
        const float *surr = w.surr8.data() + size_t(l) * n * Tv;
        if (x.cfg.estimator == 1) ready = isc_corr_fill(n, Tv, surr, x.cfg.correlation, w.dmat.data()) == 0;
        if (!ready) break;
        record_draw(k0 + l, w.dmat.data(), surr);
      }
    }
  }
  for (int g = 0; g < ng; g++) {
    bool ok = ready && std::isfinite(iscv[g]);
    for (int k = 1; k < N && ok; k++) ok = std::isfinite(nv[size_t(g) * N + k]);
    if (!ok) {
      w.invalid_temporal++;
      if (!std::isfinite(iscv[g])) f.none[size_t(c * ng + g) * U + size_t(u)] = 1;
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
