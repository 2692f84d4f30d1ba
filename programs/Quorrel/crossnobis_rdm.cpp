// One subject's cross-validated (crossnobis) condition RDM at one location:
// the condition patterns of every run (sub-bricks averaged per condition
// when the table maps bricks to conditions), optionally noise-normalised
// with the subject's pooled, run-wise demeaned residuals, then the
// cross-validated distance over the runs.
#include "programs/Quorrel/crossnobis_rdm.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "analysis/crossnobis_subject.h"
#include "analysis/roi_series.h"
#include "analysis/subject_subsets.h"
#include "dataset/dataset.h"
#include "programs/Quorrel/condition_rdm_report.h"
#include "programs/Quorrel/condition_rdms.h"
#include "programs/Quorrel/run_record.h"
#include "programs/Quorrel/series_conditions.h"

// The -noise_norm codes are the library's noise modes.
static_assert((int)RSA_NOISE_NONE == (int)THD_NOISE_NONE && (int)RSA_NOISE_DIAG == (int)THD_NOISE_DIAG &&
              (int)RSA_NOISE_SHRINK == (int)THD_NOISE_SHRINK);

namespace {

// A row without a residual dataset counts as 0 time points, which lets the callers add it up or
// skip it without a check of their own.
int resid_count(const THD_runwise_table *rt, int row) {
  return (rt->resid_dset != nullptr && rt->resid_dset[row] != nullptr) ? DSET_NVALS(rt->resid_dset[row]) : 0;
}

// Longest residual run and largest per-subject residual total.
void resid_sizes(const THD_runwise_table *rt, int &longest, int &total) {
  // The two sizes serve different buffers: longest fits one run at a time, total fits all runs of
  // one subject stacked. Subjects with runs of 100 and 120, and of 90 and 200, give longest 200
  // and total 290.
  longest = total = 0;
  for (int s = 0; s < rt->nsubj; s++) {
    int sum = 0;
    for (int k = 0; k < rt->nrun[s]; k++) {
      const int t = resid_count(rt, rt->run_rows[s][k]);
      longest = std::max(longest, t);
      sum += t;
    }
    total = std::max(total, sum);
  }
}

int max_runs(const THD_runwise_table *rt) {
  int m = 0;
  for (int s = 0; s < rt->nsubj; s++) m = std::max(m, rt->nrun[s]);
  return m;
}

}  // namespace

namespace {

// Grows the buffers (never shrinks them) to hold locations of p voxels.
void ensure_size(const THD_runwise_table *rt, int p, std::vector<std::vector<float>> &run_pat, std::vector<float> &raw,
                 rsa_noise_work &nw) {
  // Growing a buffer discards its contents and may move it, so this must run before any pointer
  // into the buffers is taken and before they are filled.
  const size_t P = (size_t)std::max(p, 1);
  const size_t R = (size_t)max_runs(rt), need = (size_t)rt->ncond * P;
  if (run_pat.size() < R) run_pat.resize(R);
  for (auto &b : run_pat)
    if (b.size() < need) b.assign(need, 0.0f);
  // This sizes raw for tables with a condition map only; the reordering path without a map grows
  // it where it is needed.
  if (rt->has_map && raw.size() < (size_t)rt->max_bricks * P) raw.assign((size_t)rt->max_bricks * P, 0.0f);
  if (nw.mode == 0) return;
  int longest = 0, total = 0;
  resid_sizes(rt, longest, total);
  if (nw.run_resid.size() < (size_t)longest * P) nw.run_resid.assign((size_t)longest * P, 0.0f);
  if (nw.stacked.size() < (size_t)total * P) nw.stacked.assign((size_t)total * P, 0.0f);
  // The whitening matrix is p by p, so it grows with the square of the location: 1000 voxels take
  // a million floats, about 4 MB. Other modes leave it as it is.
  if (nw.mode == 2 && nw.whiten.size() < P * P) nw.whiten.assign(P * P, 0.0f);
  if (nw.weights.size() < P) nw.weights.assign(P, 0.0f);
  if (nw.scratch.size() < P) nw.scratch.assign(P, 0.0f);
}

}  // namespace

namespace {

// Each condition's log variance across the runs that hold it, pooled over
// the p voxels (runs: K x p patterns each; present: null, or per run the
// sub-brick count of each condition).
void condition_noise(int K, int R, int p, const std::vector<float *> &runs, const int *const *present, float *out) {
  const size_t P = (size_t)p;
  for (int c = 0; c < K; c++) {
    int n = 0;
    // Without a present table every run is taken to hold every condition.
    for (int k = 0; k < R; k++) n += present == nullptr || present[k][c] > 0;
    out[c] = std::numeric_limits<float>::quiet_NaN();
    // A variance needs two runs; with one, the divisor n - 1 below would be 0, so the condition
    // stays NaN.
    if (n < 2) continue;
    double ss = 0.0;
    // Each voxel is compared with its own mean over the runs, so the shape of the pattern across
    // voxels does not count as noise.
    for (size_t v = 0; v < P; v++) {
      double sum = 0.0;
      for (int k = 0; k < R; k++)
        if (present == nullptr || present[k][c] > 0) sum += runs[(size_t)k][(size_t)c * P + v];
      const double mean = sum / n;
      for (int k = 0; k < R; k++)
        if (present == nullptr || present[k][c] > 0) {
          const double e = runs[(size_t)k][(size_t)c * P + v] - mean;
          ss += e * e;
        }
    }
    // Example: two runs of two voxels, (1, 5) and (3, 5), give squares 2 and 0, so the variance is
    // 2 / (1 * 2) = 1 and the log 0. Runs that agree exactly give 0 and stay NaN.
    const double var = ss / ((double)(n - 1) * (double)P);
    if (var > 0.0 && std::isfinite(var)) out[c] = (float)std::log(var);
  }
}

}  // namespace

// Sizing for the largest location up front spares later calls of up to pmax voxels a reallocation.
// The mode is stored first because ensure_size reads it to decide which noise buffers are needed.
void rsa_crossnobis_work_alloc(rsa_crossnobis_work &w, const THD_runwise_table *rt, int pmax, int noise_mode) {
  w.noise.mode = noise_mode;
  ensure_size(rt, pmax, w.run_pat, w.raw, w.noise);
}

// Reads the run patterns into condition order, stacks the residuals if the noise mode wants them,
// and hands both to the library's distance. The noise mode must already be set in nw, and run_pat
// keeps this subject's patterns afterwards, which rsa_subject_crossnobis_rdm reads.
THD_rdm *rsa_crossnobis_rdm_at(int s, const int *vox, int p, const THD_runwise_table *rt,
                               std::vector<std::vector<float>> &run_pat, std::vector<float> &raw,
                               rsa_noise_work &nw, const std::vector<std::vector<int>> *brick, float *cond_noise) {
  if (rt == nullptr || vox == nullptr || s < 0 || s >= rt->nsubj || p < 1) return nullptr;
  const int K = rt->ncond, R = rt->nrun[s];
  ensure_size(rt, p, run_pat, raw, nw);
  // vl borrows the caller's voxel list and does not copy it; the cast is there because the field
  // is not const.
  THD_roi_vlist vl;
  vl.nvox = p;
  vl.ijk = const_cast<int *>(vox);
  const size_t P = (size_t)p;

  // Condition patterns of every run.
  std::vector<float *> runs((size_t)R);
  std::vector<const int *> present((size_t)R);
  for (int k = 0; k < R; k++) {
    const int row = rt->run_rows[s][k];
    float *pat = run_pat[(size_t)k].data();
    runs[(size_t)k] = pat;
    // An absent or empty order means the run's sub-bricks are used in the order they are stored,
    // and they are then read straight into pat.
    const std::vector<int> *order = brick != nullptr && (size_t)row < brick->size() && !(*brick)[(size_t)row].empty()
                                        ? &(*brick)[(size_t)row]
                                        : nullptr;
    if (!rt->has_map && order == nullptr) {
      (void)THD_roi_patterns(rt->input_dset[row], &vl, pat);
      continue;
    }
    // By position a run whose labels put the conditions in another order
    // would pair one condition with another's pattern: it is taken by them.
    if (!rt->has_map) {
      if (raw.size() < (size_t)K * P) raw.assign((size_t)K * P, 0.0f);
      (void)THD_roi_patterns(rt->input_dset[row], &vl, raw.data());
      // order[c] is the stored position of condition c: with order 1, 0, 2 condition 0 is copied
      // from the second block of raw and condition 1 from the first.
      for (int c = 0; c < K; c++)
        std::memcpy(pat + (size_t)c * P, raw.data() + (size_t)(*order)[(size_t)c] * P, P * sizeof(float));
      continue;
    }
    (void)THD_roi_patterns(rt->input_dset[row], &vl, raw.data());
    THD_condition_patterns(rt->nbrick[row], K, p, raw.data(), rt->brick_cond[row], rt->cond_count[row], pat);
    // The counts go along with the patterns so that a condition missing from this run can be left
    // out and not taken for a measured pattern.
    present[(size_t)k] = rt->cond_count[row];
  }

  // The subject's residuals, each run demeaned, pooled over runs.
  int N = 0;
  if (nw.mode == RSA_NOISE_DIAG || nw.mode == RSA_NOISE_SHRINK) {
    for (int k = 0; k < R; k++) {
      const int row = rt->run_rows[s][k];
      const int T = resid_count(rt, row);
      // A run without residuals adds no rows; if no run has any, N reaches the library as 0.
      if (T < 1) continue;
      float *res = nw.run_resid.data();
      (void)THD_roi_patterns(rt->resid_dset[row], &vl, res);
      // Demeaning has to happen per run, before stacking: afterwards, differences between the
      // runs' means would count as noise.
      THD_residuals_demean(T, p, res);
      // N is the next free row: after a run of 100 time points the following run starts at row
      // 100. The buffer was sized for the subject with the most rows, so the rows of any subject
      // fit.
      std::memcpy(nw.stacked.data() + (size_t)N * P, res, (size_t)T * P * sizeof(float));
      N += T;
    }
  }
  // The whitening pointer is null until a location has been sized for the mode that uses it.
  const THD_crossnobis_noise_work cw = {nw.weights.data(), nw.scratch.data(), nw.whiten.empty() ? nullptr : nw.whiten.data()};
  THD_rdm *rdm = THD_rdm_crossnobis_subject(K, R, p, runs.data(), rt->has_map ? present.data() : nullptr, nw.mode, N,
                                            nw.stacked.data(), &cw);
  // Computed only on request; cond_noise then needs room for K floats.
  if (cond_noise != nullptr) condition_noise(K, R, p, runs, rt->has_map ? present.data() : nullptr, cond_noise);
  return rdm;
}

THD_rdm *rsa_subject_crossnobis_rdm(const rsa_run &run, int s, int l, int K, rsa_cond_work &w) {
  const THD_runwise_table *rt = run.runwise;
  if (rt == nullptr || K != rt->ncond || l < -1 || l >= (int)run.vox.size()) return nullptr;
  if (run.cn_work == nullptr) return nullptr;
  // A worker's own noise buffers take precedence over the run's shared ones, which are overwritten
  // on each call and so cannot serve two workers at once.
  rsa_noise_work &nw = w.noise != nullptr ? *w.noise : run.cn_work->noise;
  const std::vector<int> &v = l < 0 ? run.seed_vox : run.vox[(size_t)l];  // -1: the seed ROI
  THD_rdm *r = rsa_crossnobis_rdm_at(s, v.data(), (int)v.size(), rt, w.run_patterns, w.raw, nw,
                                     run.classic != nullptr ? &run.classic->input_brick : nullptr, w.cond_noise);
  // No data here: every run's patterns hold one value, the same in every run.
  const size_t kp = (size_t)K * v.size();
  // s has not been checked in this function, so a subject out of range gets R = 0 here, which also
  // makes flat false.
  const int R = s >= 0 && s < rt->nsubj ? rt->nrun[s] : 0;
  // The buffers may be larger than this location or, after an early return, too small, so their
  // size is checked before the first kp values are read.
  w.flat = R > 0 && w.run_patterns.size() >= (size_t)R && w.run_patterns[0].size() >= kp && !v.empty();
  // All runs at 0 count as flat; one run all 0 and another all 3 do not, since the runs then
  // differ.
  for (int k = 0; k < R && w.flat; k++)
    w.flat = THD_values_flat(kp, w.run_patterns[(size_t)k].data()) && w.run_patterns[(size_t)k][0] == w.run_patterns[0][0];
  return r;
}

// With a condition map the labels come from the table and the order list is empty. Otherwise who,
// file and lab are filled in parallel, one entry per table row, and the labels of each run decide
// its order.
rsa_input_conditions rsa_runwise_conditions(const rsa_opts &o, const THD_runwise_table *rt, bool reorder) {
  if (rt->has_map) return {rsa_runwise_cond_labels(rt), {}};
  std::vector<std::string> who, file;
  std::vector<std::vector<std::string>> lab((size_t)rt->nrow);
  for (int r = 0; r < rt->nrow; r++) {
    who.push_back(std::string("Subj ").append(rt->subj_name[rt->row_subj[r]]));
    who.back().append(", Run ").append(rt->run_label[r]);
    file.emplace_back(DSET_HEADNAME(rt->input_dset[r]));
    for (int c = 0; c < rt->ncond; c++) {
      // A missing label becomes an empty string, so each row still has exactly ncond entries.
      const char *l = DSET_BRICK_LAB(rt->input_dset[r], c);
      lab[(size_t)r].emplace_back(l != nullptr ? l : "");
    }
  }
  return rsa_input_condition_orders(o, who, file, lab, reorder);
}

std::vector<std::string> rsa_runwise_cond_labels(const THD_runwise_table *rt) {
  std::vector<std::string> out;
  if (rt == nullptr) return out;
  for (int c = 0; c < rt->ncond; c++) {
    // Names from the table come first, then the sub-brick labels of the first row. A null or empty
    // label falls back to its index, so condition 0 becomes c0.
    const char *lab = rt->cond_name != nullptr ? rt->cond_name[c]
                      : rt->nrow > 0           ? DSET_BRICK_LAB(rt->input_dset[0], c)
                                               : nullptr;
    if (lab != nullptr && lab[0] != '\0') {
      out.emplace_back(lab);
    } else {
      out.emplace_back(1, 'c');
      out.back() += std::to_string(c);
    }
  }
  return out;
}

void rsa_runwise_report_lines(FILE *fp, const rsa_run &run) {
  const THD_runwise_table *rt = run.runwise;
  if (fp == nullptr || rt == nullptr) return;
  // Without a condition map neither line is printed, but the condition order below is reported in
  // every case.
  if (rt->has_map && !rt->trial_mode)
    fprintf(fp, "# runwise condition mapping: ConditionFile; repeated labels averaged; pair-specific valid-run "
                "denominators\n");
  else if (rt->has_map)
    fprintf(fp, "# trial-beta descriptor: TrialFile (Subj/Run inherited); trial IDs unique within subject; condition "
                "trials averaged within run; pair-specific valid-run denominators\n");
  rsa_report_condition_order(fp, run, rsa_runwise_cond_labels(rt));
}

double rsa_crossnobis_worker_bytes(const rsa_run &run, double pmax) {
  const THD_runwise_table *rt = run.runwise;
  if (rt == nullptr) return 0.0;
  // The terms mirror the buffers of ensure_size at 4 bytes a float, so a buffer added there needs
  // a term here. 8 conditions, 6 runs and 200 voxels give 8 * 6 * 200 * 4 = 38400 bytes; the sum
  // is kept in double so that large products do not overflow an int.
  double b = (double)rt->ncond * max_runs(rt) * pmax * 4;
  if (rt->has_map) b += (double)rt->max_bricks * pmax * 4;
  // Added to the listed sum: the per-worker raw buffer of K x P floats that runs without a label map read into (rsa_crossnobis_rdm_at).
  else if (run.classic != nullptr && !run.classic->input_brick.empty()) b += (double)rt->ncond * pmax * 4;
  const int mode = run.opts->noise_norm;
  if (mode != RSA_NOISE_NONE) {
    int longest = 0, total = 0;
    resid_sizes(rt, longest, total);
    // Stacked and single-run residuals, plus one value per voxel each for weights and scratch.
    b += (((double)total + longest) * pmax + 2 * pmax) * 4;
    if (mode == RSA_NOISE_SHRINK) b += pmax * pmax * 4;
  }
  return b;
}
