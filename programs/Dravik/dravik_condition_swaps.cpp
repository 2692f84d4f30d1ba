#include "programs/Dravik/dravik_condition_swaps.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "programs/Dravik/dravik_estimators.h"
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

// A list's median parts from its P pair values v: the median (as
// isc_summary forms it), its Fisher z, and the Fisher z spacing of the
// order statistics at plo and phi; sel: scratch of P.
void list_median(const float *v, int P, int plo, int phi, float *sel, float *med, double *zmed, double *dz) {
  std::copy(v, v + P, sel);
  const int mid = P / 2;
  std::nth_element(sel, sel + mid, sel + P);
  const float upper = sel[mid];
  *med = upper;
  if (P % 2 == 0) *med = (*std::max_element(sel, sel + mid) + upper) * 0.5f;
  std::nth_element(sel, sel + plo, sel + mid);
  const float lo = sel[plo];
  float hi = upper;
  if (phi > mid) {
    std::nth_element(sel + mid + 1, sel + phi, sel + P);
    hi = sel[phi];
  }
  *zmed = fisher(*med);
  *dz = fisher(hi) - fisher(lo);
}

double below(float v, float med) { return v < med ? 1.0 : (v == med ? 0.5 : 0.0); }

void median_rows(const isc_swap_unit &u, int nrow, const unsigned char *swap, int stride, isc_swap_work &w,
                 isc_stat_var *out) {
  const int m = u.m, P = m * (m - 1) / 2;
  int plo = 0, phi = 0;
  isc_stud_spacing(P, &plo, &phi);
  const double share = double(phi - plo) / P;
  w.va.resize(size_t(P));
  w.vb.resize(size_t(P));
  w.sel.resize(size_t(P));
  w.acc.resize(size_t(m));
  w.list.resize(size_t(m));
  for (int r = 0; r < nrow; r++) {
    for (int q = 0; q < m; q++) w.list[size_t(q)] = swap[size_t(r) * stride + u.subj[size_t(q)]] ? 1 : 0;
    for (int q = 0, p = 0; q < m; q++)
      for (int l = q + 1; l < m; l++, p++) {
        const int c = 2 * w.list[size_t(q)] + w.list[size_t(l)];
        w.va[size_t(p)] = u.quad[size_t(4 * p + c)];
        w.vb[size_t(p)] = u.quad[size_t(4 * p + 3 - c)];
      }
    float ma = 0.0f, mb = 0.0f;
    double za = 0.0, zb = 0.0, da = 0.0, db = 0.0;
    list_median(w.va.data(), P, plo, phi, w.sel.data(), &ma, &za, &da);
    list_median(w.vb.data(), P, plo, phi, w.sel.data(), &mb, &zb, &db);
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
    std::fill(w.acc.begin(), w.acc.end(), 0.0);
    double S = 0.0, Q = 0.0;
    for (int q = 0, p = 0; q < m; q++)
      for (int l = q + 1; l < m; l++, p++) {
        const double d = below(w.va[size_t(p)], ma) * fa - below(w.vb[size_t(p)], mb) * fb;
        S += d, Q += d * d;
        w.acc[size_t(q)] += d, w.acc[size_t(l)] += d;
      }
    double R2 = 0.0;
    for (double v : w.acc) R2 += v * v;
    o.var = isc_stud_pair_mean_var(m, S, Q, R2);
  }
}

void mean_rows(const isc_swap_unit &u, int nrow, const unsigned char *swap, int stride, isc_swap_work &w,
               isc_stat_var *out) {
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
    for (int k = 0; k < m; k++) {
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

// One list's leave-one-out values from its m x m inner products gl: each
// subject's z (z), and its z with each other subject j left out to first
// order (zk[j * m + i]).  False when a correlation cannot be formed.
bool loo_list(const double *gl, int m, isc_swap_work &w) {
  w.vals.resize(size_t(m) * 3);
  double *R = w.vals.data(), *r = R + m, *slope = r + m;
  double tot = 0.0;
  for (int i = 0; i < m; i++) {
    double s = 0.0;
    for (int j = 0; j < m; j++) s += gl[size_t(i) * m + j];
    R[i] = s;
    tot += s;
  }
  w.z.resize(size_t(m));
  w.zk.resize(size_t(m) * m);
  for (int i = 0; i < m; i++) {
    const double gii = gl[size_t(i) * m + i];
    const double den2 = gii * (tot - 2.0 * R[i] + gii);
    if (!(den2 > 0.0)) return false;
    r[i] = std::clamp((R[i] - gii) / std::sqrt(den2), -1.0, 1.0);
    w.z[size_t(i)] = fisher(r[i]);
    slope[i] = 1.0 / (1.0 - std::min(r[i] * r[i], kFish * kFish));
  }
  for (int j = 0; j < m; j++) {
    const double totj = tot - 2.0 * R[j] + gl[size_t(j) * m + j];
    for (int i = 0; i < m; i++) {
      if (i == j) continue;
      const double gii = gl[size_t(i) * m + i], Ri = R[i] - gl[size_t(i) * m + j];
      const double den2 = gii * (totj - 2.0 * Ri + gii);
      if (!(den2 > 0.0)) return false;
      w.zk[size_t(j) * m + i] = w.z[size_t(i)] + ((Ri - gii) / std::sqrt(den2) - r[i]) * slope[i];
    }
  }
  return true;
}

// A list's statistic with its leave-one-out means (lin, m values) of the
// terms: the z themselves (Fisher mean), or each subject's share above the
// list's median z, its indicator with its leave-out move weighted by the
// kernel density there (median; *dens the density at the median).
bool loo_side(const double *gl, int m, int summary, isc_swap_work &w, double *stat, double *lin, double *dens) {
  if (!loo_list(gl, m, w)) return false;
  const double *z = w.z.data();
  *dens = 1.0;
  if (summary == 2) {
    double s = 0.0;
    for (int i = 0; i < m; i++) s += z[i];
    *stat = s / m;
    for (int j = 0; j < m; j++) {
      double a = 0.0;
      for (int i = 0; i < m; i++)
        if (i != j) a += w.zk[size_t(j) * m + i];
      lin[j] = a / (m - 1);
    }
    return true;
  }
  std::vector<double> &v = w.lin;
  v.assign(z, z + m);
  std::sort(v.begin(), v.end());
  const double med = m % 2 == 1 ? v[size_t(m / 2)] : 0.5 * (v[size_t(m / 2 - 1)] + v[size_t(m / 2)]);
  double s = 0.0, q = 0.0;
  for (int i = 0; i < m; i++) s += z[i], q += z[i] * z[i];
  const double mean = s / m;
  const double bw = 2.34 * std::sqrt(std::max(0.0, q / m - mean * mean)) * std::pow(double(m), -0.2);
  if (!(bw > 0.0)) return false;
  double d = 0.0;
  for (int i = 0; i < m; i++) d += kernel((med - z[i]) / bw);
  *dens = d / (m * bw);
  if (!(*dens > 0.0)) return false;
  *stat = med;
  for (int j = 0; j < m; j++) {
    double a = 0.0;
    for (int i = 0; i < m; i++) {
      if (i == j) continue;
      const double ind = z[i] > med ? 1.0 : (z[i] == med ? 0.5 : 0.0);
      a += ind + kernel((z[i] - med) / bw) / bw * (w.zk[size_t(j) * m + i] - z[i]);
    }
    lin[j] = a / (m - 1);
  }
  return true;
}

void loo_rows(const isc_swap_unit &u, int nrow, const unsigned char *swap, int stride, isc_swap_work &w,
              isc_stat_var *out) {
  const int m = u.m, M = 2 * m;
  std::vector<double> ga(size_t(m) * m), gb(size_t(m) * m), la(static_cast<size_t>(m)), lb(static_cast<size_t>(m));
  w.list.resize(size_t(m));
  for (int r = 0; r < nrow; r++) {
    // Member k's series in the C1 list (ia) and in the C2 list (its other one).
    int *ia = w.list.data();
    for (int q = 0; q < m; q++) ia[q] = swap[size_t(r) * stride + u.subj[size_t(q)]] ? m + q : q;
    for (int q = 0; q < m; q++)
      for (int l = 0; l < m; l++) {
        const int aq = ia[q], al = ia[l], bq = aq < m ? aq + m : aq - m, bl = al < m ? al + m : al - m;
        ga[size_t(q) * m + l] = u.g[size_t(aq) * M + al];
        gb[size_t(q) * m + l] = u.g[size_t(bq) * M + bl];
      }
    isc_stat_var &o = out[r];
    o.df = m - 1.0;
    double sa = 0.0, sb = 0.0, da = 1.0, db = 1.0;
    if (!loo_side(ga.data(), m, u.summary, w, &sa, la.data(), &da) ||
        !loo_side(gb.data(), m, u.summary, w, &sb, lb.data(), &db)) {
      o.stat = o.var = kNaN;
      continue;
    }
    o.stat = sa - sb;
    double mean = 0.0;
    for (int j = 0; j < m; j++) mean += la[size_t(j)] / da - lb[size_t(j)] / db;
    mean /= m;
    double ss = 0.0;
    for (int j = 0; j < m; j++) {
      const double v = la[size_t(j)] / da - lb[size_t(j)] / db - mean;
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
  if (summary != 2) return true;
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

void isc_swap_scores(const isc_swap_unit &u, int nrow, const unsigned char *swap, int stride, isc_swap_work &w,
                   isc_stat_var *out) {
  if (u.m < 3) {
    for (int r = 0; r < nrow; r++) out[r] = {kNaN, kNaN, 0.0};
    return;
  }
  if (u.loo) return loo_rows(u, nrow, swap, stride, w, out);
  if (u.summary == 2) return mean_rows(u, nrow, swap, stride, w, out);
  median_rows(u, nrow, swap, stride, w, out);
}
