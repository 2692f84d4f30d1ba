// Per-subject condition RDMs at a location and the second-order subject
// matrix built from them.
#include "programs/Quorrel/condition_rdms.h"

#include <cmath>
#include <cstring>

#include "analysis/rdm_vector.h"
#include "analysis/roi_series.h"
#include "analysis/subject_subsets.h"
#include "dataset/dataset.h"
#include "programs/Quorrel/condition_signal_check.h"
#include "programs/Quorrel/series_conditions.h"

rsa_classic_state::~rsa_classic_state() {
  THD_perm_set_free(subj_perm);
  THD_perm_set_free(cond_perm);
  THD_boot_set_free(subj_boot);
  THD_rdm_work_free(work);
}

THD_rdm *rsa_condition_rdm_from_patterns(int K, int p, float *pat, int metric, int center) {
  if (K < 2 || p < 1 || pat == nullptr) return nullptr;
  // Removing each voxel's mean over the conditions changes no Euclidean
  // distance, so it is skipped there.
  if (center && metric != RDM_NEURAL_EUCLID)
    for (int v = 0; v < p; v++) {
      double sum = 0.0;
      for (int k = 0; k < K; k++) sum += pat[(size_t)k * p + v];
      const float mean = (float)(sum / K);
      for (int k = 0; k < K; k++) pat[(size_t)k * p + v] -= mean;
    }
  return THD_rdm_from_patterns(K, p, pat, metric);
}

bool rsa_patterns_without_data(int K, int p, const float *patterns, bool *condition_only) {
  if (condition_only != nullptr) *condition_only = false;
  if (K < 1 || p < 1 || patterns == nullptr) return false;
  if (THD_values_flat((size_t)K * p, patterns)) return true;
  if (p < 2) return false;
  for (int k = 0; k < K; k++)
    if (THD_values_flat((size_t)p, patterns + (size_t)k * p)) {
      if (condition_only != nullptr) *condition_only = true;
      return true;
    }
  return false;
}

THD_rdm *rsa_subject_condition_rdm(const rsa_run &run, int s, int l, int K, int metric, rsa_cond_work &w) {
  const rsa_opts &o = *run.opts;
  w.flat = w.flat_condition = false;
  if (o.runwise_table != nullptr) return rsa_subject_crossnobis_rdm(run, s, l, K, w);
  if (l < -1 || l >= (int)run.vox.size() || K < 2) return nullptr;
  const std::vector<int> &vox = l < 0 ? run.seed_vox : run.vox[l];
  const int p = (int)vox.size();
  if (p < 1) return nullptr;
  w.pattern.resize((size_t)K * p);
  const rsa_classic_state *cs = run.classic.get();
  if (cs != nullptr && !cs->dsets.empty()) {
    THD_roi_vlist vl;
    vl.nvox = p;
    vl.ijk = const_cast<int *>(vox.data());
    if (cs->rows_per_subject == 1) {
      (void)THD_roi_patterns(cs->dsets[(size_t)s], &vl, w.pattern.data());
      // A subject whose sub-bricks are in another condition order: its RDM
      // is taken into the run's order by the subject's own labels.
      if ((size_t)s < cs->input_brick.size() && !cs->input_brick[(size_t)s].empty()) {
        w.flat = rsa_patterns_without_data(K, p, w.pattern.data(), &w.flat_condition);
        if (w.cond_power != nullptr)
          rsa_pattern_log_power(K, p, w.pattern.data(), metric, &cs->input_brick[(size_t)s], w.cond_power,
                                w.cond_share);
        THD_rdm *r = rsa_condition_rdm_from_patterns(K, p, w.pattern.data(), metric, o.center_subject);
        rsa_series_reorder(r, cs->input_brick[(size_t)s]);
        return r;
      }
    } else {
      for (int k = 0; k < K; k++)
        (void)THD_roi_patterns(cs->dsets[(size_t)s * K + k], &vl, w.pattern.data() + (size_t)k * p);
    }
  } else {
    if (l < 0) return nullptr;  // the seed is read from the datasets only
    const std::vector<float> &x = run.series[(size_t)l];
    const size_t nf = (size_t)K * p;
    if (x.size() < (size_t)(s + 1) * nf) return nullptr;
    std::memcpy(w.pattern.data(), x.data() + (size_t)s * nf, nf * sizeof(float));
  }
  w.flat = rsa_patterns_without_data(K, p, w.pattern.data(), &w.flat_condition);
  if (w.cond_power != nullptr)
    rsa_pattern_log_power(K, p, w.pattern.data(), metric, nullptr, w.cond_power, w.cond_share);
  return rsa_condition_rdm_from_patterns(K, p, w.pattern.data(), metric, o.center_subject);
}

namespace {

// Row s of tri: the dissimilarity triangle of a subject's condition RDM.
void put_triangle(const THD_rdm *r, float *row, int P) {
  THD_rdm_to_vector(r, row);
  if (!r->is_dist)
    for (int q = 0; q < P; q++) row[q] = 1.0f - row[q];
}

}  // namespace

THD_rdm *rsa_second_order_rdm(const rsa_run &run, int l, int K, int cmetric, int nmetric, std::vector<float> &tri,
                              rsa_cond_work &w) {
  const int n = run.nsubj, P = K * (K - 1) / 2;
  tri.resize((size_t)n * P);
  for (int s = 0; s < n; s++) {
    THD_rdm *r = rsa_subject_condition_rdm(run, s, l, K, cmetric, w);
    if (r == nullptr) return nullptr;
    put_triangle(r, tri.data() + (size_t)s * P, P);
    THD_rdm_free(r);
  }
  return THD_rdm_from_patterns(n, P, tri.data(), nmetric);
}

THD_rdm *rsa_second_order_from_patterns(int n, int K, int p, const float *data, int cmetric, int nmetric,
                                        int center, std::vector<float> &tri) {
  if (n < 2 || K < 2 || p < 1 || data == nullptr) return nullptr;
  const int P = K * (K - 1) / 2;
  tri.resize((size_t)n * P);
  std::vector<float> pat((size_t)K * p);
  for (int s = 0; s < n; s++) {
    std::memcpy(pat.data(), data + (size_t)s * K * p, pat.size() * sizeof(float));
    THD_rdm *r = rsa_condition_rdm_from_patterns(K, p, pat.data(), cmetric, center);
    if (r == nullptr) return nullptr;
    put_triangle(r, tri.data() + (size_t)s * P, P);
    THD_rdm_free(r);
  }
  return THD_rdm_from_patterns(n, P, tri.data(), nmetric);
}
