// The per-location temporal-null worker of IS-RSA and the run-level set-up
// that feeds it.  Under the time-shift null every (pair, relative lag)
// similarity a draw needs is computed once per location, so a draw is a
// lookup of P values; under the phase null each subject's spectrum is taken
// once per location and every draw costs one inverse transform per subject.
#include "programs/Quorrel/temporal_nulls.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "analysis/joint_regression.h"
#include "analysis/lagged.h"
#include "analysis/mrfft.h"
#include "analysis/perm_results.h"
#include "analysis/rdm_compare.h"
#include "analysis/rdm_vector.h"
#include "runtime/messages.h"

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
                const rsa_temporal_buffers *buf) {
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

void rsa_temporal_null_location(const THD_rdm *neural, int M, THD_rdm *const *models, int Q,
                                THD_rdm *const *nuis, int joint, int K, const rsa_contrast *contrasts,
                                const float *series, int neural_metric, int metric,
                                const THD_shift_set *shift_set, const THD_phase_set *phase_set,
                                const unsigned char *lag_needed, THD_rdm_work *work,
                                const rsa_temporal_buffers *buf, float *stat, float *second, float *p,
                                float *z, float *model_null, float *cdiff, float *cp, float *cz,
                                float *contrast_null) {
  const int D = shift_set != nullptr ? shift_set->ndraw : phase_set != nullptr ? phase_set->ndraw : 0;
  const int n = shift_set != nullptr ? shift_set->nunit : phase_set != nullptr ? phase_set->nunit : 0;
  const int T = shift_set != nullptr ? shift_set->ntime : phase_set != nullptr ? phase_set->ntime : 0;
  const int P = n * (n - 1) / 2;
  auto fail = [&]() { failure_outputs(M, K, D, stat, second, p, z, model_null, cdiff, cp, cz, contrast_null); };
  if (D < 1 || n < 2 || neural == nullptr || neural->n != n || work == nullptr || buf == nullptr ||
      buf->null_rdm == nullptr || (M > 0 && models == nullptr) || (Q > 0 && nuis == nullptr)) {
    fail();
    return;
  }
  const bool regress = joint || Q > 0;
  const int nslot = regress ? (joint ? 1 : M) : 0;

  std::vector<int> count, ccount;
  std::vector<float> vecs, nv, plain, coef;
  std::vector<const float *> addr;
  std::vector<THD_rdm_design *> slot;
  try {
    count.assign(M, 0);
    if (K > 0) ccount.assign(K, 0);
    vecs.assign((size_t)(M + Q) * P, 0.0f);
    addr.assign(M + Q, nullptr);
    nv.assign(P, 0.0f);
    plain.assign(M > 0 ? M : 1, 0.0f);
    coef.assign(M + Q > 0 ? M + Q : 1, 0.0f);
    if (nslot > 0) slot.assign(nslot, nullptr);
  } catch (const std::bad_alloc &) {
    fail();
    return;
  }
  auto release = [&]() {
    for (THD_rdm_design *d : slot) THD_rdm_design_free(d);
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
    slot[0] = THD_rdm_design_new(P, M + Q, mv, metric, work);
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
      slot[m] = THD_rdm_design_new(P, Q + 1, cols.data(), metric, work);
    }
  } else {
    THD_rdm_to_vector(neural, nv.data());
    for (int m = 0; m < M; m++) stat[m] = second[m] = THD_rdm_compare(P, nv.data(), mv[m], metric, s1, s2);
  }
  // Contrasts are differences of plain comparisons whatever the fit.
  if (K > 0) {
    THD_rdm_to_vector(neural, nv.data());
    for (int m = 0; m < M; m++) plain[m] = THD_rdm_compare(P, nv.data(), mv[m], metric, s1, s2);
    for (int c = 0; c < K; c++) cdiff[c] = plain[contrasts[c].a] - plain[contrasts[c].b];
  }

  THD_rdm *nr = buf->null_rdm;
  nr->is_dist = neural_metric == RDM_NEURAL_EUCLID ? 1 : 0;
  auto tally = [&](float v, float obs, int &cnt, float *row, int k) {
    if (row != nullptr) row[k] = v;
    if (v >= std::fabs(obs)) cnt++;  // false for NaN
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
      std::fill(coef.begin(), coef.end(), 0.0f);
      if (slot[0] != nullptr) THD_rdm_design_fit(slot[0], nv.data(), work, coef.data());
      for (int m = 0; m < M; m++)
        tally(std::fabs(coef[m]), stat[m], count[m], model_null ? model_null + (size_t)m * D : nullptr, k);
    } else if (Q > 0) {
      for (int m = 0; m < M; m++) {
        coef[0] = 0.0f;
        if (slot[m] != nullptr) THD_rdm_design_fit(slot[m], nv.data(), work, coef.data());
        tally(std::fabs(coef[0]), stat[m], count[m], model_null ? model_null + (size_t)m * D : nullptr, k);
      }
    }
    if (K > 0 || !regress) {
      for (int m = 0; m < M; m++) plain[m] = THD_rdm_compare(P, nv.data(), mv[m], metric, s1, s2);
      if (!regress)
        for (int m = 0; m < M; m++)
          tally(std::fabs(plain[m]), stat[m], count[m], model_null ? model_null + (size_t)m * D : nullptr, k);
      for (int c = 0; c < K; c++)
        tally(std::fabs(plain[contrasts[c].a] - plain[contrasts[c].b]), cdiff[c], ccount[c],
              contrast_null ? contrast_null + (size_t)c * D : nullptr, k);
    }
  }

  for (int m = 0; m < M; m++) finish(stat[m], count[m], D, p[m], z[m]);
  for (int c = 0; c < K; c++) finish(cdiff[c], ccount[c], D, cp[c], cz[c]);
  release();
}

int rsa_temporal_prepare(const rsa_run &run, rsa_temporal_draws &td) {
  const rsa_opts &o = *run.opts;
  const int n = run.nsubj, T = run.T, N = o.nperm;
  const uint64_t seed = (uint64_t)o.seed;
  if (o.null_kind == RSA_NULL_TIMESHIFT) {
    THD_shift_set *ss = THD_shift_set_build(n, T, N, o.min_shift, seed);
    if (ss == nullptr) ERROR_exit("Quorrel: cannot build the circular time-shift set");
    td.shift_set = ss;
    const int P = n * (n - 1) / 2;
    try {
      td.lag_needed.assign((size_t)P * (size_t)T, 0);
    } catch (const std::bad_alloc &) {
      ERROR_exit("Quorrel: cannot allocate the relative-lag index");
    }
    for (int d = 0; d < ss->ndraw; d++) {
      const int *sh = ss->shift + (size_t)d * n;
      int pr = 0;
      for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++, pr++) {
          int lag = (sh[j] - sh[i]) % T;
          if (lag < 0) lag += T;
          td.lag_needed[(size_t)pr * T + lag] = 1;
        }
    }
    td.ndraw = ss->ndraw;
    if (!o.quiet)
      INFO_message("Quorrel: circular-shift null: %d sets, minimum %d TR%s", N, o.min_shift,
                   o.min_shift == 1 ? "" : "s");
  } else {
    THD_phase_set *ps = THD_phase_set_build(n, T, N, seed);
    if (ps == nullptr) ERROR_exit("Quorrel: cannot build the phase-randomization set");
    td.phase_set = ps;
    td.ndraw = ps->ndraw;
    if (!o.quiet) INFO_message("Quorrel: phase-randomization null: %d sets, %d randomized Fourier bins", N, ps->nbin);
  }
  return td.ndraw;
}

rsa_temporal_scratch::rsa_temporal_scratch(const rsa_run &run, const rsa_temporal_draws &td) {
  if (td.ndraw < 1) return;
  const int n = run.nsubj, T = run.T, P = n * (n - 1) / 2, D = td.ndraw;
  const int M = (int)run.models.size(), K = (int)run.contrasts.size();
  size_t need = 0;
  if (td.shift_set != nullptr)
    need = (size_t)P * T + (size_t)n * T + (size_t)n;
  else
    need = (size_t)2 * n * T + (size_t)2 * T + (size_t)n * T + (size_t)2 * T;
  try {
    store_.assign(need, 0.0f);
    stat.assign(M, 0.0f), second.assign(M, 0.0f), p.assign(M, 1.0f), z.assign(M, 0.0f);
    model_null.assign((size_t)M * D, 0.0f);
    cdiff.assign(K, 0.0f), cp.assign(K, 1.0f), cz.assign(K, 0.0f);
    contrast_null.assign((size_t)K * D, 0.0f);
  } catch (const std::bad_alloc &) {
    ERROR_exit("Quorrel: cannot allocate the temporal-null work space");
  }
  float *q = store_.data();
  auto take = [&](size_t k) {
    float *r = q;
    q += k;
    return r;
  };
  if (td.shift_set != nullptr) {
    buf.lag_table = take((size_t)P * T);
    buf.lag_work = take((size_t)n * T);
    buf.lag_ss = take((size_t)n);
  } else {
    buf.spectra = take((size_t)2 * n * T);
    buf.cseries = take((size_t)2 * T);
    buf.rseries = take((size_t)n * T);
    buf.mwork1 = take((size_t)T);
    buf.mwork2 = take((size_t)T);
  }
  buf.null_rdm = THD_rdm_new(n);
  if (buf.null_rdm == nullptr) ERROR_exit("Quorrel: cannot allocate the temporal-null work space");
}

rsa_temporal_scratch::~rsa_temporal_scratch() { THD_rdm_free(buf.null_rdm); }

void rsa_temporal_location(rsa_run &run, const rsa_temporal_draws &td, int l, const THD_rdm *neural,
                           THD_rdm *const *models, THD_rdm_work *work, rsa_temporal_scratch &scr) {
  const rsa_opts &o = *run.opts;
  // Superiority contrasts have their own paired-bootstrap null (not temporal).
  const bool superiority = o.contrast_hyp == RSA_CONTRAST_SUPERIORITY;
  const int M = (int)run.models.size(), K = superiority ? 0 : (int)run.contrasts.size(), D = td.ndraw;
  const int Q = (int)run.nuisance.size();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  if (neural == nullptr) {  // no test at this location: never extreme
    for (int m = 0; m < M; m++) {
      rsa_family &f = run.families.mfam[m];
      f.effect[l] = f.second[l] = nan, f.p[l] = 1.0f, f.z[l] = 0.0f;
    }
    for (int c = 0; c < K; c++) {
      rsa_family &f = run.families.cfam[c];
      f.effect[l] = nan, f.p[l] = 1.0f, f.z[l] = 0.0f;
    }
    return;
  }
  rsa_temporal_null_location(neural, M, models, Q, Q > 0 ? run.nuisance.data() : nullptr, o.model_joint, K,
                             run.contrasts.data(), run.series[l].data(), o.neural_metric, o.metric, td.shift_set,
                             td.phase_set, td.lag_needed.empty() ? nullptr : td.lag_needed.data(), work, &scr.buf,
                             scr.stat.data(), scr.second.data(), scr.p.data(), scr.z.data(), scr.model_null.data(),
                             scr.cdiff.data(), scr.cp.data(), scr.cz.data(), scr.contrast_null.data());
  for (int m = 0; m < M; m++) {
    rsa_family &f = run.families.mfam[m];
    f.effect[l] = scr.stat[m], f.second[l] = scr.second[m], f.p[l] = scr.p[m], f.z[l] = scr.z[m];
    THD_float_max_into(D, f.maxnull.data(), scr.model_null.data() + (size_t)m * D);
  }
  for (int c = 0; c < K; c++) {
    rsa_family &f = run.families.cfam[c];
    f.effect[l] = scr.cdiff[c], f.p[l] = scr.cp[c], f.z[l] = scr.cz[c];
    THD_float_max_into(D, f.maxnull.data(), scr.contrast_null.data() + (size_t)c * D);
  }
}

void rsa_temporal_release(rsa_temporal_draws &td) {
  THD_shift_set_free(td.shift_set);
  if (td.phase_set != nullptr) fftnf_free();  // the transform's shared work storage
  THD_phase_set_free(td.phase_set);
  td.shift_set = nullptr;
  td.phase_set = nullptr;
  td.lag_needed.clear();
}
