// The temporal form of the joint statistic for eight draws side by side
// (analysis/joint_pivot.h).  Every routine here is its one-draw twin in
// joint_pivot.cpp or joint_pivot_temporal.cpp with each scalar operation
// done for the eight lanes at once: the same operations in the same order
// (no fused multiply-add, no reassociation), so that each lane gives the
// one-draw routine's bits.  The lanes are the innermost index of every
// array, so the compiler takes every step as one vector operation; the
// kernels are built for AVX2 too and chosen by the processor.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "analysis/joint_pivot.h"

// The lanes' vectors are returned by value only between inlined routines of this file.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

constexpr int L = THD_RDM_LANES;
constexpr int kProfileSteps = 8;  // as the one-draw profile

// One value of every lane: GCC's vector types, whose operators act lane by lane.
typedef float vf __attribute__((vector_size(sizeof(float) * L)));
typedef double vd __attribute__((vector_size(sizeof(double) * L)));

[[gnu::always_inline]] inline vf ldf(const float *p) {
  vf v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
[[gnu::always_inline]] inline vd ldd(const double *p) {
  vd v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
[[gnu::always_inline]] inline void stf(float *p, vf v) { std::memcpy(p, &v, sizeof v); }
[[gnu::always_inline]] inline void std_(double *p, vd v) { std::memcpy(p, &v, sizeof v); }
[[gnu::always_inline]] inline vd widen(vf v) { return __builtin_convertvector(v, vd); }
[[gnu::always_inline]] inline vf narrow(vd v) { return __builtin_convertvector(v, vf); }
[[gnu::always_inline]] inline vf bcast(float x) {
  vf v;
  for (int b = 0; b < L; b++) v[b] = x;
  return v;
}
[[gnu::always_inline]] inline vd sqrt_lanes(vd v) {
  for (int b = 0; b < L; b++) v[b] = std::sqrt(v[b]);
  return v;
}

// Lane b: THD_pair_dot(P, a, lane b of v), a shared by the lanes (a design's row).
[[gnu::always_inline]] inline vf pair_dot_shared(int P, const float *a, const float *v) {
  constexpr int W = 8;
  vf acc[W] = {}, s = {};
  int p = 0;
  for (; p + W <= P; p += W)
    for (int l = 0; l < W; l++) acc[l] += a[p + l] * ldf(v + (size_t)(p + l) * L);
  for (; p < P; p++) s += a[p] * ldf(v + (size_t)p * L);
  for (int l = 0; l < W; l++) s += acc[l];
  return s;
}

// Lane b: THD_pair_dot(P, lane b of u, lane b of v).
[[gnu::always_inline]] inline vf pair_dot_lanes(int P, const float *u, const float *v) {
  constexpr int W = 8;
  vf acc[W] = {}, s = {};
  int p = 0;
  for (; p + W <= P; p += W)
    for (int l = 0; l < W; l++) acc[l] += ldf(u + (size_t)(p + l) * L) * ldf(v + (size_t)(p + l) * L);
  for (; p < P; p++) s += ldf(u + (size_t)p * L) * ldf(v + (size_t)p * L);
  for (int l = 0; l < W; l++) s += acc[l];
  return s;
}

// The one-draw lanes_dot (four lanes of partial sums) of two double n x 8 arrays.
[[gnu::always_inline]] inline vd lanes_dot_lanes(int len, const double *a, const double *c) {
  vd acc0 = {}, acc1 = {}, acc2 = {}, acc3 = {}, s = {};
  int k = 0;
  for (; k + 4 <= len; k += 4) {
    const double *ak = a + (size_t)k * L, *ck = c + (size_t)k * L;
    acc0 += ldd(ak) * ldd(ck);
    acc1 += ldd(ak + L) * ldd(ck + L);
    acc2 += ldd(ak + 2 * L) * ldd(ck + 2 * L);
    acc3 += ldd(ak + 3 * L) * ldd(ck + 3 * L);
  }
  for (; k < len; k++) s += ldd(a + (size_t)k * L) * ldd(c + (size_t)k * L);
  return s + (acc0 + acc1) + (acc2 + acc3);
}

// The one-draw pair_times: (W l)_i for a triangle w, shared by the lanes (a design's column) when
// Shared, else one per lane (P x 8).
template <bool Shared>
[[gnu::always_inline]] inline void pair_times_lanes(int n, const float *w, const float *l, float *out) {
  constexpr int W = 8;
  std::fill(out, out + (size_t)n * L, 0.0f);
  size_t p = 0;
  for (int i = 0; i < n; i++) {
    const int len = n - 1 - i;
    const vf li = ldf(l + (size_t)i * L);
    vf acc[W] = {}, s = {};
    auto pair = [&](int j, vf &a) {
      const float *lj = l + (size_t)(i + 1 + j) * L;
      float *to = out + (size_t)(i + 1 + j) * L;
      vf x;
      if constexpr (Shared)
        x = bcast(w[p + j]);
      else
        x = ldf(w + (p + j) * L);
      a += x * ldf(lj);
      stf(to, ldf(to) + x * li);
    };
    int j = 0;
    for (; j + W <= len; j += W)
      for (int k = 0; k < W; k++) pair(j + k, acc[k]);
    for (; j < len; j++) pair(j, s);
    for (int k = 0; k < W; k++) s += acc[k];
    float *oi = out + (size_t)i * L;
    stf(oi, ldf(oi) + s);
    p += (size_t)len;
  }
}

// The one-draw free_residual for every lane: e (P x 8) the residual of y on the design less its row part,
// c (ncol x 8) the coefficients, row (8) the squared row part; u (n x 8) scratch.
[[gnu::always_inline]] inline void free_residual_lanes(const THD_rdm_pivot &pv, const float *y, const float *sums,
                                                       float *e, float *c, double *row, float *u) {
  const int n = pv.n, P = pv.npair, T = pv.ncol;
  for (int t = 0; t < T; t++) stf(c + (size_t)t * L, pair_dot_shared(P, pv.pinv.data() + (size_t)t * P, y));
  vd r = {};
  for (int i = 0; i < n; i++) {
    vd s = widen(ldf(sums + (size_t)i * L));
    for (int t = 0; t < T; t++) s -= pv.colsum[(size_t)i * T + t] * widen(ldf(c + (size_t)t * L));
    r += s * s;
    stf(u + (size_t)i * L, narrow(s / (double)(n - 2)));
  }
  std::memcpy(e, y, sizeof(float) * (size_t)P * L);
  for (int t = 0; t < T; t++) {
    const vf ct = ldf(c + (size_t)t * L);
    const float *x = pv.cols.data() + (size_t)t * P;
    for (int q = 0; q < P; q++) {
      float *eq = e + (size_t)q * L;
      stf(eq, ldf(eq) - ct * x[q]);
    }
  }
  size_t p = 0;
  for (int i = 0; i < n; i++) {
    const vf ui = ldf(u + (size_t)i * L);
    for (int j = i + 1; j < n; j++, p++) {
      float *ep = e + p * L;
      stf(ep, ldf(ep) - (ui + ldf(u + (size_t)j * L)));
    }
  }
  std_(row, r / (double)(n - 2));
}

// The one-draw centre_unit for every lane; ok[b] is cleared where nothing is left.
[[gnu::always_inline]] inline void centre_unit_lanes(int n, float *v, unsigned char *ok) {
  vd m = {}, ss = {};
  for (int i = 0; i < n; i++) m += widen(ldf(v + (size_t)i * L));
  m /= (double)n;
  for (int i = 0; i < n; i++) {
    float *vi = v + (size_t)i * L;
    const vf x = narrow(widen(ldf(vi)) - m);
    stf(vi, x);
    const vd xd = widen(x);
    ss += xd * xd;
  }
  for (int b = 0; b < L; b++)
    if (!(ss[b] > 1e-20)) ok[b] = 0;
  const vf sc = narrow(1.0 / sqrt_lanes(ss));
  for (int i = 0; i < n; i++) {
    float *vi = v + (size_t)i * L;
    stf(vi, ldf(vi) * sc);
  }
}

// Offset of packed lower row i.
inline size_t tri(int i) { return (size_t)i * (i + 1) / 2; }

// The one-draw profile, its Gram matrix and Cholesky factor for every lane.
[[gnu::always_inline]] inline void profile_body(THD_rdm_lanes &lz, const THD_rdm_profile &pr) {
  const int n = lz.n;
  float *e = lz.res.data(), *l = lz.lead.data(), *st = lz.step.data();
  free_residual_lanes(pr.all, lz.y.data(), lz.sums.data(), e, lz.coef.data(), lz.res_row, lz.u.data());
  float *E = lz.dense.data();
  size_t p = 0;
  for (int i = 0; i < n; i++) {
    stf(E + ((size_t)i * n + i) * L, vf{});
    for (int j = i + 1; j < n; j++, p++) {
      const vf x = ldf(e + p * L);
      stf(E + ((size_t)i * n + j) * L, x), stf(E + ((size_t)j * n + i) * L, x);
    }
  }
  unsigned char ok[L];
  for (int b = 0; b < L; b++) ok[b] = pr.start_ok ? 1 : 0;
  for (int i = 0; i < n; i++) stf(l + (size_t)i * L, bcast(pr.start[i]));
  if (!pr.start_ok) return;
  for (int s = 0; s < kProfileSteps; s++) {
    // The one-draw row_dot of every row of the dense residual with the profile: eight lanes of partial sums.
    for (int i = 0; i < n; i++) {
      constexpr int W = 8;
      const float *Ei = E + (size_t)i * n * L;
      vf acc[W] = {}, sum = {};
      int j = 0;
      for (; j + W <= n; j += W)
        for (int k = 0; k < W; k++) acc[k] += ldf(Ei + (size_t)(j + k) * L) * ldf(l + (size_t)(j + k) * L);
      for (; j < n; j++) sum += ldf(Ei + (size_t)j * L) * ldf(l + (size_t)j * L);
      for (int k = 0; k < W; k++) sum += acc[k];
      stf(st + (size_t)i * L, sum);
    }
    std::memcpy(l, st, sizeof(float) * (size_t)n * L);
    centre_unit_lanes(n, l, ok);
  }
  // The Gram matrix of the profile's directions less their row parts, made definite (as the one-draw form:
  // g = (1 + 4ah) l_i l_j + 1 + 2a (q_i + q_j), and 1 - (2 + 4a) q_i more on the diagonal).
  double *C = lz.chol.data(), *q = lz.work.data(), *cl = q + (size_t)n * L, *ld = cl + (size_t)n * L;
  const double a = 1.0 / (n - 2), h = 1.0 / (2.0 * n - 2.0);
  const double c_ll = 1.0 + 4.0 * a * h, c_q = 2.0 * a, c_d = 2.0 + 4.0 * a;
  for (int i = 0; i < n; i++) {
    const vd li = widen(ldf(l + (size_t)i * L));
    std_(ld + (size_t)i * L, li), std_(q + (size_t)i * L, li * li), std_(cl + (size_t)i * L, c_ll * li);
  }
  for (int i = 0; i < n; i++) {
    const vd qi = ldd(q + (size_t)i * L), cli = ldd(cl + (size_t)i * L);
    double *row = C + tri(i) * L;
    for (int j = 0; j <= i; j++) {
      vd g = cli * ldd(ld + (size_t)j * L) + 1.0 + c_q * (qi + ldd(q + (size_t)j * L));
      if (i == j) g += 1.0 - c_d * qi;
      std_(row + (size_t)j * L, g);
    }
  }
  // The one-draw cholesky, each lane going on past a failure (its result then unused).
  for (int j = 0; j < n; j++) {
    double *rj = C + tri(j) * L, *rjj = rj + (size_t)j * L;
    const vd d2 = ldd(rjj) - lanes_dot_lanes(j, rj, rj);
    for (int b = 0; b < L; b++)
      if (!(d2[b] > 1e-12)) ok[b] = 0;
    const vd d = sqrt_lanes(d2);
    std_(rjj, d);
    for (int i = j + 1; i < n; i++) {
      double *ri = C + tri(i) * L, *rij = ri + (size_t)j * L;
      std_(rij, (ldd(rij) - lanes_dot_lanes(j, ri, rj)) / d);
    }
  }
  double *inv = lz.inv_diag.data();
  for (int i = 0; i < n; i++) std_(inv + (size_t)i * L, 1.0 / ldd(C + (tri(i) + i) * L));
  for (int b = 0; b < L; b++) lz.have[b] = ok[b];
}

// The one-draw statistics for every lane.
[[gnu::always_inline]] inline void stats_body(const THD_rdm_pivot &pv, THD_rdm_lanes &lz, float *const *out) {
  const int n = pv.n, P = pv.npair, T = pv.ncol, K = pv.ntest;
  const bool shared = lz.profiled && lz.shares == &pv;
  float *e = lz.eres.data(), *c = lz.ecoef.data();
  double erow[L];
  const double *row = erow;
  if (shared) {
    e = lz.res.data(), c = lz.coef.data(), row = lz.res_row;
  } else {
    free_residual_lanes(pv, lz.y.data(), lz.sums.data(), e, c, erow, lz.u.data());
  }
  const vf fss = pair_dot_lanes(P, e, e);
  bool any = false;
  for (int b = 0; b < L; b++) any |= lz.have[b] != 0;
  // ve: the residual's products (n x 8), zc: the columns' (T of them) just after it, W: T x T x 8.
  double *ve = lz.work.data(), *zc = ve + (size_t)n * L, *W = zc + (size_t)T * n * L;
  vd e_int = {}, q_int = {};
  if (any) {
    float *pf = lz.step.data();
    const float *l = lz.lead.data();
    auto products = [&](double *to) {
      for (int i = 0; i < n; i++) std_(to + (size_t)i * L, widen(ldf(pf + (size_t)i * L)));
    };
    pair_times_lanes<false>(n, e, l, pf);
    products(ve);
    for (int t = 0; t < T; t++) {
      pair_times_lanes<true>(n, pv.free_cols.data() + (size_t)t * P, l, pf);
      products(zc + (size_t)t * n * L);
    }
    // The one-draw forward_many: the vectors in step, row by row.
    const double *C = lz.chol.data(), *inv = lz.inv_diag.data();
    for (int i = 0; i < n; i++) {
      const double *Ci = C + tri(i) * L;
      const vd vi = ldd(inv + (size_t)i * L);
      for (int v = 0; v <= T; v++) {
        double *xv = ve + (size_t)v * n * L, *xi = xv + (size_t)i * L;
        std_(xi, (ldd(xi) - lanes_dot_lanes(i, Ci, xv)) * vi);
      }
    }
    e_int = lanes_dot_lanes(n, ve, ve);
    for (int t1 = 0; t1 < T; t1++)
      for (int t2 = 0; t2 <= t1; t2++) {
        const vd w = lanes_dot_lanes(n, zc + (size_t)t1 * n * L, zc + (size_t)t2 * n * L);
        std_(W + ((size_t)t1 * T + t2) * L, w), std_(W + ((size_t)t2 * T + t1) * L, w);
      }
    for (int q = 0; q < T * T; q++) q_int += pv.gram_inv[q] * ldd(W + (size_t)q * L);
  }
  // The rest lane by lane, as the one-draw form.
  for (int b = 0; b < L; b++) {
    const bool have = lz.have[b] != 0;
    const double qi = have ? q_int[b] : 0.0, ei = have ? e_int[b] : 0.0, free_ss = fss[b];
    const double df_int = std::max((double)(n - 1) - qi, 1.0);
    const double df_rest =
        have ? std::max((double)(P - 1 - 2 * (n - 1)) - (pv.q_all - pv.q_row - qi), 1.0) : pv.df_rest;
    const double l_row = row[b] / pv.df_row;
    const double l_int = have ? std::max(ei, 0.0) / df_int : 0.0;
    const double l_rest = std::max(free_ss - ei, 0.0) / df_rest;
    for (int k = 0; k < K; k++) {
      double a_int = 0.0;
      if (have) {
        const double *w = pv.test_comb.data() + (size_t)k * T;
        for (int t1 = 0; t1 < T; t1++)
          for (int t2 = 0; t2 < T; t2++) a_int += w[t1] * w[t2] * W[((size_t)t1 * T + t2) * L + b];
        a_int = std::clamp(a_int, 0.0, pv.a_rest[k]);
      }
      const double num = (double)c[(size_t)k * L + b] * (pv.a_row[k] + pv.a_rest[k]);
      const double den = l_row * pv.a_row[k] + l_int * a_int + l_rest * (pv.a_rest[k] - a_int);
      if (std::isnan(num) || std::isnan(den))
        out[b][k] = std::numeric_limits<float>::quiet_NaN();
      else
        out[b][k] = den > 0.0 ? (float)(num / std::sqrt(den)) : 0.0f;
    }
  }
}


__attribute__((target("avx512f"))) void profile_avx512(THD_rdm_lanes &lz, const THD_rdm_profile &pr) {
  profile_body(lz, pr);
}
__attribute__((target("avx2"))) void profile_avx2(THD_rdm_lanes &lz, const THD_rdm_profile &pr) {
  profile_body(lz, pr);
}
void profile_plain(THD_rdm_lanes &lz, const THD_rdm_profile &pr) { profile_body(lz, pr); }
__attribute__((target("avx512f"))) void stats_avx512(const THD_rdm_pivot &pv, THD_rdm_lanes &lz,
                                                     float *const *out) {
  stats_body(pv, lz, out);
}
__attribute__((target("avx2"))) void stats_avx2(const THD_rdm_pivot &pv, THD_rdm_lanes &lz, float *const *out) {
  stats_body(pv, lz, out);
}
void stats_plain(const THD_rdm_pivot &pv, THD_rdm_lanes &lz, float *const *out) { stats_body(pv, lz, out); }

// 2: AVX-512, 1: AVX2, 0: neither; cap_level lowers it (THD_rdm_lanes_level).
std::atomic<int> cap_level{2};
int cpu_level() {
  static const int level = __builtin_cpu_supports("avx512f") ? 2 : __builtin_cpu_supports("avx2") ? 1 : 0;
  return level;
}
int vector_level() { return std::min(cpu_level(), cap_level.load(std::memory_order_relaxed)); }

}  // namespace

bool THD_rdm_lanes_prepare(THD_rdm_lanes &lz, int n, int ncol) {
  if (n < 3 || ncol < 1) return false;
  const size_t N = (size_t)n, P = N * (N - 1) / 2, T = (size_t)ncol;
  try {
    lz.y.assign(P * L, 0.0f), lz.sums.assign(N * L, 0.0f);
    lz.lead.assign(N * L, 0.0f), lz.chol.assign(N * (N + 1) / 2 * L, 0.0), lz.inv_diag.assign(N * L, 0.0);
    lz.res.assign(P * L, 0.0f), lz.coef.assign(T * L, 0.0f);
    lz.dense.assign(N * N * L, 0.0f), lz.step.assign(N * L, 0.0f), lz.u.assign(N * L, 0.0f);
    lz.eres.assign(P * L, 0.0f), lz.ecoef.assign(T * L, 0.0f);
    lz.work.assign(std::max((T + 1) * N + T * T, 3 * N) * L, 0.0);  // the solves', or the Gram matrix's rows
  } catch (const std::bad_alloc &) {
    return false;
  }
  lz.n = n, lz.npair = (int)P, lz.ncol = ncol;
  lz.profiled = false, lz.shares = nullptr;
  std::fill(lz.have, lz.have + L, 0);
  return true;
}

void THD_rdm_lanes_load(THD_rdm_lanes &lz, const float *const *y, const float *const *sums) {
  const int n = lz.n, P = lz.npair;
  for (int b = 0; b < L; b++) {
    const float *yb = y[b], *sb = sums[b];
    for (int p = 0; p < P; p++) lz.y[(size_t)p * L + b] = yb[p];
    for (int i = 0; i < n; i++) lz.sums[(size_t)i * L + b] = sb[i];
  }
  lz.profiled = false, lz.shares = nullptr;
  std::fill(lz.have, lz.have + L, 0);
}

void THD_rdm_profile_of_lanes(THD_rdm_lanes &lz, const THD_rdm_profile *pr) {
  lz.profiled = false, lz.shares = nullptr;
  std::fill(lz.have, lz.have + L, 0);
  if (pr == nullptr || pr->n != lz.n || lz.n < 3 || pr->all.n != lz.n || pr->all.ncol > lz.ncol) return;
  switch (vector_level()) {
    case 2: profile_avx512(lz, *pr); break;
    case 1: profile_avx2(lz, *pr); break;
    default: profile_plain(lz, *pr);
  }
  lz.profiled = true, lz.shares = pr->shares;
}

void THD_rdm_pivot_stats_temporal_lanes(const THD_rdm_pivot &pv, THD_rdm_lanes &lz, float *const *out) {
  if (pv.n != lz.n || pv.ncol > lz.ncol) {
    for (int b = 0; b < L; b++) std::fill(out[b], out[b] + pv.ntest, 0.0f);
    return;
  }
  switch (vector_level()) {
    case 2: stats_avx512(pv, lz, out); break;
    case 1: stats_avx2(pv, lz, out); break;
    default: stats_plain(pv, lz, out);
  }
}

int THD_rdm_lanes_level(int cap) {
  cap_level.store(std::clamp(cap, 0, 2), std::memory_order_relaxed);
  return vector_level();
}
