// One subject's cross-validated (crossnobis) condition RDM at one location:
// the condition patterns of every run (sub-bricks averaged per condition
// when the table maps bricks to conditions), optionally noise-normalised
// with the subject's pooled, run-wise demeaned residuals, then the
// cross-validated distance over the runs.
#include "programs/Quorrel/quorrel_crossnobis.h"

#include <algorithm>
#include <cstring>

#include "analysis/crossnobis.h"
#include "analysis/roi_series.h"
#include "dataset/dataset.h"
#include "programs/Quorrel/quorrel_run.h"

namespace {

// Zero means no residuals, whether the table has no residual datasets or just this row lacks one,
// so callers can size buffers and skip runs without a separate null test.
int resid_count(const THD_runwise_table *rt, int row) {
  return (rt->resid_dset != nullptr && rt->resid_dset[row] != nullptr) ? DSET_NVALS(rt->resid_dset[row]) : 0;
}

// Longest residual run and largest per-subject residual total.
void resid_sizes(const THD_runwise_table *rt, int &longest, int &total) {
  // The two maxima may come from different subjects: with runs of 100 and 120 points for one and
  // 150 and 50 for another, longest is 150 and total is 220.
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

// Must run before any RDM is computed, with the same table, because the buffers are not resized
// later. With noise_mode 0 the noise vectors are left as they are and are not read.
void rsa_crossnobis_work_alloc(rsa_crossnobis_work &w, const THD_runwise_table *rt, int pmax, int noise_mode) {
  w.pmax = pmax;
  // At least one column, so a zero or negative pmax cannot turn into a huge unsigned size.
  const size_t p = (size_t)std::max(pmax, 1);
  w.run_pat.assign((size_t)max_runs(rt), std::vector<float>((size_t)rt->ncond * p, 0.0f));
  w.raw.assign(rt->has_map ? (size_t)rt->max_bricks * p : 0, 0.0f);
  rsa_noise_work &nw = w.noise;
  nw.mode = noise_mode;
  if (noise_mode == 0) return;
  int longest = 0, total = 0;
  resid_sizes(rt, longest, total);
  nw.run_resid.assign((size_t)longest * p, 0.0f);
  nw.stacked.assign((size_t)total * p, 0.0f);
  nw.whiten.assign(noise_mode == 2 ? p * p : 0, 0.0f);
  nw.weights.assign(p, 0.0f);
  nw.scratch.assign(p, 0.0f);
}

// Fills one K x p pattern matrix per run, normalises them in place, then passes pointers to them
// to the distance builder. Rows are packed with stride p, not pmax, so a smaller location uses
// only the front of each buffer and overwrites what the previous call left there.
THD_rdm *rsa_subject_crossnobis_rdm(int s, const int *vox, int p, const THD_runwise_table *rt, rsa_crossnobis_work &w) {
  if (rt == nullptr || s < 0 || s >= rt->nsubj || p < 1 || p > w.pmax) return nullptr;
  const int K = rt->ncond, R = rt->nrun[s];
  if ((int)w.run_pat.size() < R) return nullptr;
  THD_roi_vlist vl;
  vl.nvox = p;
  vl.ijk = const_cast<int *>(vox);
  const size_t P = (size_t)p;

  // Condition patterns of every run.
  std::vector<const float *> runs((size_t)R);
  // Filled only when the table has a mapping; otherwise the entries stay null and are not passed
  // on.
  std::vector<const int *> present((size_t)R);
  for (int k = 0; k < R; k++) {
    const int row = rt->run_rows[s][k];
    float *pat = w.run_pat[(size_t)k].data();
    runs[(size_t)k] = pat;
    if (!rt->has_map) {
      (void)THD_roi_patterns(rt->input_dset[row], &vl, pat);
      continue;
    }
    const int nb = rt->nbrick[row];
    (void)THD_roi_patterns(rt->input_dset[row], &vl, w.raw.data());
    // The buffer still holds the previous location or subject, and the sums below accumulate into
    // it.
    std::fill(pat, pat + (size_t)K * P, 0.0f);
    for (int b = 0; b < nb; b++) {
      float *dst = pat + (size_t)rt->brick_cond[row][b] * P;
      const float *src = w.raw.data() + (size_t)b * P;
      for (size_t v = 0; v < P; v++) dst[v] += src[v];
    }
    // Repeats within a run are averaged; an absent condition stays zero.
    for (int c = 0; c < K; c++) {
      const int cnt = rt->cond_count[row][c];
      // A count of 1 is already its own mean, and a count of 0 must not be divided by. Two bricks
      // with values 1 and 3 sum to 4 and become 2.
      if (cnt < 2) continue;
      float *dst = pat + (size_t)c * P;
      for (size_t v = 0; v < P; v++) dst[v] /= (float)cnt;
    }
    // Borrowed from the table, not copied. The counts go along because a zero row alone does not
    // show that a condition was absent from the run.
    present[(size_t)k] = rt->cond_count[row];
  }

  // Noise normalisation from the subject's residuals, pooled over runs.
  rsa_noise_work &nw = w.noise;
  if (nw.mode == 1 || nw.mode == 2) {
    int N = 0;
    for (int k = 0; k < R; k++) {
      const int row = rt->run_rows[s][k];
      const int T = resid_count(rt, row);
      // A run without residuals adds nothing to the noise estimate, but its patterns are still
      // normalised with the estimate from the other runs.
      if (T < 1) continue;
      float *res = nw.run_resid.data();
      (void)THD_roi_patterns(rt->resid_dset[row], &vl, res);
      // Demeaning each run separately keeps offsets between runs out of the pooled noise:
      // residuals 1, 3 in one run and 11, 13 in another both become -1, 1.
      for (size_t v = 0; v < P; v++) {
        double m = 0.0;
        for (int t = 0; t < T; t++) m += res[(size_t)t * P + v];
        const float mean = (float)(m / T);
        for (int t = 0; t < T; t++) res[(size_t)t * P + v] -= mean;
      }
      // N counts the rows stacked so far: after a run of 100 points, an 80-point run starts at row
      // 100 and N ends at 180.
      std::memcpy(nw.stacked.data() + (size_t)N * P, res, (size_t)T * P * sizeof(float));
      N += T;
    }
    if (N < 1) return nullptr;  // no residuals to estimate the noise from
    // One set of weights serves every run, so patterns stay on a common scale across the runs
    // being compared.
    if (nw.mode == 1) {
      THD_noise_diag_weights(p, N, nw.stacked.data(), nw.weights.data());
      for (int k = 0; k < R; k++) {
        float *pat = w.run_pat[(size_t)k].data();
        for (int c = 0; c < K; c++)
          for (size_t v = 0; v < P; v++) pat[(size_t)c * P + v] *= nw.weights[v];
      }
    } else {
      if (THD_noise_shrink_whiten(p, N, nw.stacked.data(), nw.whiten.data(), nullptr, nullptr) != 0) return nullptr;
      const float *W = nw.whiten.data();
      // Each output value needs the whole untransformed row, so the product is built here and
      // copied back only when complete.
      float *y = nw.scratch.data();
      for (int k = 0; k < R; k++) {
        float *pat = w.run_pat[(size_t)k].data();
        for (int c = 0; c < K; c++) {
          float *x = pat + (size_t)c * P;
          for (size_t i = 0; i < P; i++) {
            float acc = 0.0f;
            const float *wi = W + i * P;
            for (size_t j = 0; j < P; j++) acc += wi[j] * x[j];
            y[i] = acc;
          }
          std::memcpy(x, y, P * sizeof(float));
        }
      }
    }
  }

  return rt->has_map ? THD_rdm_crossnobis_mapped(K, R, p, runs.data(), present.data())
                     : THD_rdm_crossnobis(K, R, p, runs.data());
}

// The run is const, but its shared work buffers are overwritten, so calls on the same run must not
// overlap.
THD_rdm *rsa_location_crossnobis_rdm(const rsa_run &run, int s, int l) {
  if (run.runwise == nullptr || run.cn_work == nullptr || l < 0 || l >= (int)run.vox.size()) return nullptr;
  const std::vector<int> &v = run.vox[(size_t)l];
  return rsa_subject_crossnobis_rdm(s, v.data(), (int)v.size(), run.runwise, *run.cn_work);
}

void rsa_runwise_report_lines(FILE *fp, const rsa_run &run) {
  const THD_runwise_table *rt = run.runwise;
  if (fp == nullptr || rt == nullptr) return;
  const int nn = run.opts->noise_norm;
  fprintf(fp, "# %s: %s\n", run.opts->mode == RSA_MODE_CLASSIC ? "estimator" : "condition estimator",
          nn == RSA_NOISE_NONE   ? "crossnobis (unwhitened)"
          : nn == RSA_NOISE_DIAG ? "crossnobis (diagonal noise normalization)"
                                 : "crossnobis (shrinkage noise normalization)");
  fprintf(fp, "# condition centering: not applied; crossnobis uses within-run condition contrasts (common offsets "
              "cancel)\n");
  if (rt->has_map && !rt->trial_mode)
    fprintf(fp, "# runwise condition mapping: ConditionFile; repeated labels averaged; pair-specific valid-run "
                "denominators\n");
  else if (rt->has_map)
    fprintf(fp, "# trial-beta descriptor: TrialFile (Subj/Run inherited); trial IDs unique within subject; condition "
                "trials averaged within run; pair-specific valid-run denominators\n");
  // Without a mapping condition c is sub-brick c: its label in the first
  // run's dataset names it.
  fprintf(fp, "# condition order:");
  for (int c = 0; c < rt->ncond; c++) {
    // Names come from the mapping if there is one, else from the first row's brick labels; a
    // missing or empty label prints the zero-based index.
    const char *lab = rt->cond_name != nullptr ? rt->cond_name[c]
                      : rt->nrow > 0           ? DSET_BRICK_LAB(rt->input_dset[0], c)
                                               : nullptr;
    if (lab != nullptr && lab[0] != '\0')
      fprintf(fp, " %s", lab);
    else
      fprintf(fp, " %d", c);
  }
  fprintf(fp, "\n");
}

// Mirrors the sizes in rsa_crossnobis_work_alloc at 4 bytes per float; a change to either must be
// made in both. Doubles keep large products from overflowing an int.
double rsa_crossnobis_worker_bytes(const rsa_run &run, double pmax) {
  const THD_runwise_table *rt = run.runwise;
  if (rt == nullptr) return 0.0;
  double b = (double)rt->ncond * max_runs(rt) * pmax * 4;
  if (rt->has_map) b += (double)rt->max_bricks * pmax * 4;
  const int mode = run.opts->noise_norm;
  if (mode != RSA_NOISE_NONE) {
    int longest = 0, total = 0;
    resid_sizes(rt, longest, total);
    // The 2 * pmax term covers the weights and scratch vectors. With pmax 100, total 800 and
    // longest 200, this adds (100000 + 200) * 4 = 400800 bytes, and shrinkage adds another 40000.
    b += (((double)total + longest) * pmax + 2 * pmax) * 4;
    if (mode == RSA_NOISE_SHRINK) b += pmax * pmax * 4;
  }
  return b;
}
