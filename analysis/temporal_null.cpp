// The per-location temporal-null worker: observed statistics, one null
// RDM per draw, and the share of draws that reach each observed effect.
#include "analysis/temporal_null.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "analysis/joint_pivot.h"
#include "analysis/joint_regression.h"
#include "analysis/lagged.h"
#include "analysis/mrfft.h"
#include "analysis/null_ties.h"
#include "analysis/perm_results.h"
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
void phase_draw(const THD_phase_set *ps, int k, int n, int T, int neural_metric,
                const THD_temporal_buffers *buf) {
  const int B = ps->nbin;
  THD_rdm *nr = buf->null_rdm;
  bool ok = true;
  for (int s = 0; s < n && ok; s++) {
    float *X = buf->cseries;
    std::memcpy(X, buf->spectra + (size_t)2 * s * T, sizeof(float) * 2 * (size_t)T);
    for (int b = 1; b <= B; b++) {
      float c = 1.0f, sn = 0.0f;
      THD_phase_set_angle(ps, k, s, b, &c, &sn);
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
  const int n = shift_set != nullptr ? shift_set->nunit : phase_set != nullptr ? phase_set->nunit : 0;
  const int T = shift_set != nullptr ? shift_set->ntime : phase_set != nullptr ? phase_set->ntime : 0;
  const int P = n * (n - 1) / 2;
  auto fail = [&]() {
    failure_outputs(M, K, D, stat, second, p, z, model_null, cdiff, cp, cz, contrast_null);
    if (out->pivot != nullptr) std::fill(out->pivot, out->pivot + M, 0.0f);
  };
  if (D < 1 || n < 2 || neural == nullptr || neural->n != n || work == nullptr || buf == nullptr ||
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
  const bool regress = joint || Q > 0;
  const int nslot = regress ? (joint ? 1 : M) : 0;

  std::vector<int> count, ccount;
  std::vector<float> vecs, nv, yv, plain, coef, pobs;
  std::vector<const float *> addr;
  // The designs of the refits, prepared for the pivotal statistic of each tested model.
  std::vector<THD_rdm_pivot> slot;
  std::vector<char> filled;
  try {
    count.assign(M, 0);
    if (K > 0) ccount.assign(K, 0);
    vecs.assign((size_t)(M + Q) * P, 0.0f);
    addr.assign(M + Q, nullptr);
    nv.assign(P, 0.0f), yv.assign(P, 0.0f);
    plain.assign(M > 0 ? M : 1, 0.0f);
    coef.assign(M + Q > 0 ? M + Q : 1, 0.0f);
    pobs.assign(M > 0 ? M : 1, 0.0f);
    if (nslot > 0) slot.resize(nslot), filled.assign(nslot, 0);
  } catch (const std::bad_alloc &) {
    fail();
    return;
  }
  auto release = [&]() { slot.clear(); };
  // The pivotal statistics of the vector v (copied first) by slot j into out.
  auto pivots = [&](int j, const float *v, float *out, int count_out) {
    if (!filled[j]) {
      std::fill(out, out + count_out, 0.0f);
      return;
    }
    std::memcpy(yv.data(), v, sizeof(float) * (size_t)P);
    THD_rdm_pivot_stats_raw(slot[j], metric, yv.data(), out);
  };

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

  // Observed statistics.
  if (joint) {
    if (THD_rdm_joint_permtest(neural, M, models, Q, nuis, metric, nullptr, work, stat, second, nullptr, nullptr) != 0) {
      fail();
      return;
    }
    filled[0] = THD_rdm_pivot_from_columns(slot[0], n, M + Q, mv, metric, M);
  } else if (Q > 0) {
    std::vector<const float *> cols(Q + 1);
    for (int m = 0; m < M; m++) {
      if (THD_rdm_joint_permtest(neural, 1, models + m, Q, nuis, metric, nullptr, work, stat + m, second + m, nullptr,
                                 nullptr) != 0) {
        release();
        fail();
        return;
      }
      cols[0] = mv[m];
      for (int q = 0; q < Q; q++) cols[q + 1] = mv[M + q];
      filled[m] = THD_rdm_pivot_from_columns(slot[m], n, Q + 1, cols.data(), metric, 1);
    }
  } else {
    THD_rdm_to_vector(neural, nv.data());
    for (int m = 0; m < M; m++) stat[m] = second[m] = THD_rdm_compare(P, nv.data(), mv[m], metric, s1, s2);
  }
  // Fits are judged by the pivotal statistic: the weight's draws missed what the nuisances explained, under-rejecting.
  if (regress) {
    THD_rdm_to_vector(neural, nv.data());
    for (int j = 0; j < nslot; j++) {
      if (filled[j])
        pivots(j, nv.data(), pobs.data() + j, joint ? M : 1);
      else if (joint)
        std::copy(stat, stat + M, pobs.begin());
      else
        pobs[j] = stat[j];  // an empty slot: every null is 0
    }
  }
  // Contrasts are differences of plain comparisons whatever the fit, each
  // model's in the neural sense (a model of the other sense negated).
  const unsigned char *neg = in->negate;
  auto csign = [&](int m) { return neg != nullptr && neg[m] ? -1.0f : 1.0f; };
  auto contrast = [&](int c) { return csign(ca[c]) * plain[ca[c]] - csign(cb[c]) * plain[cb[c]]; };
  if (K > 0) {
    THD_rdm_to_vector(neural, nv.data());
    for (int m = 0; m < M; m++) plain[m] = THD_rdm_compare(P, nv.data(), mv[m], metric, s1, s2);
    for (int c = 0; c < K; c++) cdiff[c] = contrast(c);
  }

  THD_rdm *nr = buf->null_rdm;
  nr->is_dist = neural_metric == RDM_NEURAL_EUCLID ? 1 : 0;
  auto tally = [&](float v, float obs, int &cnt, float *row, int k) {
    if (row != nullptr) row[k] = v;
    if (v >= THD_null_reach_floor(std::fabs(obs))) cnt++;  // ties count; false for NaN
  };
  for (int k = 0; k < D; k++) {
    if (k == 0) {
      THD_rdm_to_vector(neural, nv.data());
    } else {
      if (shift_set != nullptr) {
        if (THD_rdm_from_lagged_pairs(nr, T, buf->lag_table, shift_set->shift + (size_t)k * n) != 0)
          std::memset(nr->mat, 0, sizeof(float) * (size_t)n * (size_t)n);
      } else {
        phase_draw(phase_set, k, n, T, neural_metric, buf);
      }
      THD_rdm_to_vector(nr, nv.data());
    }
    if (joint) {
      pivots(0, nv.data(), coef.data(), M);
      for (int m = 0; m < M; m++)
        tally(std::fabs(coef[m]), pobs[m], count[m], model_null ? model_null + (size_t)m * D : nullptr, k);
    } else if (Q > 0) {
      for (int m = 0; m < M; m++) {
        pivots(m, nv.data(), coef.data(), 1);
        tally(std::fabs(coef[0]), pobs[m], count[m], model_null ? model_null + (size_t)m * D : nullptr, k);
      }
    }
    if (K > 0 || !regress) {
      for (int m = 0; m < M; m++) plain[m] = THD_rdm_compare(P, nv.data(), mv[m], metric, s1, s2);
      if (!regress)
        for (int m = 0; m < M; m++)
          tally(std::fabs(plain[m]), stat[m], count[m], model_null ? model_null + (size_t)m * D : nullptr, k);
      for (int c = 0; c < K; c++)
        tally(std::fabs(contrast(c)), cdiff[c], ccount[c], contrast_null ? contrast_null + (size_t)c * D : nullptr, k);
    }
  }

  for (int m = 0; m < M; m++) finish(stat[m], count[m], D, p[m], z[m]);
  if (out->pivot != nullptr)
    for (int m = 0; m < M; m++) out->pivot[m] = regress ? std::copysign(std::fabs(pobs[m]), stat[m]) : stat[m];
  for (int c = 0; c < K; c++) finish(cdiff[c], ccount[c], D, cp[c], cz[c]);
  release();
}
