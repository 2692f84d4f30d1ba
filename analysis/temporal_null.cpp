// The per-location temporal-null worker: observed statistics, one null
// RDM per draw, and the share of draws that reach each observed effect.
#include "analysis/temporal_null.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "analysis/joint_pivot.h"
#include "analysis/joint_regression.h"
#include "analysis/lagged.h"
#include "analysis/mrfft.h"
#include "analysis/null_ties.h"
#include "analysis/perm_results.h"
#include "analysis/rdm.h"
#include "analysis/rdm_compare.h"
#include "analysis/rdm_vector.h"

size_t THD_temporal_buffers_size(int n, int T, int shift) {
  if (n < 1 || T < 1) return 0;
  const size_t N = (size_t)n, L = (size_t)T, P = N * (N - 1) / 2;
  return shift ? P * L + N * L + N : 2 * N * L + 2 * L + N * L + 2 * L;
}

void THD_temporal_buffers_layout(THD_temporal_buffers *buf, float *store, int n, int T, int shift) {
  if (buf == nullptr) return;
  THD_rdm *keep = buf->null_rdm;
  *buf = THD_temporal_buffers{};
  buf->null_rdm = keep;
  if (store == nullptr || n < 1 || T < 1) return;
  const size_t N = (size_t)n, L = (size_t)T, P = N * (N - 1) / 2;
  float *q = store;
  auto take = [&](size_t k) {
    float *r = q;
    q += k;
    return r;
  };
  if (shift) {
    buf->lag_table = take(P * L);
    buf->lag_work = take(N * L);
    buf->lag_ss = take(N);
  } else {
    buf->spectra = take(2 * N * L);
    buf->cseries = take(2 * L);
    buf->rseries = take(N * L);
    buf->mwork1 = take(L);
    buf->mwork2 = take(L);
  }
}

void THD_shift_set_lags_needed(const THD_shift_set *set, unsigned char *needed) {
  if (set == nullptr || needed == nullptr || set->nunit < 2 || set->ntime < 1) return;
  const int n = set->nunit, T = set->ntime;
  std::memset(needed, 0, (size_t)n * (n - 1) / 2 * (size_t)T);
  for (int d = 0; d < set->ndraw; d++) {
    const int *sh = set->shift + (size_t)d * n;
    int pr = 0;
    for (int i = 0; i < n; i++)
      for (int j = i + 1; j < n; j++, pr++) {
        int lag = (sh[j] - sh[i]) % T;
        if (lag < 0) lag += T;
        needed[(size_t)pr * T + lag] = 1;
      }
  }
}

// A least-significant-digit radix sort of the values' ordered bit patterns,
// each beside its position in one 64-bit word.  Any ascending order gives
// the same runs of equal values, so THD_rdm_rank's ranks.
void THD_temporal_rank(int P, float *v, uint64_t *scratch) {
  if (P <= 0 || v == nullptr || scratch == nullptr) return;
  uint64_t *a = scratch, *b = scratch + P;
  uint32_t count[4][256] = {};
  for (int i = 0; i < P; i++) {
    uint32_t u;
    std::memcpy(&u, v + i, sizeof u);
    if ((u & 0x7f800000u) == 0x7f800000u) {  // infinite or NaN
      std::fill(v, v + P, std::numeric_limits<float>::quiet_NaN());
      return;
    }
    u = (u & 0x80000000u) ? ~u : (u | 0x80000000u);  // unsigned order of the floats (-0 before +0)
    a[i] = (uint64_t)u << 32 | (uint32_t)i;
    for (int d = 0; d < 4; d++) count[d][(u >> (8 * d)) & 255u]++;
  }
  uint64_t *src = a, *dst = b;
  for (int d = 0; d < 4; d++) {
    const int shift = 32 + 8 * d;
    uint32_t *c = count[d];
    if (c[(src[0] >> shift) & 255u] == (uint32_t)P) continue;  // one digit throughout: the order stands
    uint32_t sum = 0;
    for (int q = 0; q < 256; q++) {
      const uint32_t k = c[q];
      c[q] = sum;
      sum += k;
    }
    for (int i = 0; i < P; i++) dst[c[(src[i] >> shift) & 255u]++] = src[i];
    std::swap(src, dst);
  }
  auto value = [&](int q) {
    uint32_t u = (uint32_t)(src[q] >> 32);
    u = (u & 0x80000000u) ? (u & 0x7fffffffu) : ~u;
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
  };
  for (int g = 0; g < P;) {
    const float x = value(g);
    int k = g + 1;
    while (k < P && value(k) == x) k++;
    const float r = (float)(g + 1 + k) / 2.0f;
    for (int q = g; q < k; q++) v[(uint32_t)src[q]] = r;
    g = k;
  }
}

namespace {

// The neutral result of a location whose temporal null could not be made.
void failure_outputs(int M, int K, int D, float *stat, float *second, float *p, float *z,
                     float *model_null, float *cdiff, float *cp, float *cz, float *contrast_null) {
  for (int m = 0; m < M; m++) {
    stat[m] = 0.0f, second[m] = 0.0f, p[m] = 1.0f, z[m] = 0.0f;
    if (model_null != nullptr) std::fill(model_null + (size_t)m * D, model_null + (size_t)(m + 1) * D, 0.0f);
  }
  for (int c = 0; c < K; c++) {
    cdiff[c] = 0.0f, cp[c] = 1.0f, cz[c] = 0.0f;
    if (contrast_null != nullptr)
      std::fill(contrast_null + (size_t)c * D, contrast_null + (size_t)(c + 1) * D, 0.0f);
  }
}

// p and z of one test from its exceedance count; a statistic that is not
// finite is never extreme.
void finish(float s, int count, int D, float &p, float &z) {
  if (!std::isfinite(s)) {
    p = 1.0f, z = 0.0f;
    return;
  }
  p = (float)count / (float)D;
  z = THD_p2z_signed(p, s);
}

// Randomises the phases of draw k into buf->rseries and rebuilds the null
// RDM from it; a failed inverse transform or neural metric leaves the
// null matrix all zeros.
void phase_draw(const THD_phase_set *ps, const int *units, int k, int n, int T, int neural_metric,
                const THD_temporal_buffers *buf) {
  const int B = ps->nbin;
  THD_rdm *nr = buf->null_rdm;
  bool ok = true;
  for (int s = 0; s < n && ok; s++) {
    float *X = buf->cseries;
    std::memcpy(X, buf->spectra + (size_t)2 * s * T, sizeof(float) * 2 * (size_t)T);
    for (int b = 1; b <= B; b++) {
      float c = 1.0f, sn = 0.0f;
      THD_phase_set_angle(ps, k, units != nullptr ? units[s] : s, b, &c, &sn);
      const float re = X[2 * b], im = X[2 * b + 1];
      const float nre = re * c - im * sn, nim = re * sn + im * c;
      X[2 * b] = nre, X[2 * b + 1] = nim;
      X[2 * (T - b)] = nre, X[2 * (T - b) + 1] = -nim;
    }
    if (fftnf_OMP(T, nullptr, X, X + 1, 2, 0.0f) != 0) {
      ok = false;
      break;
    }
    float *row = buf->rseries + (size_t)s * T;
    for (int t = 0; t < T; t++) row[t] = X[2 * t] / (float)T;
  }
  if (ok && THD_rdm_fill_patterns(nr, T, buf->rseries, neural_metric, buf->mwork1, buf->mwork2) != 0) ok = false;
  if (!ok) std::memset(nr->mat, 0, sizeof(float) * (size_t)nr->n * (size_t)nr->n);
}

// The triangle of a time-shift draw straight from the lag table: pair (i, j)
// takes its value at the relative lag (shift[j] - shift[i]) mod T, as
// THD_rdm_from_lagged_pairs files it into the matrix (all zeros where that
// fails).  Shifts within [0, T) need no division.
void shifted_vector(int n, int T, const float *table, const int *shift, float *out) {
  const size_t P = (size_t)n * (n - 1) / 2;
  if (table == nullptr || shift == nullptr || T < 2 || n < 2) {
    std::fill(out, out + P, 0.0f);
    return;
  }
  bool within = true;
  for (int i = 0; i < n; i++) within = within && shift[i] >= 0 && shift[i] < T;
  size_t pair = 0;
  for (int i = 0; i < n; i++) {
    const int si = shift[i];
    for (int j = i + 1; j < n; j++, pair++) {
      int lag;
      if (within) {
        lag = shift[j] - si;
        if (lag < 0) lag += T;
      } else {
        lag = (int)(((long long)shift[j] - si) % T);
        if (lag < 0) lag += T;
      }
      out[pair] = table[pair * T + lag];
    }
  }
}

// The design of a contrast: the difference of the two models' columns
// (ranked under rank mode 1, standardised, each with its sign) beside their
// sum, which is orthogonal to it, so that the difference's product with a
// standardised vector is the difference of the two comparisons.  false when
// the two columns are alike (nothing to test) or memory runs out.
bool contrast_design(THD_rdm_pivot &pv, int n, const float *xa, const float *xb, float sa, float sb, int rank_mode) {
  const int P = n * (n - 1) / 2;
  std::vector<float> va, vb, X, pinv;
  try {
    va.assign(xa, xa + P), vb.assign(xb, xb + P), X.resize((size_t)2 * P), pinv.resize((size_t)2 * P);
  } catch (const std::bad_alloc &) {
    return false;
  }
  if (rank_mode == 1) THD_rdm_rank(P, va.data(), va.data()), THD_rdm_rank(P, vb.data(), vb.data());
  const bool both = THD_vec_standardize(P, va.data()) && THD_vec_standardize(P, vb.data());
  double dd = 0.0, ss = 0.0;
  for (int q = 0; q < P; q++) {
    const float d = sa * va[q] - sb * vb[q], s = sa * va[q] + sb * vb[q];
    X[(size_t)2 * q] = d, X[(size_t)2 * q + 1] = s;
    dd += (double)d * d, ss += (double)s * s;
  }
  if (!(dd > 1e-6 * P)) return false;
  // With a column of no spread the sum is the difference's mirror: the difference alone.
  const int ncol = both && ss > 1e-6 * P ? 2 : 1;
  if (ncol == 1)
    for (int q = 0; q < P; q++) X[q] = X[(size_t)2 * q];
  for (int q = 0; q < P; q++) {
    pinv[q] = (float)(X[(size_t)ncol * q] / dd);
    if (ncol == 2) pinv[(size_t)P + q] = (float)(X[(size_t)2 * q + 1] / ss);
  }
  return THD_rdm_pivot_prepare(pv, n, ncol, X.data(), pinv.data(), 1);
}

}  // namespace

void rsa_temporal_null_location(const THD_temporal_input *in, THD_rdm_work *work, const THD_temporal_buffers *buf,
                                const THD_temporal_output *out) {
  if (in == nullptr || out == nullptr) return;
  const THD_rdm *neural = in->neural;
  const int M = in->M, Q = in->Q, K = in->K, joint = in->joint;
  THD_rdm *const *models = in->models;
  THD_rdm *const *nuis = in->nuis;
  const int *ca = in->contrast_a, *cb = in->contrast_b;
  const float *series = in->series;
  const int neural_metric = in->neural_metric, metric = in->metric;
  const THD_shift_set *shift_set = in->shift_set;
  const THD_phase_set *phase_set = in->phase_set;
  const unsigned char *lag_needed = in->lag_needed;
  float *stat = out->stat, *second = out->second, *p = out->p, *z = out->z, *model_null = out->model_null;
  float *cdiff = out->cdiff, *cp = out->cp, *cz = out->cz, *contrast_null = out->contrast_null;
  const int D = shift_set != nullptr ? shift_set->ndraw : phase_set != nullptr ? phase_set->ndraw : 0;
  const int n = shift_set != nullptr ? shift_set->nunit
                : phase_set != nullptr ? (in->units != nullptr && neural != nullptr ? neural->n : phase_set->nunit)
                                       : 0;
  const int T = shift_set != nullptr ? shift_set->ntime : phase_set != nullptr ? phase_set->ntime : 0;
  const int P = n * (n - 1) / 2;
  auto fail = [&]() {
    failure_outputs(M, K, D, stat, second, p, z, model_null, cdiff, cp, cz, contrast_null);
    if (out->pivot != nullptr) std::fill(out->pivot, out->pivot + M, 0.0f);
    if (out->cpivot != nullptr) std::fill(out->cpivot, out->cpivot + K, 0.0f);
  };
  if (D < 1 || n < 3 || neural == nullptr || neural->n != n || work == nullptr || buf == nullptr ||
      buf->null_rdm == nullptr || buf->null_rdm->n != n || M < 0 || Q < 0 || K < 0 || (M > 0 && models == nullptr) ||
      (Q > 0 && nuis == nullptr) || (K > 0 && (ca == nullptr || cb == nullptr))) {
    fail();
    return;
  }
  for (int c = 0; c < K; c++)
    if (ca[c] < 0 || ca[c] >= M || cb[c] < 0 || cb[c] >= M) {
      fail();
      return;
    }
  // Every effect is counted by the temporal form of the pivotal statistic (analysis/joint_pivot.h): a fit's, a
  // plain comparison's as the fit of its model alone, a contrast's as the difference of its models' columns beside
  // their sum.  The draws move each subject on its own and so lose what a shared signal seen unevenly gives the
  // observed matrix (row effects, products of the subjects' loadings): a raw r or difference compared with theirs
  // rejected a true null in up to a quarter of tests, the two-variance statistic family-wise in up to 0.29.
  const int rank_mode = metric == RDM_CMP_PEARSON ? 2 : 1;
  const int nslot = joint ? 1 : M;

  std::vector<int> count, ccount;
  std::vector<float> vecs, nv, plain, pobs, cobs;
  std::vector<const float *> addr;
  std::vector<THD_rdm_pivot> slot, cslot;
  std::vector<char> filled, cfilled;
  THD_rdm_profile profile;  // the subjects' leading profile of each draw, shared by every design
  try {
    count.assign(M, 0), ccount.assign(K, 0);
    vecs.assign((size_t)(M + Q) * P, 0.0f);
    addr.assign(M + Q, nullptr);
    nv.assign(P, 0.0f);
    plain.assign(M > 0 ? M : 1, 0.0f);
    pobs.assign(M > 0 ? M : 1, 0.0f), cobs.assign(K > 0 ? K : 1, 0.0f);
    slot.resize(nslot), filled.assign(nslot, 0);
    cslot.resize(K), cfilled.assign(K, 0);
  } catch (const std::bad_alloc &) {
    fail();
    return;
  }

  // Temporal preparation: the lag table, or every subject's spectrum.
  if (shift_set != nullptr) {
    if (THD_rdm_lagged_pairs(n, T, series, neural_metric, lag_needed, buf->lag_table, buf->lag_work, buf->lag_ss) != 0) {
      fail();
      return;
    }
  } else {
    if (series == nullptr || buf->spectra == nullptr || buf->cseries == nullptr || buf->rseries == nullptr) {
      fail();
      return;
    }
    for (int s = 0; s < n; s++) {
      float *row = buf->spectra + (size_t)2 * s * T;
      for (int t = 0; t < T; t++) row[2 * t] = series[(size_t)s * T + t], row[2 * t + 1] = 0.0f;
      if (fftnf_OMP(T, nullptr, row, row + 1, -2, 0.0f) != 0) {
        fail();
        return;
      }
    }
  }

  // Triangles of the models, then of the nuisances.
  for (int j = 0; j < M + Q; j++) {
    float *v = vecs.data() + (size_t)j * P;
    THD_rdm_to_vector(j < M ? models[j] : nuis[j - M], v);
    addr[j] = v;
  }
  const float *const *mv = addr.data();
  float *s1 = work->pvec[0], *s2 = work->pvec[1];

  // Observed effects and the designs whose statistics count the draws.
  THD_rdm_to_vector(neural, nv.data());
  if (joint) {
    if (THD_rdm_joint_permtest(neural, M, models, Q, nuis, metric, nullptr, work, stat, second, nullptr, nullptr) != 0) {
      fail();
      return;
    }
    filled[0] = THD_rdm_pivot_from_columns(slot[0], n, M + Q, mv, rank_mode, M);
  } else if (Q > 0) {
    std::vector<const float *> cols(Q + 1);
    for (int m = 0; m < M; m++) {
      if (THD_rdm_joint_permtest(neural, 1, models + m, Q, nuis, metric, nullptr, work, stat + m, second + m, nullptr,
                                 nullptr) != 0) {
        fail();
        return;
      }
      cols[0] = mv[m];
      for (int q = 0; q < Q; q++) cols[q + 1] = mv[M + q];
      filled[m] = THD_rdm_pivot_from_columns(slot[m], n, Q + 1, cols.data(), rank_mode, 1);
    }
  } else {
    for (int m = 0; m < M; m++) {
      stat[m] = second[m] = THD_rdm_compare(P, nv.data(), mv[m], metric, s1, s2);
      filled[m] = THD_rdm_pivot_from_columns(slot[m], n, 1, mv + m, rank_mode, 1);
    }
  }
  // A joint fit's design is every column already: the profile shares it and its residual.
  const bool profiled = M + Q > 0 && (joint && filled[0] ? THD_rdm_profile_prepare_design(profile, slot[0])
                                                         : THD_rdm_profile_prepare(profile, n, M + Q, mv, rank_mode));
  // Contrasts are differences of plain comparisons whatever the fit, each
  // model's in the neural sense (a model of the other sense negated).
  const unsigned char *neg = in->negate;
  auto csign = [&](int m) { return neg != nullptr && neg[m] ? -1.0f : 1.0f; };
  if (K > 0) {
    for (int m = 0; m < M; m++) plain[m] = THD_rdm_compare(P, nv.data(), mv[m], metric, s1, s2);
    for (int c = 0; c < K; c++) {
      cdiff[c] = csign(ca[c]) * plain[ca[c]] - csign(cb[c]) * plain[cb[c]];
      cfilled[c] = contrast_design(cslot[c], n, mv[ca[c]], mv[cb[c]], csign(ca[c]), csign(cb[c]), rank_mode);
    }
  }

  // The draws' statistics eight at a time, side by side in vector lanes (analysis/joint_pivot.h), with the
  // bits each would get alone.  Every draw's vector is ranked and standardised once for every design; the
  // first batch's lane 0 is draw 0, the observed data.
  constexpr int LN = THD_RDM_LANES;
  int widest = profiled ? profile.all.ncol : 1;
  for (int j = 0; j < nslot; j++)
    if (filled[j]) widest = std::max(widest, slot[j].ncol);
  for (int c = 0; c < K; c++)
    if (cfilled[c]) widest = std::max(widest, cslot[c].ncol);
  const int mw = M > 0 ? M : 1, kw = K > 0 ? K : 1;
  THD_rdm_lanes lanes;
  std::vector<float> ylane, slane, mlane, clane;
  std::vector<uint64_t> order;  // the ranking's scratch
  try {
    order.assign((size_t)2 * P, 0);
    ylane.assign((size_t)LN * P, 0.0f), slane.assign((size_t)LN * n, 0.0f);
    mlane.assign((size_t)LN * mw, 0.0f), clane.assign((size_t)LN * kw, 0.0f);
  } catch (const std::bad_alloc &) {
    fail();
    return;
  }
  if (!THD_rdm_lanes_prepare(lanes, n, widest)) {
    fail();
    return;
  }
  THD_rdm *nr = buf->null_rdm;
  nr->is_dist = neural_metric == RDM_NEURAL_EUCLID ? 1 : 0;
  auto batch_stats = [&](int k0, int nl) {
    bool live[LN] = {};
    int first = -1;
    for (int b = 0; b < nl; b++) {
      const int k = k0 + b;
      float *y = ylane.data() + (size_t)b * P;
      if (k == 0) {
        std::memcpy(y, nv.data(), sizeof(float) * (size_t)P);
      } else {
        if (shift_set != nullptr) {
          shifted_vector(n, T, buf->lag_table, shift_set->shift + (size_t)k * n, y);
        } else {
          phase_draw(phase_set, in->units, k, n, T, neural_metric, buf);
          THD_rdm_to_vector(nr, y);
        }
      }
      if (rank_mode == 1) THD_temporal_rank(P, y, order.data());
      live[b] = THD_vec_standardize(P, y);  // no spread: nothing to count, every statistic 0
      if (live[b]) {
        THD_pair_item_sums(n, y, slane.data() + (size_t)b * n);
        if (first < 0) first = b;
      }
    }
    std::fill(mlane.begin(), mlane.end(), 0.0f), std::fill(clane.begin(), clane.end(), 0.0f);
    if (first < 0) return;
    // Lanes without a draw to count take the first live one's vector.
    const float *yp[LN], *sp[LN];
    float *mo[LN], *co[LN];
    for (int b = 0; b < LN; b++) {
      const int from = b < nl && live[b] ? b : first;
      yp[b] = ylane.data() + (size_t)from * P, sp[b] = slane.data() + (size_t)from * n;
    }
    THD_rdm_lanes_load(lanes, yp, sp);
    THD_rdm_profile_of_lanes(lanes, profiled ? &profile : nullptr);
    for (int j = 0; j < nslot; j++) {
      for (int b = 0; b < LN; b++) mo[b] = mlane.data() + (size_t)b * mw + (joint ? 0 : j);
      if (filled[j]) THD_rdm_pivot_stats_temporal_lanes(slot[j], lanes, mo);  // else: an empty design, every statistic 0
    }
    for (int c = 0; c < K; c++) {
      for (int b = 0; b < LN; b++) co[b] = clane.data() + (size_t)b * kw + c;
      if (cfilled[c]) THD_rdm_pivot_stats_temporal_lanes(cslot[c], lanes, co);  // else: two columns alike
    }
    for (int b = 0; b < nl; b++)
      if (!live[b]) {
        std::fill(mlane.begin() + (size_t)b * mw, mlane.begin() + (size_t)(b + 1) * mw, 0.0f);
        std::fill(clane.begin() + (size_t)b * kw, clane.begin() + (size_t)(b + 1) * kw, 0.0f);
      }
  };

  auto tally = [&](float v, float obs, int &cnt, float *row, int k) {
    if (row != nullptr) row[k] = v;
    if (v >= THD_null_reach_floor(std::fabs(obs))) cnt++;  // ties count; false for NaN
  };
  for (int k0 = 0; k0 < D; k0 += LN) {
    const int nl = std::min(LN, D - k0);
    batch_stats(k0, nl);
    if (k0 == 0) {  // draw 0 is the observed data
      std::copy(mlane.begin(), mlane.begin() + M, pobs.begin());
      std::copy(clane.begin(), clane.begin() + K, cobs.begin());
    }
    for (int b = 0; b < nl; b++) {
      const int k = k0 + b;
      const float *ms = mlane.data() + (size_t)b * mw, *cs = clane.data() + (size_t)b * kw;
      for (int m = 0; m < M; m++)
        tally(std::fabs(ms[m]), pobs[m], count[m], model_null ? model_null + (size_t)m * D : nullptr, k);
      for (int c = 0; c < K; c++)
        tally(std::fabs(cs[c]), cobs[c], ccount[c], contrast_null ? contrast_null + (size_t)c * D : nullptr, k);
    }
  }

  for (int m = 0; m < M; m++) finish(stat[m], count[m], D, p[m], z[m]);
  if (out->pivot != nullptr)
    for (int m = 0; m < M; m++) out->pivot[m] = std::copysign(std::fabs(pobs[m]), stat[m]);
  for (int c = 0; c < K; c++) finish(cdiff[c], ccount[c], D, cp[c], cz[c]);
  if (out->cpivot != nullptr)
    for (int c = 0; c < K; c++) out->cpivot[c] = std::copysign(std::fabs(cobs[c]), cdiff[c]);
}
