#include "programs/Dravik/dravik_condition_swaps.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "programs/Dravik/dravik_estimators.h"
#include "programs/Dravik/dravik_loo_jackknife.h"
#include "programs/Dravik/dravik_studentised.h"

namespace {

constexpr double kFish = 0.999999;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double fisher(double r) { return std::atanh(std::clamp(r, -kFish, kFish)); }

// The Epanechnikov kernel.
double kernel(double v) { return std::fabs(v) < 1.0 ? 0.75 * (1.0 - v * v) : 0.0; }

// The conditions' stimulus similarity from the 2m x 2m correlations rho
// (member k's C1 series at k, its C2 series at m + k): the mean correlation
// of two members' series in different conditions over the geometric mean
// of each condition's mean pair correlation, within 0 .. 1; 1 where either
// condition's mean is not positive (no shared signal to restore).
double similarity(const std::vector<double> &rho, int m) {
  const int M = 2 * m;
  double w0 = 0.0, w1 = 0.0, cross = 0.0;
  for (int k = 0; k < m; k++)
    for (int l = 0; l < m; l++) {
      if (l == k) continue;
      cross += rho[size_t(k) * M + m + l];
      if (l > k) w0 += rho[size_t(k) * M + l], w1 += rho[size_t(m + k) * M + m + l];
    }
  const double P = 0.5 * m * (m - 1.0);
  w0 /= P, w1 /= P, cross /= 2.0 * P;
  if (!(w0 > 0.0 && w1 > 0.0)) return 1.0;
  const double kappa = cross / std::sqrt(w0 * w1);
  return std::isfinite(kappa) ? std::clamp(kappa, 0.0, 1.0) : 1.0;
}

// Each member's loading on condition c's signal (rho as above): the
// rank-one form lambda_k lambda_l of the condition's pair correlations,
// lambda_k^2 the sum over k's pairs (k, j), (k, l), j != l, of their
// products over twice the sum of the pairs without k, within 0 .. 1, with
// the sign of k's pair sum.
void loadings(const std::vector<double> &rho, int m, int c, double *lam) {
  const int M = 2 * m, o = c * m;
  double tot = 0.0;
  for (int k = 0; k < m; k++)
    for (int l = k + 1; l < m; l++) tot += rho[size_t(o + k) * M + o + l];
  for (int k = 0; k < m; k++) {
    double R = 0.0, Q = 0.0;
    for (int l = 0; l < m; l++) {
      if (l == k) continue;
      const double r = rho[size_t(o + k) * M + o + l];
      R += r, Q += r * r;
    }
    const double den = 2.0 * (tot - R);
    const double l2 = den > 0.0 ? std::clamp((R * R - Q) / den, 0.0, 1.0) : 0.0;
    lam[k] = R > 0.0 ? std::sqrt(l2) : (R < 0.0 ? -std::sqrt(l2) : 0.0);
  }
}

// What a cross-condition pair of members k (condition C1) and l (C2) takes
// back: (1 - kappa) lambda_k lambda_l, on the correlation scale; add (2m x
// 2m, zero unless kappa < 1) receives it at (k, m + l) and (m + l, k).
double restored(const std::vector<double> &rho, int m, std::vector<double> &add) {
  const int M = 2 * m;
  add.assign(size_t(M) * M, 0.0);
  const double kappa = similarity(rho, m);
  if (kappa >= 1.0) return kappa;
  std::vector<double> lam(static_cast<size_t>(M));
  loadings(rho, m, 0, lam.data());
  loadings(rho, m, 1, lam.data() + m);
  for (int k = 0; k < m; k++)
    for (int l = 0; l < m; l++)
      if (l != k) add[size_t(k) * M + m + l] = add[size_t(m + l) * M + k] = (1.0 - kappa) * lam[k] * lam[m + l];
  return kappa;
}

// The place (0-based) of the k-th set bit of the nw words w (k below their
// count), with the processor's bit count where it has one.
template <bool kPopcnt>
int select_in(const uint64_t *w, int nw, int k) {
  for (int i = 0; i < nw; i++) {
    const int c = __builtin_popcountll(w[i]);
    if (k < c) {
      uint64_t x = w[i];
      for (int j = 0; j < k; j++) x &= x - 1;
      return i * 64 + __builtin_ctzll(x);
    }
    k -= c;
  }
  return -1;
}
__attribute__((target("popcnt"))) int select_popcnt(const uint64_t *w, int nw, int k) {
  return select_in<true>(w, nw, k);
}
int select_set(const uint64_t *w, int nw, int k) {
  static const bool popcnt = __builtin_cpu_supports("popcnt");
  return popcnt ? select_popcnt(w, nw, k) : select_in<false>(w, nw, k);
}

// A list's median parts from the bit set of its P values' places among the
// unit's ranked values: the median (as isc_summary forms it), its Fisher z
// and the Fisher z spacing of the order statistics at plo and phi.
void list_median(const isc_swap_unit &u, const uint64_t *bits, int nw, int P, int plo, int phi, float *med,
                 double *zmed, double *dz) {
  const float upper = u.sorted[size_t(select_set(bits, nw, P / 2))];
  *med = upper;
  if (P % 2 == 0) *med = (u.sorted[size_t(select_set(bits, nw, P / 2 - 1))] + upper) * 0.5f;
  *zmed = fisher(*med);
  *dz = fisher(u.sorted[size_t(select_set(bits, nw, phi))]) - fisher(u.sorted[size_t(select_set(bits, nw, plo))]);
}

// A value's share below the median med (a tie a half).
double below(float v, float med) { return v < med ? 1.0 : (v == med ? 0.5 : 0.0); }

// d[p] = below(va[p], ma) fa - below(vb[p], mb) fb over the P pairs, eight
// at a time (the same operations as one at a time).
__attribute__((target("avx2"))) void pair_shares_avx2(const float *va, const float *vb, int P, float ma, float mb,
                                                      double fa, double fb, double *d) {
  const __m256 one = _mm256_set1_ps(1.0f), half = _mm256_set1_ps(0.5f);
  const __m256 a = _mm256_set1_ps(ma), b = _mm256_set1_ps(mb);
  const __m256d ca = _mm256_set1_pd(fa), cb = _mm256_set1_pd(fb);
  int p = 0;
  for (; p + 8 <= P; p += 8) {
    const __m256 x = _mm256_loadu_ps(va + p), y = _mm256_loadu_ps(vb + p);
    const __m256 sx = _mm256_or_ps(_mm256_and_ps(_mm256_cmp_ps(x, a, _CMP_LT_OQ), one),
                                   _mm256_and_ps(_mm256_cmp_ps(x, a, _CMP_EQ_OQ), half));
    const __m256 sy = _mm256_or_ps(_mm256_and_ps(_mm256_cmp_ps(y, b, _CMP_LT_OQ), one),
                                   _mm256_and_ps(_mm256_cmp_ps(y, b, _CMP_EQ_OQ), half));
    for (int h = 0; h < 2; h++) {
      const __m256d dx = _mm256_cvtps_pd(h == 0 ? _mm256_castps256_ps128(sx) : _mm256_extractf128_ps(sx, 1));
      const __m256d dy = _mm256_cvtps_pd(h == 0 ? _mm256_castps256_ps128(sy) : _mm256_extractf128_ps(sy, 1));
      _mm256_storeu_pd(d + p + 4 * h, _mm256_sub_pd(_mm256_mul_pd(dx, ca), _mm256_mul_pd(dy, cb)));
    }
  }
  for (; p < P; p++) d[p] = below(va[p], ma) * fa - below(vb[p], mb) * fb;
}

void pair_shares(const float *va, const float *vb, int P, float ma, float mb, double fa, double fb, double *d,
                 bool lanes) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2 && lanes) return pair_shares_avx2(va, vb, P, ma, mb, fa, fb, d);
  for (int p = 0; p < P; p++) d[p] = below(va[p], ma) * fa - below(vb[p], mb) * fb;
}

void median_rows(const isc_swap_unit &u, int nrow, const unsigned char *swap, int stride, isc_swap_work &w,
                 isc_stat_var *out) {
  const int m = u.m, P = m * (m - 1) / 2, nw = (4 * P + 63) / 64;
  int plo = 0, phi = 0;
  isc_stud_spacing(P, &plo, &phi);
  const double share = double(phi - plo) / P;
  w.va.resize(size_t(P));
  w.vb.resize(size_t(P));
  w.acc.resize(size_t(m));
  w.sg.resize(size_t(P));
  w.list.resize(size_t(m));
  w.bits.resize(size_t(2) * nw);
  uint64_t *ba = w.bits.data(), *bb = ba + nw;
  const uint32_t *rank = u.rank.data();
  for (int r = 0; r < nrow; r++) {
    for (int q = 0; q < m; q++) w.list[size_t(q)] = swap[size_t(r) * stride + u.subj[size_t(q)]] ? 1 : 0;
    std::fill(ba, ba + 2 * nw, uint64_t(0));
    for (int q = 0, p = 0; q < m; q++) {
      const int xq = 2 * w.list[size_t(q)];
      for (int l = q + 1; l < m; l++, p++) {
        const size_t ia = size_t(4 * p + xq + w.list[size_t(l)]), ib = size_t(4 * p + 3) - (ia - size_t(4 * p));
        const uint32_t ra = rank[ia], rb = rank[ib];
        ba[ra >> 6] |= uint64_t(1) << (ra & 63);
        bb[rb >> 6] |= uint64_t(1) << (rb & 63);
        w.va[size_t(p)] = u.quad[ia];
        w.vb[size_t(p)] = u.quad[ib];
      }
    }
    float ma = 0.0f, mb = 0.0f;
    double za = 0.0, zb = 0.0, da = 0.0, db = 0.0;
    list_median(u, ba, nw, P, plo, phi, &ma, &za, &da);
    list_median(u, bb, nw, P, plo, phi, &mb, &zb, &db);
    isc_stat_var &o = out[r];
    o.stat = za - zb;
    o.df = m - 1.0;
    if (!(da > 0.0 && db > 0.0)) {
      o.var = kNaN;
      continue;
    }
    // Each pair's share below its list's median over the density there
    // (share / spacing), the C1 list's less the C2 list's.
    const double fa = da / share, fb = db / share;
    double *d = w.sg.data(), *acc = w.acc.data();
    pair_shares(w.va.data(), w.vb.data(), P, ma, mb, fa, fb, d, w.lanes);
    std::fill(acc, acc + m, 0.0);
    double S = 0.0, Q = 0.0;
    for (int q = 0, p = 0; q < m; q++) {
      // Member q's pairs (q, l > q) lie side by side.
      const double *dq = d + p;
      const int nq = m - 1 - q;
      double own = 0.0, sq = 0.0;
      for (int l = 0; l < nq; l++) own += dq[l], sq += dq[l] * dq[l];
      for (int l = 0; l < nq; l++) acc[q + 1 + l] += dq[l];
      acc[q] += own;
      S += own, Q += sq;
      p += nq;
    }
    double R2 = 0.0;
    for (int q = 0; q < m; q++) R2 += acc[q] * acc[q];
    o.var = isc_stud_pair_mean_var(m, S, Q, R2);
  }
}

// The products of the m x m matrices h and v with eight rows' signs sg
// (m x 8): hs and ws (m x 8), each lane's sum over j in order as the
// one-value form adds it, two matrix rows at a time.
__attribute__((target("avx2"))) void sign_products_avx2(const double *h, const double *v, int m, const double *sg,
                                                        double *hs, double *ws) {
  int k = 0;
  for (; k + 2 <= m; k += 2) {
    const double *h0 = h + size_t(k) * m, *h1 = h0 + m, *v0 = v + size_t(k) * m, *v1 = v0 + m;
    __m256d a0 = _mm256_setzero_pd(), a1 = a0, b0 = a0, b1 = a0, c0 = a0, c1 = a0, d0 = a0, d1 = a0;
    for (int j = 0; j < m; j++) {
      const __m256d s0 = _mm256_loadu_pd(sg + size_t(j) * 8), s1 = _mm256_loadu_pd(sg + size_t(j) * 8 + 4);
      const __m256d x0 = _mm256_set1_pd(h0[j]), y0 = _mm256_set1_pd(v0[j]);
      const __m256d x1 = _mm256_set1_pd(h1[j]), y1 = _mm256_set1_pd(v1[j]);
      a0 = _mm256_add_pd(a0, _mm256_mul_pd(x0, s0)), a1 = _mm256_add_pd(a1, _mm256_mul_pd(x0, s1));
      b0 = _mm256_add_pd(b0, _mm256_mul_pd(y0, s0)), b1 = _mm256_add_pd(b1, _mm256_mul_pd(y0, s1));
      c0 = _mm256_add_pd(c0, _mm256_mul_pd(x1, s0)), c1 = _mm256_add_pd(c1, _mm256_mul_pd(x1, s1));
      d0 = _mm256_add_pd(d0, _mm256_mul_pd(y1, s0)), d1 = _mm256_add_pd(d1, _mm256_mul_pd(y1, s1));
    }
    _mm256_storeu_pd(hs + size_t(k) * 8, a0), _mm256_storeu_pd(hs + size_t(k) * 8 + 4, a1);
    _mm256_storeu_pd(ws + size_t(k) * 8, b0), _mm256_storeu_pd(ws + size_t(k) * 8 + 4, b1);
    _mm256_storeu_pd(hs + size_t(k + 1) * 8, c0), _mm256_storeu_pd(hs + size_t(k + 1) * 8 + 4, c1);
    _mm256_storeu_pd(ws + size_t(k + 1) * 8, d0), _mm256_storeu_pd(ws + size_t(k + 1) * 8 + 4, d1);
  }
  for (; k < m; k++) {
    const double *h0 = h + size_t(k) * m, *v0 = v + size_t(k) * m;
    __m256d a0 = _mm256_setzero_pd(), a1 = a0, b0 = a0, b1 = a0;
    for (int j = 0; j < m; j++) {
      const __m256d s0 = _mm256_loadu_pd(sg + size_t(j) * 8), s1 = _mm256_loadu_pd(sg + size_t(j) * 8 + 4);
      const __m256d x0 = _mm256_set1_pd(h0[j]), y0 = _mm256_set1_pd(v0[j]);
      a0 = _mm256_add_pd(a0, _mm256_mul_pd(x0, s0)), a1 = _mm256_add_pd(a1, _mm256_mul_pd(x0, s1));
      b0 = _mm256_add_pd(b0, _mm256_mul_pd(y0, s0)), b1 = _mm256_add_pd(b1, _mm256_mul_pd(y0, s1));
    }
    _mm256_storeu_pd(hs + size_t(k) * 8, a0), _mm256_storeu_pd(hs + size_t(k) * 8 + 4, a1);
    _mm256_storeu_pd(ws + size_t(k) * 8, b0), _mm256_storeu_pd(ws + size_t(k) * 8 + 4, b1);
  }
}

void mean_rows(const isc_swap_unit &u, int nrow, const unsigned char *swap, int stride, isc_swap_work &w,
               isc_stat_var *out) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  const bool lanes = avx2 && w.lanes;
  const int m = u.m;
  const double P = 0.5 * m * (m - 1.0);
  // Eight rows at a time: their signs side by side, so that the two
  // products of the matrices with the signs run as independent sums.
  constexpr int L = 8;
  w.sg.resize(size_t(m) * L);
  w.acc.resize(size_t(m) * L * 2);
  double *sg = w.sg.data(), *hs = w.acc.data(), *ws = hs + size_t(m) * L;
  for (int r0 = 0; r0 < nrow; r0 += L) {
    const int nl = std::min(L, nrow - r0);
    for (int k = 0; k < m; k++)
      for (int l = 0; l < L; l++)
        sg[size_t(k) * L + l] = (l < nl && swap[size_t(r0 + l) * stride + u.subj[size_t(k)]]) ? -1.0 : 1.0;
    if (lanes) sign_products_avx2(u.hmat.data(), u.wmat.data(), m, sg, hs, ws);
    for (int k = 0; k < m && !lanes; k++) {
      double ah[L] = {}, aw[L] = {};
      const double *hk = u.hmat.data() + size_t(k) * m, *wk = u.wmat.data() + size_t(k) * m;
      for (int j = 0; j < m; j++) {
        const double h = hk[j], v = wk[j];
        const double *sj = sg + size_t(j) * L;
        for (int l = 0; l < L; l++) ah[l] += h * sj[l], aw[l] += v * sj[l];
      }
      for (int l = 0; l < L; l++) hs[size_t(k) * L + l] = ah[l], ws[size_t(k) * L + l] = aw[l];
    }
    for (int l = 0; l < nl; l++) {
      double S = 0.0, R2 = 0.0, sws = 0.0;
      for (int k = 0; k < m; k++) {
        const double s = sg[size_t(k) * L + l];
        const double R = s * u.half[size_t(k)] + 0.5 * hs[size_t(k) * L + l];
        S += R, R2 += R * R;
        sws += s * ws[size_t(k) * L + l];
      }
      S *= 0.5;
      const double Q = u.base + 0.25 * sws;
      isc_stat_var &o = out[r0 + l];
      o.stat = S / P;
      o.var = isc_stud_pair_mean_var(m, S, Q, R2);
      o.df = m - 1.0;
    }
  }
}

// A list's statistic from its m x m inner products gt (rows padded to mp,
// zero past m), with its leave-one-out means (lin, m values) of the terms:
// the z themselves (Fisher mean), or each subject's share above the list's
// median z, its indicator with its leave-out move weighted by the kernel
// density there (median; *dens the density at the median).  Each subject's
// leave-out z to first order from the products, as isc_loo_jackknife_lanes
// forms them (which runs where the processor has its lanes); spread is
// m^-0.2, the kernel bandwidth's factor.  False when a correlation cannot
// be formed.
bool loo_side(const double *gt, int m, int mp, int summary, double spread, isc_swap_work &w, double *stat,
              double *lin, double *dens) {
  w.vals.assign(size_t(mp) * 8, 0.0);
  double *gii = w.vals.data(), *R = gii + mp, *z = R + mp, *r = z + mp;
  double *slope = r + mp, *ind = slope + mp, *kw = ind + mp, *terms = kw + mp;
  const bool lanes = w.lanes && isc_loo_jackknife_ok();
  for (int i = 0; i < mp; i++) gii[i] = 1.0;
  for (int i = 0; i < m; i++) gii[i] = gt[size_t(i) * mp + i];
  if (lanes) {
    isc_loo_row_sums_lanes(m, mp, gt, R);
  } else {
    for (int i = 0; i < m; i++) {
      double v = 0.0;
      for (int j = 0; j < m; j++) v += gt[size_t(j) * mp + i];
      R[i] = v;
    }
  }
  double total = 0.0;
  for (int i = 0; i < m; i++) total += R[i];
  for (int i = 0; i < m; i++) {
    const double den2 = gii[i] * (total - 2.0 * R[i] + gii[i]);
    if (!(den2 > 0.0)) return false;
    r[i] = std::clamp((R[i] - gii[i]) / std::sqrt(den2), -1.0, 1.0);
    z[i] = fisher(r[i]);
    slope[i] = 1.0 / (1.0 - std::min(r[i] * r[i], kFish * kFish));
  }
  *dens = 1.0;
  double med = 0.0, bw = 1.0;
  if (summary == 2) {
    double v = 0.0;
    for (int i = 0; i < m; i++) v += z[i];
    *stat = v / m;
  } else {
    std::vector<double> &v = w.z;
    v.assign(z, z + m);
    std::sort(v.begin(), v.end());
    med = m % 2 == 1 ? v[size_t(m / 2)] : 0.5 * (v[size_t(m / 2 - 1)] + v[size_t(m / 2)]);
    double sum = 0.0, sq = 0.0;
    for (int i = 0; i < m; i++) sum += z[i], sq += z[i] * z[i];
    const double mean = sum / m;
    bw = 2.34 * std::sqrt(std::max(0.0, sq / m - mean * mean)) * spread;
    if (!(bw > 0.0)) return false;
    double d = 0.0;
    for (int i = 0; i < m; i++) d += kernel((med - z[i]) / bw);
    *dens = d / (m * bw);
    if (!(*dens > 0.0)) return false;
    *stat = med;
    for (int i = 0; i < m; i++) {
      ind[i] = z[i] > med ? 1.0 : (z[i] == med ? 0.5 : 0.0);
      kw[i] = kernel((z[i] - med) / bw) / bw;
    }
  }
  if (lanes) return isc_loo_jackknife_lanes(m, mp, gt, gii, R, total, z, r, slope, summary, ind, kw, terms, lin);
  for (int k = 0; k < m; k++) {
    // The list's total less k's row twice and its own product, then per
    // subject i its row less its product with k.
    const double tot = total - (2.0 * R[k] - gt[size_t(k) * mp + k]);
    double acc = 0.0;
    for (int i = 0; i < m; i++) {
      if (i == k) continue;
      const double Ri = R[i] - gt[size_t(k) * mp + i];
      const double den2 = gii[i] * ((tot - 2.0 * Ri) + gii[i]);
      const double zl = z[i] + ((Ri - gii[i]) / std::sqrt(den2) - r[i]) * slope[i];
      if (!(den2 > 0.0) || !std::isfinite(zl)) return false;
      acc += summary != 2 ? ind[i] + kw[i] * (zl - z[i]) : zl;
    }
    lin[k] = acc / (m - 1);
  }
  return true;
}

void loo_rows(const isc_swap_unit &u, int nrow, const unsigned char *swap, int stride, isc_swap_work &w,
              isc_stat_var *out) {
  const int m = u.m, M = 2 * m, mp = (m + 3) / 4 * 4;
  const double spread = std::pow(double(m), -0.2);  // the bandwidth's factor for m subjects
  w.ga.assign(size_t(m) * mp, 0.0);
  w.gb.assign(size_t(m) * mp, 0.0);
  w.la.resize(size_t(m));
  w.lb.resize(size_t(m));
  w.list.resize(size_t(m));
  for (int r = 0; r < nrow; r++) {
    // Member k's series in the C1 list (its C2 series where swapped, x 1)
    // and in the C2 list (its other one): the C1 list's products of q and l
    // in the block of their conditions' products, the C2 list's in the
    // block of the others.
    int *x = w.list.data();
    for (int q = 0; q < m; q++) x[q] = swap[size_t(r) * stride + u.subj[size_t(q)]] ? 1 : 0;
    for (int q = 0; q < m; q++) {
      const double *gq = u.g.data() + size_t(x[q] * m + q) * M, *hq = u.g.data() + size_t((1 - x[q]) * m + q) * M;
      double *a = w.ga.data() + size_t(q) * mp, *b = w.gb.data() + size_t(q) * mp;
      for (int l = 0; l < m; l++) {
        a[l] = x[l] != 0 ? gq[m + l] : gq[l];
        b[l] = x[l] != 0 ? hq[l] : hq[m + l];
      }
    }
    isc_stat_var &o = out[r];
    o.df = m - 1.0;
    double sa = 0.0, sb = 0.0, da = 1.0, db = 1.0;
    if (!loo_side(w.ga.data(), m, mp, u.summary, spread, w, &sa, w.la.data(), &da) ||
        !loo_side(w.gb.data(), m, mp, u.summary, spread, w, &sb, w.lb.data(), &db)) {
      o.stat = o.var = kNaN;
      continue;
    }
    o.stat = sa - sb;
    double mean = 0.0;
    for (int j = 0; j < m; j++) mean += w.la[size_t(j)] / da - w.lb[size_t(j)] / db;
    mean /= m;
    double ss = 0.0;
    for (int j = 0; j < m; j++) {
      const double v = w.la[size_t(j)] / da - w.lb[size_t(j)] / db - mean;
      ss += v * v;
    }
    o.var = (m - 1.0) / m * ss;
    // A median's least variance: that of half a subject's share in each list.
    if (u.summary != 2) o.var = std::max(o.var, 0.25 / (double(m) * m) * (1.0 / (da * da) + 1.0 / (db * db)));
  }
}

}  // namespace

bool isc_swap_prepare_pairs(isc_swap_unit &u, int n, const float *mat, int nmem, const int *mem, int summary) {
  u.loo = false;
  u.summary = summary;
  u.m = 0;
  if (mat == nullptr || mem == nullptr || nmem < 3) return false;
  const int m = u.m = nmem, M = 2 * m, N2 = 2 * n;
  u.subj.assign(mem, mem + m);
  std::vector<double> rho(size_t(M) * M), add;
  for (int a = 0; a < M; a++)
    for (int b = 0; b < M; b++)
      rho[size_t(a) * M + b] = mat[size_t(mem[a % m] + (a / m) * n) * N2 + mem[b % m] + (b / m) * n];
  u.similarity = restored(rho, m, add);
  const int P = m * (m - 1) / 2;
  u.quad.resize(size_t(4) * P);
  for (int k = 0, p = 0; k < m; k++)
    for (int l = k + 1; l < m; l++, p++) {
      auto at = [&](int a, int b) {
        const size_t q = size_t(a) * M + b;
        return add[q] == 0.0 ? float(rho[q]) : float(std::clamp(rho[q] + add[q], -1.0, 1.0));
      };
      u.quad[size_t(4 * p)] = at(k, l);
      u.quad[size_t(4 * p + 1)] = at(k, m + l);
      u.quad[size_t(4 * p + 2)] = at(m + k, l);
      u.quad[size_t(4 * p + 3)] = at(m + k, m + l);
    }
  if (summary != 2) {
    // The 4 P values ranked once: a row's list is then a bit set over the ranks.
    // Each value's order as an unsigned key above its place, so that equal
    // values keep their places' order (-0 and +0 alike).
    std::vector<uint64_t> order(u.quad.size());
    for (size_t k = 0; k < order.size(); k++) {
      const float v = u.quad[k] == 0.0f ? 0.0f : u.quad[k];
      uint32_t b = 0;
      std::memcpy(&b, &v, sizeof b);
      b = (b & 0x80000000u) != 0 ? ~b : b | 0x80000000u;
      order[k] = uint64_t(b) << 32 | k;
    }
    std::sort(order.begin(), order.end());
    u.rank.resize(order.size());
    u.sorted.resize(order.size());
    for (size_t k = 0; k < order.size(); k++) {
      const uint32_t at = uint32_t(order[k]);
      u.rank[at] = uint32_t(k), u.sorted[k] = u.quad[at];
    }
    return true;
  }
  u.hmat.assign(size_t(m) * m, 0.0);
  u.wmat.assign(size_t(m) * m, 0.0);
  u.half.assign(size_t(m), 0.0);
  u.base = 0.0;
  for (int k = 0, p = 0; k < m; k++)
    for (int l = k + 1; l < m; l++, p++) {
      const float *q4 = u.quad.data() + size_t(4) * p;
      const double D = fisher(q4[0]) - fisher(q4[3]), E = fisher(q4[1]) - fisher(q4[2]);
      u.hmat[size_t(k) * m + l] = D - E;
      u.hmat[size_t(l) * m + k] = D + E;
      u.wmat[size_t(k) * m + l] = u.wmat[size_t(l) * m + k] = D * D - E * E;
      u.half[size_t(k)] += 0.5 * (D + E);
      u.half[size_t(l)] += 0.5 * (D - E);
      u.base += 0.5 * (D * D + E * E);
    }
  return true;
}

bool isc_swap_prepare_loo(isc_swap_unit &u, int n, int T, const float *block, int corr, int nmem, const int *mem,
                          int summary, isc_swap_work &w) {
  u.loo = true;
  u.summary = summary;
  u.m = 0;
  if (block == nullptr || mem == nullptr || nmem < 1 || T < 2) return false;
  // The centred series of each member's two conditions.
  std::vector<double> cen(size_t(2) * nmem * T);
  w.sel.resize(size_t(T));
  for (int k = 0; k < 2 * nmem; k++) {
    const float *x = block + (size_t(mem[k % nmem]) + size_t(k / nmem) * n) * T;
    if (corr == 2) {
      if (isc_average_ranks(T, x, w.sel.data()) != 0) return false;
      x = w.sel.data();
    }
    double mean = 0.0;
    for (int t = 0; t < T; t++) mean += x[t];
    mean /= T;
    double *c = cen.data() + size_t(k) * T;
    for (int t = 0; t < T; t++) c[t] = double(x[t]) - mean;
  }
  auto dot = [&](int a, int b) {
    const double *x = cen.data() + size_t(a) * T, *y = cen.data() + size_t(b) * T;
    double s = 0.0;
    for (int t = 0; t < T; t++) s += x[t] * y[t];
    return s;
  };
  // The members whose series vary in both conditions.
  std::vector<int> kept;
  for (int k = 0; k < nmem; k++)
    if (dot(k, k) > 0.0 && dot(nmem + k, nmem + k) > 0.0) kept.push_back(k);
  const int m = int(kept.size()), M = 2 * m;
  if (m < 3) return false;
  u.m = m;
  u.subj.resize(size_t(m));
  for (int k = 0; k < m; k++) u.subj[size_t(k)] = mem[kept[size_t(k)]];
  u.g.resize(size_t(M) * M);
  for (int a = 0; a < M; a++)
    for (int b = a; b < M; b++) {
      const int sa = kept[size_t(a % m)] + (a / m) * nmem, sb = kept[size_t(b % m)] + (b / m) * nmem;
      u.g[size_t(a) * M + b] = u.g[size_t(b) * M + a] = dot(sa, sb);
    }
  std::vector<double> rho(size_t(M) * M), add;
  for (int a = 0; a < M; a++)
    for (int b = 0; b < M; b++)
      rho[size_t(a) * M + b] = u.g[size_t(a) * M + b] / std::sqrt(u.g[size_t(a) * M + a] * u.g[size_t(b) * M + b]);
  u.similarity = restored(rho, m, add);
  for (size_t q = 0; q < add.size(); q++)
    if (add[q] != 0.0) {
      const int a = int(q / M), b = int(q % M);
      u.g[q] += add[q] * std::sqrt(u.g[size_t(a) * M + a] * u.g[size_t(b) * M + b]);
    }
  return true;
}

namespace {

void score_rows(const isc_swap_unit &u, int nrow, const unsigned char *swap, int stride, isc_swap_work &w,
                isc_stat_var *out) {
  if (u.loo) return loo_rows(u, nrow, swap, stride, w, out);
  if (u.summary == 2) return mean_rows(u, nrow, swap, stride, w, out);
  median_rows(u, nrow, swap, stride, w, out);
}

// Finds, for each row, the first row whose members are swapped alike or
// in mirror (every member's state the other), from the rows' patterns
// over the members; keeps the last unit's finding while the patterns stay
// the same.  False where the members' patterns are too many for the rows
// to repeat one in 50 rows or so (2^m above 50 rows).
bool find_first_rows(const isc_swap_unit &u, int nrow, const unsigned char *swap, int stride, isc_swap_work &w) {
  const int m = u.m;
  if (m > 62 || double(nrow) * 50.0 < std::ldexp(1.0, m)) return false;
  const uint64_t all = (uint64_t(1) << m) - 1;
  bool same = w.keys.size() == size_t(nrow) && w.first.size() == size_t(nrow);
  w.keys.resize(size_t(nrow));
  for (int r = 0; r < nrow; r++) {
    const unsigned char *row = swap + size_t(r) * stride;
    uint64_t key = 0;
    for (int q = 0; q < m; q++) key |= uint64_t(row[u.subj[size_t(q)]] != 0) << q;
    if (w.keys[size_t(r)] != key) same = false, w.keys[size_t(r)] = key;
  }
  if (same) return true;
  // Each row's pattern with member 0 unswapped, sorted with its row.
  std::vector<std::pair<uint64_t, int>> byk(static_cast<size_t>(nrow));
  for (int r = 0; r < nrow; r++) {
    const uint64_t key = w.keys[size_t(r)];
    byk[size_t(r)] = {(key & 1) != 0 ? ~key & all : key, r};
  }
  std::sort(byk.begin(), byk.end());
  w.first.resize(size_t(nrow));
  for (size_t k = 0; k < byk.size();) {
    size_t e = k;
    while (e < byk.size() && byk[e].first == byk[k].first) e++;
    const int r0 = byk[k].second;  // the lowest row of the pattern
    for (size_t j = k; j < e; j++) {
      const int r = byk[j].second;
      w.first[size_t(r)] = 2 * r0 + (w.keys[size_t(r)] != w.keys[size_t(r0)] ? 1 : 0);
    }
    k = e;
  }
  w.nfirst = 0;
  for (int r = 0; r < nrow; r++)
    if (w.first[size_t(r)] == 2 * r) w.nfirst++;
  return true;
}

}  // namespace

void isc_swap_scores(const isc_swap_unit &u, int nrow, const unsigned char *swap, int stride, isc_swap_work &w,
                   isc_stat_var *out) {
  if (u.m < 3) {
    for (int r = 0; r < nrow; r++) out[r] = {kNaN, kNaN, 0.0};
    return;
  }
  if (!find_first_rows(u, nrow, swap, stride, w) || w.nfirst == nrow) return score_rows(u, nrow, swap, stride, w, out);
  // Rows alike score alike; a mirrored row has its lists exchanged, so the
  // same variance and the contrast's sign turned (each of its sums is the
  // first row's with every term's sign turned, so to the bit).
  const int nf = w.nfirst;
  w.rows.resize(size_t(nf) * stride);
  w.scores.resize(size_t(nf));
  std::vector<int> &place = w.list2;
  place.resize(size_t(nrow));
  for (int r = 0, k = 0; r < nrow; r++)
    if (w.first[size_t(r)] == 2 * r) {
      std::copy(swap + size_t(r) * stride, swap + size_t(r + 1) * stride, w.rows.begin() + long(k) * stride);
      place[size_t(r)] = k++;
    }
  score_rows(u, nf, w.rows.data(), stride, w, w.scores.data());
  for (int r = 0; r < nrow; r++) {
    const int f = w.first[size_t(r)];
    out[r] = w.scores[size_t(place[size_t(f >> 1)])];
    if ((f & 1) != 0) out[r].stat = 0.0 - out[r].stat;
  }
}
