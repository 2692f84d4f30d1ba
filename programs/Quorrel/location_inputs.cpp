// The shared inputs of the IS-RSA location loop.
#include "programs/Quorrel/location_inputs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "analysis/mantel.h"
#include "analysis/matfile.h"
#include "analysis/perm_sets.h"
#include "analysis/rdm_compare.h"
#include "analysis/rdm_vector.h"
#include "analysis/runwise.h"
#include "programs/Quorrel/output_set.h"
#include "programs/Quorrel/temporal_nulls.h"
#include "runtime/messages.h"

namespace {

// Starting value of a running maximum: it is the lowest finite float, so a null statistic above it
// takes its place.
const float kLowest = -3.4028235e38f;

}  // namespace

// Split-half reliability of a location's mean series: the comparison of
// the subject RDMs of the two halves (first/last or even/odd points).
float rsa_location_split_half(const rsa_opts &o, int n, int T, const float *x) {
  // Interleaving gives the extra point of an odd series to the first half, while the first/last
  // split gives it to the second: T = 7 splits 4 and 3 interleaved, 3 and 4 otherwise. Either way
  // the shortest series accepted has T = 4, two points per half. The -2 returned for shorter ones
  // lies outside the range of a correlation and equals the fill value of the reliability map.
  const int h = T / 2;
  const bool inter = o.nc_interleave != 0;
  const int n1 = inter ? (T + 1) / 2 : h, n2 = inter ? T / 2 : T - h;
  if (n2 < 2 || (inter ? T + 1 < 4 : T < 4)) return -2.0f;
  std::vector<float> a((size_t)n * n1), b((size_t)n * n2);
  for (int s = 0; s < n; s++) {
    const float *row = x + (size_t)s * T;
    // Both halves stay subject by subject, each with its own row length. Interleaved, a takes
    // points 0, 2, 4, 6 of a seven-point row and b takes 1, 3, 5, so no point enters both halves.
    for (int t = 0; t < n1; t++) a[(size_t)s * n1 + t] = inter ? row[2 * t] : row[t];
    for (int t = 0; t < n2; t++) b[(size_t)s * n2 + t] = inter ? row[2 * t + 1] : row[h + t];
  }
  THD_rdm *ra = THD_rdm_from_patterns(n, n1, a.data(), o.neural_metric);
  THD_rdm *rb = THD_rdm_from_patterns(n, n2, b.data(), o.neural_metric);
  // Stays NaN when either half gives no RDM, which keeps that failure distinct from the -2 of a
  // short series.
  float rel = std::numeric_limits<float>::quiet_NaN();
  if (ra != nullptr && rb != nullptr) {
    const int P = n * (n - 1) / 2;
    std::vector<float> va(P), vb(P), s1(P), s2(P);
    THD_rdm_to_vector(ra, va.data());
    THD_rdm_to_vector(rb, vb.data());
    rel = THD_rdm_compare(P, va.data(), vb.data(), o.metric, s1.data(), s2.data());
  }
  THD_rdm_free(ra);
  THD_rdm_free(rb);
  return rel;
}

// The maps have one entry per location, but maxnull has one per draw, so R = 0 leaves it empty.
// The starting values describe no effect (p 1, z 0); q starts at -1, which no real q-value can
// take.
void rsa_make_family(rsa_family &f, int L, int R) {
  f.effect.assign(L, 0.0f), f.second.assign(L, 0.0f), f.p.assign(L, 1.0f), f.z.assign(L, 0.0f), f.q.assign(L, -1.0f);
  f.pfwe.assign(L, 1.0f), f.zfwe.assign(L, 0.0f);
  f.maxnull.assign(R, kLowest);
}

// Fisher z held within -4 to 4. The cut-offs lie where atanh is almost exactly 4, so the curve
// meets its limits without a visible jump, and r = 1 gives 4 instead of infinity. A NaN or
// infinite r gives 0, so a caller that must tell "no test" from "no correlation" has to look at r
// itself.
float rsa_clipped_fisher(float r) {
  if (!std::isfinite(r)) return 0.0f;
  if (r < -0.99932897f) return -4.0f;
  if (r > 0.99932897f) return 4.0f;
  return (float)atanh(r);
}

// Exchangeability blocks: subjects with equal cells of the -block column
// are relabelled (and resampled) among themselves only.
void rsa_loop_blocks(const rsa_run &run, rsa_loop &lp) {
  const rsa_opts &o = *run.opts;
  if (o.block == nullptr) return;
  const int n = run.nsubj;
  const THD_datatable *dt = o.table;
  const int col = THD_datatable_colindex(dt, o.block);
  if (col < 0) ERROR_exit("Quorrel: -block column '%s' is not in the data table", o.block);
  try {
    lp.block_code.assign(n, 0);
  } catch (const std::bad_alloc &) {
    ERROR_exit("Quorrel: cannot allocate -block labels");
  }
  // Codes are consecutive from 0 in order of first appearance: cells A, B, A, C become 0, 1, 0, 2.
  // Row r of the table is taken as subject r, so the two orders must agree.
  int ncode = 0;
  for (int r = 0; r < n; r++) {
    int code = -1;
    for (int q = 0; q < r && code < 0; q++)
      if (strcmp(dt->cell[r * dt->ncol + col], dt->cell[q * dt->ncol + col]) == 0) code = lp.block_code[q];
    lp.block_code[r] = code >= 0 ? code : ncode++;
  }
  if (!o.quiet) INFO_message("Quorrel: exchangeability/bootstrap strata from '%s' (%d blocks)", o.block, ncode);
}

// The complete group is used when -nperm reaches its size.
void rsa_loop_null(rsa_run &run, rsa_loop &lp) {
  // Needs lp.n and the block codes, so it follows rsa_loop_start and rsa_loop_blocks. At most one
  // kind of null is built, and lp.set stays null for temporal draws.
  const rsa_opts &o = *run.opts;
  if (o.nperm > 0 && o.null_kind != RSA_NULL_LABELS)
    (void)rsa_temporal_prepare(run, lp.temporal);  // shift or phase draws
  if (o.nperm > 0 && o.null_kind == RSA_NULL_LABELS) {
    THD_perm_scheme *scheme = THD_perm_scheme_new(lp.n);
    if (scheme == nullptr) ERROR_exit("Quorrel: cannot build a permutation scheme");
    scheme->kind = PERM_KIND_RELABEL;
    scheme->prefer_exact = 0;
    scheme->nperm = o.nperm;
    scheme->seed = (uint64_t)o.seed;
    if (!lp.block_code.empty() && THD_perm_scheme_set_blocks(scheme, lp.block_code.data()) < 1)
      ERROR_exit("Quorrel: cannot build a permutation scheme");
    lp.set = THD_perm_set_build(scheme);
    THD_perm_scheme_free(scheme);
    if (lp.set == nullptr) ERROR_exit("Quorrel: cannot build the permutation set");
    if (lp.set->nperm != o.nperm && !o.quiet)
      INFO_message("Quorrel: using %d relabelings (from -nperm %d)", lp.set->nperm, o.nperm);
  }
  // R is the row count of the set that was built, not -nperm, because the two can differ. Features
  // prepare after this step and can size their null arrays by it.
  lp.R = lp.set != nullptr ? lp.set->nperm : lp.temporal.ndraw;
  run.nrelabel = lp.R;
}

THD_rdm *rsa_location_neural(rsa_run &run, int l, rsa_neural_scratch &scr) {
  const rsa_opts &o = *run.opts;
  const int n = run.nsubj;
  // The series holds one row per subject, so this is the number of values per subject, whichever
  // kind of feature they are.
  const int nfeat = (int)(run.series[l].size() / (size_t)n);
  THD_rdm *neural = nullptr;
  // Censoring is tested first and so takes precedence over the feature type. It is also the one
  // branch that ends the run on a null matrix; the others hand the null to the caller.
  if (o.zcensor) {
    neural = THD_rdm_pairs_censored(n, nfeat, run.series[l].data(), run.valid[l].data(), o.neural_metric,
                                    &scr.min_kept[l]);
    if (neural == nullptr)
      ERROR_exit("Quorrel: -zcensor retained fewer than 3 jointly\n"
                 "       valid TRs for a subject pair in ROI/searchlight %d",
                 run.loc[l].label);
  } else if (o.featuretype == RSA_FEAT_RDM && run.runwise != nullptr) {  // second order over crossnobis RDMs
    neural = rsa_second_order_rdm(run, l, run.runwise->ncond, o.condition_metric, o.neural_metric, scr.tri2, scr.cond);
  } else if (o.featuretype == RSA_FEAT_RDM) {  // second order: subjects' condition-RDM triangles
    const int p = run.loc[l].nvox;
    // Each subject's row is conditions by voxels, so 200 values over 50 voxels mean 4 conditions.
    // A location without voxels passes 0 instead of dividing by zero.
    neural = rsa_second_order_from_patterns(n, p > 0 ? nfeat / p : 0, p, run.series[l].data(), o.condition_metric,
                                            o.neural_metric, o.center_subject, scr.tri2);
  } else {
    neural = THD_rdm_from_patterns(n, nfeat, run.series[l].data(), o.neural_metric);
  }
  // The neural matrix and the reliability belong to the location whatever
  // becomes of its dataset models.
  if (o.noise_ceiling) run.reliability[l] = rsa_location_split_half(o, n, nfeat, run.series[l].data());
  if (o.save_rdm != nullptr && neural != nullptr) {
    char name[4096];
    snprintf(name, sizeof name, "%s_roi%04d.1D", o.save_rdm, run.loc[l].label);
    rsa_save_matrix(name, neural);
  }
  return neural;
}

THD_rdm *rsa_dataset_model_rdm(const rsa_run &run, int m, int l, std::vector<float> &tri) {
  const rsa_opts &o = *run.opts;
  const int n = run.nsubj;
  const auto &ms = run.models[m].loc_series[l];
  const int p = run.loc[l].nvox, nf = (int)(ms.size() / (size_t)n);
  // Uses the same metrics and centring as the neural matrix, so the two modalities are compared as
  // the same kind of RDM.
  return o.featuretype == RSA_FEAT_RDM ? rsa_second_order_from_patterns(n, p > 0 ? nf / p : 0, p, ms.data(),
                                                                       o.condition_metric, o.neural_metric,
                                                                       o.center_subject, tri)
                                       : THD_rdm_from_patterns(n, nf, ms.data(), o.neural_metric);
}

bool rsa_rdm_varies(const THD_rdm *r) {
  if (r == nullptr || r->n < 2) return false;
  // mat[1] is the pair (0, 1). Only cells above the diagonal are compared, entries 1, 2 and 5 for
  // n = 3, so the diagonal cannot make a flat matrix look varied. The comparison is exact, without
  // a tolerance.
  const float first = r->mat[1];
  for (int i = 0; i < r->n; i++)
    for (int j = i + 1; j < r->n; j++)
      if (r->mat[(size_t)i * r->n + j] != first) return true;
  return false;
}

// Dataset models are rebuilt from their own data at every location.  One
// without variance there (its second modality holds no data in the
// location: every pair alike) correlates with nothing: it is left out
// (null), so every test it enters is NaN at the location, and the location
// is marked for the run's warning.
bool rsa_location_dataset_models(rsa_run &run, rsa_loop &lp, int l, rsa_neural_scratch &scr) {
  // Goes false only when a matrix cannot be built; a flat model leaves it true, so the other
  // models are still tested. The loop goes on after a failure, so each dataset slot is refilled
  // and no pointer from an earlier location remains.
  bool all_models = true;
  for (int m = 0; m < lp.M; m++)
    if (run.models[m].kind == RSA_MODEL_DSET) {
      lp.mrdm[m] = rsa_dataset_model_rdm(run, m, l, scr.tri2);
      if (lp.mrdm[m] == nullptr) {
        all_models = false;
      } else if (!rsa_rdm_varies(lp.mrdm[m])) {
        THD_rdm_free(lp.mrdm[m]);
        lp.mrdm[m] = nullptr;
        if ((size_t)l < run.models[m].flat.size()) run.models[m].flat[l] = 1;  // each location is one worker's
      }
    }
  return all_models;
}

void rsa_free_dataset_models(const rsa_run &run, rsa_loop &lp) {
  // Only dataset models' matrices belong to the location. The other entries of lp.mrdm point to
  // matrices held by the run and are needed again at the next location, so freeing them here would
  // break it.
  for (int m = 0; m < lp.M; m++)
    if (run.models[m].kind == RSA_MODEL_DSET) {
      THD_rdm_free(lp.mrdm[m]);
      lp.mrdm[m] = nullptr;
    }
}

void rsa_loop_start(const rsa_run &run, rsa_loop &lp) {
  const rsa_opts &o = *run.opts;
  // Expects a fresh lp: the model pointers below are appended, so a second call would double the
  // list. They are borrowed from the run, not copied.
  lp.n = run.nsubj, lp.L = (int)run.loc.size(), lp.M = (int)run.models.size();
  lp.K = (int)run.contrasts.size(), lp.Q = (int)run.nuisance.size();
  // Nuisance matrices call for regression even when the models are tested one at a time.
  lp.regress = o.model_joint || lp.Q > 0;
  lp.rank_mode = o.metric == RDM_CMP_SPEARMAN ? 1 : 2;
  for (const auto &m : run.models) lp.mrdm.push_back(m.rdm);
  lp.nuis = run.nuisance;
}

THD_rdm_work *rsa_loop_new_work(const rsa_run &run, const rsa_loop &lp) {
  const rsa_opts &o = *run.opts;
  // Joint fitting needs room for every model and nuisance: 3 models and 2 nuisances give 5.
  // Otherwise one model at a time joins the nuisances, giving 3 for the same run, or 1 without
  // nuisances. Commonality raises the width to at least 3.
  int W = o.model_joint ? lp.M + lp.Q : (lp.Q > 0 ? lp.Q + 1 : 1);
  if (!run.comm.empty() && W < 3) W = 3;
  THD_rdm_work *work = THD_rdm_work_new(lp.n, W);
  if (work == nullptr) ERROR_exit("Quorrel: cannot allocate the RDM work space");
  return work;
}

void rsa_loop_work(rsa_run &run, rsa_loop &lp) {
  // The size comes from lp.n, lp.M and lp.Q, so rsa_loop_start must have run.
  lp.work = rsa_loop_new_work(run, lp);
  if (run.opts->noise_ceiling) run.reliability.assign(lp.L, -2.0f);
}

void rsa_loop_report_flat(const rsa_run &run) {
  const rsa_opts &o = *run.opts;
  const int L = (int)run.loc.size();
  const bool temporal = o.null_kind != RSA_NULL_LABELS && o.nperm > 0;
  size_t d = 0;  // the dataset models come in -model_dset order
  for (const auto &m : run.models) {
    if (m.kind != RSA_MODEL_DSET) continue;
    // The counter advances for every dataset model, before the early continue below, or later
    // models would be reported under the wrong column.
    const char *column = o.dset_column[d++];
    const int partial = (int)std::count(m.partial.begin(), m.partial.end(), (unsigned char)1);
    if (partial > 0)
      WARNING_message("Quorrel: model '%s' (-model_dset %s) has no data for some subjects at %d of %d %s\n"
                      "       (every value of their series there is the same): they take no part in those\n"
                      "       locations' statistics (the report's nsubj column gives the count used)",
                      m.name.c_str(), column, partial, L, run.searchlight ? "searchlight centres" : "ROIs");
    const int count = (int)std::count(m.flat.begin(), m.flat.end(), (unsigned char)1);
    if (count == 0) continue;
    // Tests that need every model's matrix have none there.
    std::string more;
    if (o.model_joint || temporal)
      more.append(";\n       under ").append(o.model_joint ? "-model_joint" : o.null_kind == RSA_NULL_TIMESHIFT ? "-null timeshift" : "-null phase")
          .append(" so are every model's");
    // The first clause opens a new line and a second joins it with a comma, so the message reads
    // as one sentence with either or both.
    if (!o.fits.empty()) more.append(more.empty() ? ";\n       " : ", ").append("so are the fitted models'");
    WARNING_message("Quorrel: model '%s' (-model_dset %s) has no variance at %d of %d %s (every subject\n"
                    "       pair equally alike there): its statistics there are NaN (r or b, p, q, family-wise p,\n"
                    "       limits, and the contrasts and commonality parts it enters)%s",
                    m.name.c_str(), column, count, L, run.searchlight ? "searchlight centres" : "ROIs", more.c_str());
  }
}

void rsa_loop_report_kept(const rsa_run &run, const rsa_neural_scratch &scr) {
  const rsa_opts &o = *run.opts;
  // The counts sit in the caller's own scratch. Censoring keeps the loop on one worker, which uses
  // that scratch; counts in the workers' separate scratches would not reach this report.
  if (!o.zcensor || o.quiet) return;
  for (size_t l = 0; l < run.loc.size(); l++)
    INFO_message("Quorrel: -zcensor ROI/searchlight %d retained at least %d of %d TRs\n       for every subject pair",
                 run.loc[l].label, scr.min_kept[l], run.T);
}

void rsa_loop_release(rsa_run &run, rsa_loop &lp) {
  // Worker records are copies of lp that share its set and cache, so this runs once, after the
  // workers have finished. The matrices in lp.mrdm are not freed here, as lp does not own them.
  THD_rdm_work_free(lp.work);
  THD_rdm_mantel_cache_free(lp.mantel_cache);
  THD_perm_set_free(lp.set);
  rsa_temporal_release(lp.temporal);
  rsa_boot_release(lp.boot);
  lp.work = nullptr, lp.mantel_cache = nullptr, lp.set = nullptr;
}
