// The run-level set-up of IS-RSA's temporal nulls and the maps one
// location's temporal null (analysis/temporal_null.h) writes.
#include "programs/Quorrel/temporal_nulls.h"

#include <limits>
#include <new>
#include <vector>

#include "analysis/mrfft.h"
#include "analysis/perm_results.h"
#include "programs/Quorrel/feature_steps.h"
#include "runtime/messages.h"

// Turns the run's temporal null into maps. Preparation draws one shift or phase set into the
// shared rsa_temporal_draws, which the later steps only read. A scratch then sizes one worker's
// buffers from that set's draw count, and the location step hands the neural RDM, the models, the
// series and the draws to rsa_temporal_null_location, copies the scratch results into the family
// maps at that location and raises the spatial maxima. The draws must be prepared before any
// scratch is built and may be released only once no location still reads them.
int rsa_temporal_prepare(const rsa_run &run, rsa_temporal_draws &td) {
  const rsa_opts &o = *run.opts;
  const int n = run.nsubj, T = run.T, N = o.nperm;
  const uint64_t seed = (uint64_t)o.seed;
  if (o.null_kind == RSA_NULL_TIMESHIFT) {
    THD_shift_set *ss = THD_shift_set_build(n, T, N, o.min_shift, seed);
    if (ss == nullptr) ERROR_exit("Quorrel: cannot build the circular time-shift set");
    td.shift_set = ss;
    // Unordered subject pairs, for example 20 subjects give 20 * 19 / 2 = 190 rows of the lag
    // index.
    const int P = n * (n - 1) / 2;
    try {
      // One byte per pair and relative lag, so 190 pairs and 300 time points take 57000 bytes.
      // Only the shift null fills this; under the phase null it stays empty, and the location step
      // then passes a null pointer instead.
      td.lag_needed.assign((size_t)P * (size_t)T, 0);
    } catch (const std::bad_alloc &) {
      ERROR_exit("Quorrel: cannot allocate the relative-lag index");
    }
    THD_shift_set_lags_needed(ss, td.lag_needed.data());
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

// Without draws the constructor returns early, leaving buf zero-initialised with a null null_rdm.
// The output vectors start at "no effect, p 1". M and K count the run's models and contrasts, and
// each null array holds D values per model or contrast, one row after another.
rsa_temporal_scratch::rsa_temporal_scratch(const rsa_run &run, const rsa_temporal_draws &td, int n) {
  if (td.ndraw < 1) return;
  const int T = run.T, D = td.ndraw;
  const int M = (int)run.models.size(), K = (int)run.contrasts.size();
  const int shift = td.shift_set != nullptr ? 1 : 0;
  try {
    store_.assign(THD_temporal_buffers_size(n, T, shift), 0.0f);
    stat.assign(M, 0.0f), second.assign(M, 0.0f), p.assign(M, 1.0f), z.assign(M, 0.0f), pivot.assign(M, 0.0f);
    model_null.assign((size_t)M * D, 0.0f);
    cdiff.assign(K, 0.0f), cp.assign(K, 1.0f), cz.assign(K, 0.0f), cpivot.assign(K, 0.0f);
    contrast_null.assign((size_t)K * D, 0.0f);
    for (const rsa_contrast &c : run.contrasts) ca.push_back(c.a), cb.push_back(c.b);
    negate.assign(M, 0);  // a model of the other sense enters the contrasts negated
    // The flags are OR-ed because one model can take part in several contrasts; a plain assignment
    // would let a later contrast clear what an earlier one had set.
    for (const rsa_contrast &c : run.contrasts) negate[c.a] |= c.neg_a != nullptr, negate[c.b] |= c.neg_b != nullptr;
  } catch (const std::bad_alloc &) {
    ERROR_exit("Quorrel: cannot allocate the temporal-null work space");
  }
  // The layout must get the same n, T and shift that sized store_ above, and store_ must not be
  // resized afterwards, since buf works on its memory.
  THD_temporal_buffers_layout(&buf, store_.data(), n, T, shift);
  buf.null_rdm = THD_rdm_new(n);
  if (buf.null_rdm == nullptr) ERROR_exit("Quorrel: cannot allocate the temporal-null work space");
}

rsa_temporal_scratch::~rsa_temporal_scratch() { THD_rdm_free(buf.null_rdm); }

void rsa_temporal_location(rsa_run &run, rsa_loop &lp, int l, rsa_temporal_scratch &scr) {
  const rsa_temporal_draws &td = lp.temporal;
  const THD_rdm *neural = lp.neural;
  THD_rdm *const *models = lp.mrdm.data();
  THD_rdm_work *work = lp.work;
  const rsa_opts &o = *run.opts;
  // Superiority contrasts have their own paired-bootstrap null (not temporal).
  const bool superiority = o.contrast_hyp == RSA_CONTRAST_SUPERIORITY;
  // Under superiority K becomes 0, so the contrast families are neither written here nor passed to
  // the worker, although the scratch was sized for every contrast.
  const int M = (int)run.models.size(), K = superiority ? 0 : (int)run.contrasts.size(), D = td.ndraw;
  const int Q = (int)run.nuisance.size();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // No test at this location (also where a model has no variance: the draws' profile is made from every model):
  // never extreme.
  if (neural == nullptr || !rsa_loop_all_models(lp)) {
    for (int m = 0; m < M; m++) {
      rsa_family &f = run.families.mfam[m];
      f.effect[l] = f.second[l] = nan, f.p[l] = 1.0f, f.z[l] = 0.0f;
      if (!f.pivot.empty()) f.pivot[l] = nan;
    }
    for (int c = 0; c < K; c++) {
      rsa_family &f = run.families.cfam[c];
      f.effect[l] = nan, f.p[l] = 1.0f, f.z[l] = 0.0f;
      if (!f.pivot.empty()) f.pivot[l] = nan;
    }
    // Returning before rsa_loop_max_into keeps this location out of every family's spatial
    // maximum.
    return;
  }
  const THD_temporal_input in = {neural, M, models, Q, Q > 0 ? lp.nuis.data() : nullptr, o.model_joint, K,
                                 scr.ca.data(), scr.cb.data(), lp.series != nullptr ? lp.series : run.series[l].data(),
                                 o.neural_metric, o.metric, td.shift_set, td.phase_set,
                                 td.lag_needed.empty() ? nullptr : td.lag_needed.data(), scr.negate.data(), lp.kept};
  const THD_temporal_output out = {scr.stat.data(), scr.second.data(), scr.p.data(), scr.z.data(),
                                   scr.model_null.data(), scr.cdiff.data(), scr.cp.data(), scr.cz.data(),
                                   scr.contrast_null.data(), scr.pivot.data(), scr.cpivot.data()};
  rsa_temporal_null_location(&in, work, &scr.buf, &out);
  for (int m = 0; m < M; m++) {
    rsa_family &f = run.families.mfam[m];
    f.effect[l] = scr.stat[m], f.second[l] = scr.second[m], f.p[l] = scr.p[m], f.z[l] = scr.z[m];
    if (!f.pivot.empty()) f.pivot[l] = scr.pivot[m];  // the family-wise p compares the pivotal statistic
    // Model m's draws start at m * D: with 1001 draws, model 2 begins at element 2002. The cast
    // makes the product size_t, so many models and draws cannot overflow int.
    rsa_loop_max_into(lp, f, D, scr.model_null.data() + (size_t)m * D);
  }
  for (int c = 0; c < K; c++) {
    rsa_family &f = run.families.cfam[c];
    f.effect[l] = scr.cdiff[c], f.p[l] = scr.cp[c], f.z[l] = scr.cz[c];
    if (!f.pivot.empty()) f.pivot[l] = scr.cpivot[c];
    rsa_loop_max_into(lp, f, D, scr.contrast_null.data() + (size_t)c * D);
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
